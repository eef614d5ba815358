// Loads the listening room with listeners streaming at once, each reading at
// the pace audio plays, and loads Python's static file server the same way
// over the same recordings in the same run: the server's CPU time over the
// load and its peak memory. Then the room again with every listener taking
// a clip instead, which only the room can give.
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "bench/synthetic_recording.h"
#include "files/datetime_text.h"
#include "files/recording_names.h"
#include "files/wave_format.h"

extern char** environ;

namespace {

using namespace harkdeck;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kHourBlocks = 3600LL * kBlocksPerSecond;
constexpr int kHours = 4;
constexpr Time64 kFirst = 1780308000;  // 2026-06-01 10:00:00 UTC
constexpr double kAudioBytesPerSecond = kBlockBytes * kBlocksPerSecond;

// A server started as a child process, its address read from its first line.
struct CServer {
  pid_t pid = -1;
  int port = 0;
};

std::optional<CServer> StartServer(std::vector<std::string> arguments, const std::regex& portIn) {
  int out[2];
  if (::pipe(out) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  CServer server;
  const int spawned = posix_spawnp(&server.pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return std::nullopt;
  }
  std::string line;
  char c = 0;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  std::smatch match;
  if (!std::regex_search(line, match, portIn)) {
    ::kill(server.pid, SIGTERM);
    ::waitpid(server.pid, nullptr, 0);
    return std::nullopt;
  }
  server.port = std::stoi(match[1].str());
  return server;
}

// User and system seconds so far, and the peak resident size in KiB.
struct CUsage {
  double cpuSeconds = 0;
  long peakKiB = 0;
};

CUsage UsageOf(pid_t pid) {
  CUsage usage;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::vector<std::string> fields;
  std::size_t at = text.rfind(')') + 2;
  while (at < text.size()) {
    const std::size_t end = text.find(' ', at);
    fields.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  // utime and stime are fields 14 and 15; the list starts at field 3.
  if (fields.size() > 13) {
    usage.cpuSeconds = (std::stod(fields[11]) + std::stod(fields[12])) /
                       static_cast<double>(::sysconf(_SC_CLK_TCK));
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) usage.peakKiB = std::stol(line.substr(6));
  }
  return usage;
}

struct CLoad {
  double cpuSeconds = 0;
  long peakKiB = 0;
  std::int64_t bytes = 0;
  int resumed = 0;
  int failures = 0;
};

// Each listener streams its paths in turn, reading no faster than audio
// plays, until the time is up. A server that hangs up on a reader that has
// kept it waiting is asked for the rest by a byte range, as a browser does.
CLoad Load(const CServer& server, const std::vector<std::string>& paths, int listeners,
           double seconds) {
  std::atomic<std::int64_t> bytes{0};
  std::atomic<int> resumed{0};
  std::atomic<int> failures{0};
  const CUsage before = UsageOf(server.pid);
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  std::vector<std::thread> threads;
  for (int listener = 0; listener < listeners; ++listener) {
    threads.emplace_back([&, listener] {
      httplib::Client client("127.0.0.1", server.port);
      client.set_read_timeout(10, 0);
      for (std::size_t k = static_cast<std::size_t>(listener); Clock::now() < end; ++k) {
        const auto begun = Clock::now();
        std::int64_t got = 0;
        const auto receive = [&](const char*, std::size_t length) {
          got += static_cast<std::int64_t>(length);
          bytes += static_cast<std::int64_t>(length);
          std::this_thread::sleep_until(begun +
                                        std::chrono::duration<double>(got / kAudioBytesPerSecond));
          return Clock::now() < end;
        };
        while (true) {
          httplib::Headers range;
          if (got > 0) range.emplace("Range", "bytes=" + std::to_string(got) + "-");
          const auto result = client.Get(paths[k % paths.size()], range, receive);
          if (result) {
            if (result->status >= 400) ++failures;
            break;
          }
          // Hanging up when the time is up is the end of the load, not a fault.
          if (result.error() == httplib::Error::Canceled) break;
          if (result.error() != httplib::Error::Read || got == 0) {
            ++failures;
            break;
          }
          ++resumed;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const CUsage after = UsageOf(server.pid);
  return {after.cpuSeconds - before.cpuSeconds, after.peakKiB, bytes.load(), resumed.load(),
          failures.load()};
}

void Stop(const CServer& server) {
  ::kill(server.pid, SIGTERM);
  ::waitpid(server.pid, nullptr, 0);
}

void Print(const char* what, const CLoad& load, double seconds) {
  std::printf("%-34s %5.2f%% of one core  %6ld KiB peak  %6.1f MB served  %d resumed  %d failed\n",
              what, 100 * load.cpuSeconds / seconds, load.peakKiB, load.bytes / 1e6, load.resumed,
              load.failures);
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("TZ", "UTC", 1);
  const int listeners = argc > 1 ? std::atoi(argv[1]) : 20;
  const double seconds = argc > 2 ? std::atof(argv[2]) : 60;
  if (listeners < 1 || listeners > 200 || seconds < 1) {
    std::fprintf(stderr, "Usage: %s [LISTENERS] [SECONDS]: 20 listeners for 60 s by default.\n",
                 argv[0]);
    return 2;
  }
  char folderTemplate[] = "/tmp/harkdeck-room-load-XXXXXX";
  if (::mkdtemp(folderTemplate) == nullptr) return 1;
  const fs::path root(folderTemplate);
  const fs::path folder = root / "bench";
  fs::create_directories(folder);
  ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
  std::vector<std::string> names;
  for (int hour = 0; hour < kHours; ++hour) {
    const Time64 start = kFirst + hour * 3600LL;
    if (!MakeSyntheticRecording(folder, start, kHourBlocks)) {
      std::fprintf(stderr, "Cannot write the recordings in %s: is the disk full?\n", root.c_str());
      fs::remove_all(root);
      return 1;
    }
    names.push_back(WaveFileName(start));
  }
  std::vector<std::string> recordings;
  std::vector<std::string> statics;
  std::vector<std::string> clips;
  for (std::size_t k = 0; k < names.size(); ++k) {
    recordings.push_back("/recordings/bench/" + names[k]);
    statics.push_back("/" + names[k]);
    // A quarter of an hour from each hour, and one across two recordings.
    const Time64 from = kFirst + static_cast<Time64>(k) * 3600 + 3000;
    httplib::Params query{{"from", FormatDateTime(from)}, {"to", FormatDateTime(from + 900)}};
    clips.push_back(httplib::append_query_params("/clip/bench.wav", query));
  }

  const std::regex roomPort(":([0-9]+)/");
  const std::regex staticPort("port ([0-9]+)");
  const auto serve = [&] {
    return StartServer({HARKDECK_TOOL_BINARY, "serve", "--listen", "127.0.0.1:0", folder.string()},
                       roomPort);
  };
  std::printf("%d listeners for %.0f s each, over %d one-hour recordings\n", listeners, seconds,
              kHours);
  bool ok = true;
  for (const auto& [what, paths] :
       {std::pair{"room, recordings", &recordings}, std::pair{"room, clips", &clips}}) {
    const auto room = serve();
    if (!room) {
      std::fprintf(stderr, "harkdeck-tool serve did not start.\n");
      ok = false;
      break;
    }
    const CLoad load = Load(*room, *paths, listeners, seconds);
    Stop(*room);
    Print(what, load, seconds);
    ok = ok && load.failures == 0;
  }
  const auto python = StartServer({"python3", "-u", "-m", "http.server", "--bind", "127.0.0.1",
                                   "--directory", folder.string(), "0"},
                                  staticPort);
  if (python) {
    const CLoad load = Load(*python, statics, listeners, seconds);
    Stop(*python);
    Print("python3 -m http.server, recordings", load, seconds);
  } else {
    std::fprintf(stderr, "python3 -m http.server did not start.\n");
    ok = false;
  }
  fs::remove_all(root);
  return ok ? 0 : 1;
}
