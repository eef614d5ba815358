#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "control/harkdeck_dlg.h"
#include "files/byte_file.h"
#include "files/recording_names.h"
#include "files/time_file.h"
#include "files/wave_header.h"
#include "platform/pulse/pulse_sound_devices.h"
#include "tests/e2e/pulse_server.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_settings.h"
#include "tests/fakes/fake_shell.h"
#include "tests/fakes/fake_window.h"

namespace harkdeck::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr Time64 kT = 1'700'000'000;
constexpr double kRate = kBytesPerSecond;
// A click: a short full-scale burst, far above anything else on the sink.
constexpr std::size_t kClickLength = 20;
constexpr std::uint8_t kClickLevel = 250;

double Seconds(Clock::time_point at, Clock::time_point origin) {
  return std::chrono::duration<double>(at - origin).count();
}

void PutClick(std::vector<std::uint8_t>& audio, std::size_t at) {
  std::fill_n(audio.begin() + static_cast<std::ptrdiff_t>(at), kClickLength, kClickLevel);
}

// Where each click starts in the audio: a loud sample after at least a
// tenth of a second without one.
std::vector<std::size_t> ClickOnsets(const std::vector<std::uint8_t>& audio) {
  std::vector<std::size_t> onsets;
  std::size_t lastLoud = 0;
  bool any = false;
  for (std::size_t i = 0; i < audio.size(); ++i) {
    if (audio[i] < 200) continue;
    if (!any || i - lastLoud > kBytesPerSecond / 10) onsets.push_back(i);
    lastLoud = i;
    any = true;
  }
  return onsets;
}

struct CRing {
  std::array<std::array<std::uint8_t, kBlockBytes>, kRingSlots> buffers{};
  std::array<CBlockHeader, kRingSlots> headers;
  int next = 0;

  CRing() {
    for (int i = 0; i < kRingSlots; ++i) {
      headers[i].data = buffers[i].data();
      headers[i].bufferLength = kBlockBytes;
    }
  }
};

// The latency the server gives for the test sink, in seconds.
double SinkLatency(CPulseServer& server) {
  const std::string listing = server.PactlOutput({"list", "sinks"});
  const auto at = listing.find("Latency: ");
  if (at == std::string::npos) return 0;
  return std::strtod(listing.c_str() + at + 9, nullptr) / 1e6;
}

class PlaybackTimingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CPulseServer::Installed()) GTEST_SKIP() << "pulseaudio, pactl or pacat is not installed";
    ASSERT_TRUE(m_server.Start()) << "the private sound server did not start";
    ASSERT_TRUE(m_server.KeepAwake());
  }

  CPulseServer m_server;
  CPulseSoundDevices m_devices;
  CWaveFormat m_format;
};

// Blocks with a click each are played while the sink's monitor is captured in
// the same process, on the same clock. A captured block is handed back once
// its last sample has arrived, never before, so the earliest of (arrival less
// the audio up to the block's end) dates the capture's first sample; each
// click then tells which part of the played audio was heard when.
TEST_F(PlaybackTimingTest, ABlockIsDoneWhenItIsHeardNotWhenTheServerTakesIt) {
  constexpr int kBlocks = 20;
  constexpr std::size_t kClickAt = 1000;
  std::vector<std::uint8_t> played(kBlocks * kBlockBytes, kSilence);
  for (int b = 0; b < kBlocks; ++b) PutClick(played, b * kBlockBytes + kClickAt);

  std::unique_ptr<ISoundStream> input;
  ASSERT_EQ(m_devices.OpenInput(&input, kDefaultDevice, m_format), kMmNoError);
  CRing capture;
  for (CBlockHeader& header : capture.headers) {
    ASSERT_EQ(input->PrepareHeader(header), kMmNoError);
    ASSERT_EQ(input->Queue(header), kMmNoError);
  }
  const auto origin = Clock::now();
  ASSERT_EQ(input->Start(), kMmNoError);
  std::vector<std::uint8_t> heard;
  double captureStart = 1e9;  // seconds after origin
  double latestArrival = -1e9;
  auto serviceCapture = [&] {
    while (capture.headers[capture.next].IsDone()) {
      CBlockHeader& header = capture.headers[capture.next];
      heard.insert(heard.end(), header.data, header.data + header.bytesRecorded.load());
      const double lag = Seconds(Clock::now(), origin) - static_cast<double>(heard.size()) / kRate;
      captureStart = std::min(captureStart, lag);
      latestArrival = std::max(latestArrival, lag);
      input->Queue(header);
      capture.next = (capture.next + 1) % kRingSlots;
    }
  };
  while (Clock::now() < origin + 600ms) {
    serviceCapture();
    std::this_thread::sleep_for(5ms);
  }

  std::unique_ptr<ISoundStream> output;
  ASSERT_EQ(m_devices.OpenOutput(&output, kDefaultDevice, m_format), kMmNoError);
  CRing playback;
  int queued = 0;
  auto queueNext = [&](CBlockHeader& header) {
    std::copy_n(played.begin() + static_cast<std::ptrdiff_t>(queued) * kBlockBytes, kBlockBytes,
                header.data);
    ++queued;
    return output->Queue(header);
  };
  for (CBlockHeader& header : playback.headers) {
    ASSERT_EQ(output->PrepareHeader(header), kMmNoError);
    ASSERT_EQ(queueNext(header), kMmNoError);
  }
  std::vector<double> doneAt;  // by block, seconds after origin
  const auto deadline = Clock::now() + 10s;
  while (static_cast<int>(doneAt.size()) < kBlocks && Clock::now() < deadline) {
    serviceCapture();
    CBlockHeader& header = playback.headers[playback.next];
    if (header.IsDone()) {
      doneAt.push_back(Seconds(Clock::now(), origin));
      if (queued < kBlocks) {
        ASSERT_EQ(queueNext(header), kMmNoError);
      }
      playback.next = (playback.next + 1) % kRingSlots;
    }
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(doneAt.size(), static_cast<std::size_t>(kBlocks)) << "playback did not finish";
  const auto tail = Clock::now() + 600ms;
  while (Clock::now() < tail) {
    serviceCapture();
    std::this_thread::sleep_for(5ms);
  }
  output->Close();
  input->Reset();
  input->Close();

  const std::vector<std::size_t> clicks = ClickOnsets(heard);
  ASSERT_EQ(clicks.size(), static_cast<std::size_t>(kBlocks)) << "every click heard once";
  // Nothing makes the estimate of what was heard run late but the earliest
  // capture delay, a few milliseconds, so a block done early shows as it
  // is; scheduling delays only make done late, by about the capture's jitter.
  const double jitter = latestArrival - captureStart;
  const double latency = SinkLatency(m_server);
  double leadMin = 1e9;
  double leadMax = -1e9;
  double leadSum = 0;
  for (int b = 0; b < kBlocks; ++b) {
    // The heard audio stands this far behind the capture, in samples.
    const double shift =
        static_cast<double>(clicks[b]) - static_cast<double>(b * kBlockBytes + kClickAt);
    const double heardAtDone = (doneAt[b] - captureStart) * kRate - shift;
    const double lead = (static_cast<double>((b + 1) * kBlockBytes) - heardAtDone) / kRate;
    leadMin = std::min(leadMin, lead);
    leadMax = std::max(leadMax, lead);
    leadSum += lead;
  }
  const double leadMean = leadSum / kBlocks;
  std::printf(
      "done block ahead of the audio heard by %.3f to %.3f s, %.3f s on average; "
      "sink latency %.3f s, capture jitter %.3f s\n",
      leadMin, leadMax, leadMean, latency, jitter);
  EXPECT_LE(leadMax, 0.3 + latency) << "a block counted done well before it was heard";
  // Done when taken keeps about the server's buffer, two blocks, ahead.
  EXPECT_LE(leadMean, 0.15 + latency) << "blocks counted done before they were heard";
  EXPECT_GE(leadMin, -(0.3 + jitter)) << "a block counted done well after it was heard";
}

// The whole recorder plays a recording through the server, ticking at its real
// pace, while the monitor is recorded.
class RecorderPlaybackTest : public PlaybackTimingTest {
 protected:
  void SetUp() override {
    PlaybackTimingTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_dlg = std::make_unique<CHarkdeckDlg>(CPlatformServices{
        m_clock, m_window, m_devices, m_settings, m_shell, {}, Home().string(), "help.html"});
    m_dlg->OnInitDialog();
  }
  void TearDown() override { m_dlg.reset(); }

  std::filesystem::path Home() const { return m_server.Folder() / "home"; }

  // A recording of the audio, with one time record a block.
  std::string WriteRecording(const std::vector<std::uint8_t>& audio) {
    const std::filesystem::path wave = m_server.Folder() / "clicks.wav";
    CByteFile file;
    EXPECT_TRUE(file.Open(wave.string(), CByteFile::CMode::kCreateWrite));
    EXPECT_TRUE(WriteWaveHeader(file, static_cast<std::uint32_t>(audio.size())));
    EXPECT_TRUE(file.Write(audio.data(), audio.size()));
    file.Close();
    CByteFile times;
    EXPECT_TRUE(times.Open(TimeFilePathFor(wave.string()), CByteFile::CMode::kCreateWrite));
    for (std::size_t b = 0; b < audio.size() / kBlockBytes; ++b) {
      EXPECT_TRUE(WriteTimeRecord(times, kT + static_cast<Time64>(b / 5)));
    }
    times.Close();
    return wave.string();
  }

  CFakeClock m_clock{kT};
  CFakeWindow m_window;
  CFakeSettings m_settings;
  CFakeShell m_shell;
  std::unique_ptr<CHarkdeckDlg> m_dlg;
};

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Of a recording of k blocks, block k - 1 is never read and the three queued
// after block k - 5 are cut off when that one is done; so block k - 5 is the
// last one heard, and heard to its end.
TEST_F(RecorderPlaybackTest, TheLastBlockPlayedIsHeardToItsEnd) {
  constexpr std::size_t kBlocks = 20;
  std::vector<std::uint8_t> audio(kBlocks * kBlockBytes, kSilence);
  PutClick(audio, 2 * kBlockBytes + 100);
  PutClick(audio, 8 * kBlockBytes + 100);
  PutClick(audio, (kBlocks - 5) * kBlockBytes + kBlockBytes - 2 * kClickLength);
  const std::string path = WriteRecording(audio);

  const auto monitor = m_server.Folder() / "heard.raw";
  CChildProcess recorder;
  ASSERT_TRUE(recorder.Start({"pacat", "--record", "--device=testsink.monitor", "--format=u8",
                              "--rate=11025", "--channels=1", "--latency-msec=50"},
                             monitor.string()));
  std::this_thread::sleep_for(500ms);

  m_window.fileAnswers.push_back(path);
  m_dlg->OnPlay();
  ASSERT_EQ(m_dlg->m_playing, 1);
  const auto deadline = Clock::now() + 10s;
  int ticks = 0;
  while (m_dlg->m_playing == 1 && Clock::now() < deadline) {
    std::this_thread::sleep_for(190ms);
    m_clock.Set(kT + ++ticks / 5);
    m_dlg->OnTimer(2);
  }
  EXPECT_EQ(m_dlg->m_playing, 0) << "played to the end";
  EXPECT_TRUE(m_window.boxes.empty()) << m_window.boxes.front().text;
  std::this_thread::sleep_for(800ms);
  recorder.Stop();

  const std::vector<std::size_t> clicks = ClickOnsets(ReadAll(monitor));
  EXPECT_EQ(clicks.size(), 3u) << "the click at the end of block " << kBlocks - 5 << " was cut off";
}

}  // namespace
}  // namespace harkdeck::test
