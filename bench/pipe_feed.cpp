// Writes a file to standard output at a steady pace, as a radio program sends
// its demodulated sound: a piece every 20 ms.
// Usage: harkdeck_pipe_feed FILE BYTES_PER_SECOND
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: harkdeck_pipe_feed FILE BYTES_PER_SECOND\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "harkdeck_pipe_feed: cannot open %s\n", argv[1]);
    return 1;
  }
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  const std::size_t piece = std::strtoul(argv[2], nullptr, 10) / 50;
  auto next = std::chrono::steady_clock::now();
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    const std::size_t count = std::min(piece, bytes.size() - at);
    if (write(STDOUT_FILENO, bytes.data() + at, count) < 0) return 1;
    next += std::chrono::milliseconds(20);
    std::this_thread::sleep_until(next);
  }
  return 0;
}
