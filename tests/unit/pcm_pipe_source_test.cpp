/*
 * Tests CPcmPipeSource, which reads PCM from a pipe or named FIFO into a capture stream of a
 * CSimSoundDevices set to fed pacing. The fixture opens that input stream, queues kRingSlots
 * headers over its own buffers and starts it. It then takes finished headers in ring order and
 * requeues them, as the recorder's tick would. Tests write from the test body or a thread, then
 * close the writer. They check that nothing is lost and that the end is padded to a whole block
 * with silence. They also check that a pause is not taken as an end, and that a named FIFO resumes
 * with its next writer.
 */
#include "platform/sim/pcm_pipe_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace harkdeck::test {
namespace {

// A capture stream on a fed card, read by the pipe source from a pipe that
// the test writes; the test collects blocks as the recorder's tick would.
class PcmPipeSourceTest : public ::testing::Test {
 protected:
  PcmPipeSourceTest() {
    int ends[2];
    // The read end reaches the source through its /dev/fd path, and the test keeps the write end.
    EXPECT_EQ(pipe(ends), 0);
    m_readEnd = ends[0];
    m_writeEnd = ends[1];
    EXPECT_EQ(sound.OpenInput(&m_stream, kDefaultDevice, CWaveFormat{}), kMmNoError);
    // Every slot is prepared and queued before Start, so the stream has kRingSlots blocks to fill.
    for (std::size_t slot = 0; slot < kRingSlots; ++slot) {
      m_headers[slot].data = m_buffers[slot].data();
      m_headers[slot].bufferLength = kBlockBytes;
      m_stream->PrepareHeader(m_headers[slot]);
      m_stream->Queue(m_headers[slot]);
    }
    m_stream->Start();
  }
  ~PcmPipeSourceTest() override {
    // The writer closes first, then the source goes before the stream it feeds, and the read end
    // closes last.
    if (m_writeEnd >= 0) close(m_writeEnd);
    m_source.reset();
    m_stream->Close();
    close(m_readEnd);
  }

  void Open(const CPcmLayout& layout, const std::string& path = {}) {
    m_source = std::make_unique<CPcmPipeSource>(
        path.empty() ? "/dev/fd/" + std::to_string(m_readEnd) : path, layout, sound);
  }

  // In pieces of awkward sizes, so frames and samples are split between reads.
  void Write(const std::vector<std::uint8_t>& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      // 777 is odd, so four-byte stereo frames and two-byte samples are split across writes.
      const std::size_t piece = std::min<std::size_t>(bytes.size() - at, 777);
      const ssize_t wrote = write(m_writeEnd, bytes.data() + at, piece);
      // ASSERT in this void helper only returns from Write, so a failed write ends the loop rather
      // than the test.
      ASSERT_GT(wrote, 0);
      at += static_cast<std::size_t>(wrote);
    }
  }

  void CloseWriter() {
    close(m_writeEnd);
    // -1 tells the destructor that the writer is already closed.
    m_writeEnd = -1;
  }

  // Takes completed blocks in queue order until `until` holds or the time
  // is up.
  template <typename Until>
  void Collect(Until until, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!until() && std::chrono::steady_clock::now() < deadline) {
      CBlockHeader& header = m_headers[m_next];
      // The next slot in ring order is not done yet, so the loop waits briefly rather than
      // skipping it, which keeps the bytes in order.
      if (!header.IsDone()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      // Only the recorded count is taken; the header is then requeued and the ring index moves on.
      collected.insert(collected.end(), header.data, header.data + header.bytesRecorded.load());
      m_stream->Queue(header);
      m_next = (m_next + 1) % kRingSlots;
    }
  }

  bool Ended() const { return m_stream->SourceState() == CSourceState::kEnded; }

  CSimSoundDevices sound{CSimSoundDevices::CPacing::kFed};
  std::vector<std::uint8_t> collected;

 private:
  int m_readEnd = -1;
  int m_writeEnd = -1;
  std::unique_ptr<ISoundStream> m_stream;
  std::array<std::array<std::uint8_t, kBlockBytes>, kRingSlots> m_buffers{};
  std::array<CBlockHeader, kRingSlots> m_headers;
  std::size_t m_next = 0;
  std::unique_ptr<CPcmPipeSource> m_source;
};

std::vector<std::uint8_t> StereoTone(double seconds, std::uint32_t rate) {
  std::vector<std::uint8_t> bytes;
  // Both channels carry the same 700 Hz sample at 16000, about half of full scale.
  for (std::size_t f = 0; f < static_cast<std::size_t>(seconds * rate); ++f) {
    const auto sample = static_cast<std::int16_t>(
        std::lround(16000 * std::sin(2 * M_PI * 700.0 * static_cast<double>(f) / rate)));
    for (int c = 0; c < 2; ++c) {
      bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
      bytes.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
    }
  }
  return bytes;
}

TEST_F(PcmPipeSourceTest, FastPipeLosesNothingAndItsEndIsPaddedToABlock) {
  Open({CPcmSampleFormat::kS16Le, 24000, 2});
  // Much faster than real time: far more than the four blocks the ring holds.
  std::thread writer([this] {
    Write(StereoTone(3.1, 24000));
    CloseWriter();
  });
  Collect([this] { return Ended(); });
  writer.join();
  ASSERT_TRUE(Ended());
  // A condition that never holds makes this a 0.3 s collect of blocks finished after the end was
  // seen.
  Collect([] { return false; }, 0.3);
  ASSERT_EQ(collected.size() % kBlockBytes, 0u);
  EXPECT_EQ(collected.size(), 16u * kBlockBytes) << "3.1 s is 15 blocks and a half, padded";
  std::size_t loud = 0;
  // Over the first three seconds, more than 5000 samples above 170 show that the tone came
  // through.
  for (std::size_t i = 0; i < 3 * kBytesPerSecond; ++i) loud += collected[i] > 170 ? 1 : 0;
  EXPECT_GT(loud, 5000u);
  // The padding is checked from 50 samples past 3.1 s, clear of the filter's run-out, and every
  // byte must be kSilence.
  for (std::size_t i = 31 * kBytesPerSecond / 10 + 50; i < collected.size(); ++i) {
    ASSERT_EQ(collected[i], kSilence) << "sample " << i << " of the padding";
  }
}

TEST_F(PcmPipeSourceTest, PauseIsNoEndAndWhatFollowsArrives) {
  Open({CPcmSampleFormat::kU8, 11025, 1});
  // Three blocks of 250 in u8 mono at 11025 Hz; only two are awaited, so the third may still be
  // pending.
  Write(std::vector<std::uint8_t>(3 * kBlockBytes, 250));
  Collect([this] { return collected.size() >= 2u * kBlockBytes; });
  // 300 ms without data must not end the stream.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(Ended()) << "a pause is only quiet";
  Write(std::vector<std::uint8_t>(2 * kBlockBytes, 250));
  Collect([this] { return collected.size() >= 4u * kBlockBytes; });
  EXPECT_FALSE(Ended());
  CloseWriter();
  Collect([this] { return Ended(); });
  Collect([] { return false; }, 0.3);
  // The written three and two blocks come out as five, with no padded block added.
  EXPECT_EQ(collected.size(), 5u * kBlockBytes);
}

TEST_F(PcmPipeSourceTest, NamedFifoComesBackWithItsNextWriter) {
  // mkdtemp replaces the XXXXXX in place, so the string must be writable.
  std::string folder = (std::filesystem::temp_directory_path() / "harkdeck-fifo-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string fifo = folder + "/radio.pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Open({CPcmSampleFormat::kU8, 11025, 1}, fifo);
  for (int writer = 1; writer <= 2; ++writer) {
    SCOPED_TRACE(writer);
    // Opening a FIFO for writing waits until a reader has it open, so this also shows that the
    // source is reading.
    const int fd = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::vector<std::uint8_t> bytes(2 * kBlockBytes, 250);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    // The wait covers both the end of this writer and all bytes so far, two blocks per writer.
    Collect([this, writer] {
      return Ended() && collected.size() >= static_cast<std::size_t>(2 * writer) * kBlockBytes;
    });
    EXPECT_TRUE(Ended());
    std::unique_ptr<ISoundStream> other;
    // While the stream is ended, the device offers no input to open, yet the source still takes
    // the next writer.
    EXPECT_EQ(sound.OpenInput(&other, kDefaultDevice, CWaveFormat{}), kMmNoDriver)
        << "an ended input that can come back is not there to open";
  }
  Collect([] { return false; }, 0.3);
  EXPECT_EQ(collected.size(), 4u * kBlockBytes) << "each writer's two blocks, nothing lost";
  // No byte equals kSilence, so neither writer's end was padded.
  EXPECT_EQ(std::count(collected.begin(), collected.end(), kSilence), 0);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace harkdeck::test
