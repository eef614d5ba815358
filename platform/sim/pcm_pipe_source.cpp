#include "platform/sim/pcm_pipe_source.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace harkdeck {

namespace {

// About 0.1 s of the fastest input in one read: small enough that blocks go
// on as they arrive, large enough that a fast pipe costs few calls.
constexpr std::size_t kChunkFrames = 16384;
// How often a reader whose blocks all wait for the recorder looks again.
constexpr int kRoomPollMs = 5;
// A reader that has emptied the pipe lets it fill for a while before the
// next read: a sender writes in pieces of a few milliseconds, and waking for
// each one would cost more than the conversion. Half of the smallest pipe
// buffer (64 KiB) is the most let wait, so a fast sender is never held up.
constexpr int kGatherMs = 100;
constexpr std::size_t kGatherMostBytes = 32768;

}  // namespace

CPcmPipeSource::CPcmPipeSource(const std::string& path, const CPcmLayout& layout,
                               CSimSoundDevices& devices)
    : m_devices(devices),
      m_layout(layout),
      m_converter(layout, kChunkFrames),
      m_path(path),
      m_chunk(kChunkFrames * layout.FrameBytes()) {
  // A pipe another program handed over (/dev/fd/N) has no name to open
  // again, and no next writer can come to it.
  struct stat status {};
  std::error_code unnamed;
  m_fifo = path != "-" && stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode) &&
           !std::filesystem::canonical(path, unnamed).empty();
  m_devices.inputReturns = m_fifo;
  if (path == "-") {
    m_fd = STDIN_FILENO;
  } else {
    // A FIFO is opened without waiting for its writer, so that the program
    // starts and ends whether one has come or not.
    m_fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | (m_fifo ? O_NONBLOCK : 0));
    if (m_fd < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    m_ownsFd = true;
  }
  if (pipe2(m_stop, O_CLOEXEC) != 0) {
    if (m_ownsFd) close(m_fd);
    throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  m_reader = std::thread([this] { Read(); });
}

CPcmPipeSource::~CPcmPipeSource() {
  [[maybe_unused]] const ssize_t written = write(m_stop[1], "x", 1);
  m_reader.join();
  close(m_stop[0]);
  close(m_stop[1]);
  if (m_ownsFd) close(m_fd);
}

bool CPcmPipeSource::Stopping(int ms) const {
  pollfd stop{m_stop[0], POLLIN, 0};
  return poll(&stop, 1, ms) > 0;
}

void CPcmPipeSource::Read() {
  const std::size_t frameBytes = m_layout.FrameBytes();
  const std::size_t bytesPerSecond = m_layout.rate * frameBytes;
  const int gatherMs =
      static_cast<int>(std::min<std::size_t>(kGatherMs, kGatherMostBytes * 1000 / bytesPerSecond));
  bool ended = false;
  for (;;) {
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if ((fds[1].revents & POLLIN) != 0) return;
    const ssize_t got = read(m_fd, m_chunk.data() + m_chunkFill, m_chunk.size() - m_chunkFill);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {
      if (!End() || !m_fifo) return;
      // Opened anew, the FIFO reports a hang-up only once a next writer has
      // come and gone, so the poll above waits for one.
      const int reopened = open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
      if (reopened < 0) return;
      close(m_fd);
      m_fd = reopened;
      m_converter.Restart();
      m_chunkFill = 0;
      ended = true;
      continue;
    }
    if (std::exchange(ended, false)) m_devices.ResumeInput();
    const bool emptied = static_cast<std::size_t>(got) < m_chunk.size() - m_chunkFill;
    m_chunkFill += static_cast<std::size_t>(got);
    // A frame split between two reads waits for its other part.
    const std::size_t frames = m_chunkFill / frameBytes;
    if (!Take(m_converter.Convert(m_chunk.data(), frames))) return;
    const std::size_t used = frames * frameBytes;
    std::memmove(m_chunk.data(), m_chunk.data() + used, m_chunkFill - used);
    m_chunkFill -= used;
    if (emptied && Stopping(gatherMs)) return;
  }
  End();
}

bool CPcmPipeSource::End() {
  if (!Take(m_converter.Finish())) return false;
  if (m_blockFill > 0) {
    std::memset(m_block.data() + m_blockFill, kSilence, m_block.size() - m_blockFill);
    if (!Deliver()) return false;
  }
  m_devices.EndInput();
  return true;
}

bool CPcmPipeSource::Take(const std::vector<std::uint8_t>& samples) {
  std::size_t at = 0;
  while (at < samples.size()) {
    const std::size_t take = std::min(samples.size() - at, m_block.size() - m_blockFill);
    std::memcpy(m_block.data() + m_blockFill, samples.data() + at, take);
    m_blockFill += take;
    at += take;
    if (m_blockFill == m_block.size() && !Deliver()) return false;
  }
  return true;
}

bool CPcmPipeSource::Deliver() {
  m_blockFill = 0;
  // A pipe faster than real time waits for the recorder instead of losing
  // blocks; sound that comes while nothing records is not heard, as on a card.
  while (m_devices.FeedInput(m_block.data()) == CSimSoundDevices::CFeedResult::kNoRoom) {
    if (Stopping(kRoomPollMs)) return false;
  }
  return true;
}

}  // namespace harkdeck
