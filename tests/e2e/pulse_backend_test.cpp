/*
 * Drives the PulseAudio-backed sound devices against a private server started for each test:
 * device listing and numbering, opening by number or default, capture levels, playback pace,
 * reset, refused calls, bad devices or formats, a dying server and no server at all. Most tests
 * share one cycle: a ring of headers is prepared and queued, the stream is started, and the caller
 * polls IsDone in ring order, measures or refills each finished block and queues it again. What
 * playback really sent is checked by a pacat child recording the sink's monitor into a raw file,
 * whose blocks are then measured by RMS. Which device a stream landed on is read back from short
 * pactl listings.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/pulse/pulse_sound_devices.h"
#include "tests/e2e/pulse_server.h"

namespace harkdeck::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Each byte is one unsigned sample measured from kSilence, so a buffer of true silence gives 0 and
// a buffer of zeros gives exactly kSilence, which the reset test checks as 128; an empty range
// returns 0 instead of dividing by zero.
double Rms(const std::uint8_t* data, std::size_t count) {
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double sample = static_cast<double>(data[i]) - kSilence;
    sum += sample * sample;
  }
  return count == 0 ? 0 : std::sqrt(sum / static_cast<double>(count));
}

// A 1 kHz sine around the midpoint with an RMS of about 45.
void FillTone(std::uint8_t* data, std::size_t count, std::size_t start) {
  constexpr double kPi = 3.14159265358979;
  for (std::size_t i = 0; i < count; ++i) {
    // The phase uses the absolute sample number start + i, so blocks filled one after another with
    // start advanced by kBlockBytes join into one unbroken sine.
    const double phase = 2 * kPi * 1000.0 * static_cast<double>(start + i) / kBytesPerSecond;
    // An amplitude of 64 gives an RMS of 64 / √2 ≈ 45.3, inside the 40 to 50 window that
    // ToneBlocks and the level tests accept, while silence measures 0.
    data[i] = static_cast<std::uint8_t>(std::lround(kSilence + 64 * std::sin(phase)));
  }
}

// The four blocks the recorder cycles through.
struct CRing {
  // Value-initialized, so every buffer starts as zeros; each header holds a raw pointer into these
  // arrays, so a CRing must stay where it was built.
  std::array<std::array<std::uint8_t, kBlockBytes>, kRingSlots> buffers{};
  std::array<CBlockHeader, kRingSlots> headers;

  CRing() {
    for (int i = 0; i < kRingSlots; ++i) {
      headers[i].data = buffers[i].data();
      headers[i].bufferLength = kBlockBytes;
    }
  }
  // True only when every slot has been handed back, whether by finishing or by Reset.
  bool AllDone() const {
    for (const CBlockHeader& header : headers) {
      if (!header.IsDone()) return false;
    }
    return true;
  }
};

// Records for the given time as the tick does: each finished block in ring
// order is measured and queued again.
std::vector<double> RecordBlocks(ISoundStream& input, CRing& ring,
                                 std::chrono::milliseconds length) {
  // One level per finished block; at 0.2 s a block, a run of length L yields about L / 0.2
  // entries.
  std::vector<double> levels;
  int slot = 0;
  const auto end = Clock::now() + length;
  while (Clock::now() < end) {
    // Drains every block already done before sleeping, and only in ring order, because the stream
    // fills queued headers in the order they were queued.
    while (ring.headers[slot].IsDone()) {
      CBlockHeader& header = ring.headers[slot];
      // A capture block is handed back only when full, so a shorter count here means the stream
      // returned a partial block.
      EXPECT_EQ(header.bytesRecorded.load(), static_cast<std::uint32_t>(kBlockBytes));
      levels.push_back(Rms(header.data, header.bytesRecorded.load()));
      // Queued straight back so the stream keeps all slots and never runs out of buffers while
      // capture runs.
      input.Queue(header);
      slot = (slot + 1) % kRingSlots;
    }
    std::this_thread::sleep_for(20ms);
  }
  return levels;
}

void StartCapture(ISoundStream& input, CRing& ring) {
  // All slots are queued before Start so capture has somewhere to write from its first sample.
  for (CBlockHeader& header : ring.headers) {
    ASSERT_EQ(input.PrepareHeader(header), kMmNoError);
    ASSERT_EQ(input.Queue(header), kMmNoError);
  }
  ASSERT_EQ(input.Start(), kMmNoError);
}

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  // A missing or unreadable file yields an empty vector, which the callers' counts then report as
  // no blocks heard.
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Number of whole blocks of the capture whose level is that of the test tone.
int ToneBlocks(const std::vector<std::uint8_t>& capture) {
  int blocks = 0;
  // Only whole blocks from the start of the file are measured; a trailing partial block is
  // ignored.
  for (std::size_t at = 0; at + kBlockBytes <= capture.size(); at += kBlockBytes) {
    const double level = Rms(capture.data() + at, kBlockBytes);
    if (level > 40 && level < 50) ++blocks;
  }
  return blocks;
}

// The second column of each line of a short pactl listing, keyed by the first.
std::map<std::string, std::string> ShortListing(const std::string& text) {
  // For a short sink-input or source-output listing the second column is the device's index; for a
  // short sink or source listing it is the device's name.
  std::map<std::string, std::string> columns;
  std::istringstream lines(text);
  std::string index, second, rest;
  while (std::getline(lines, index, '\t') && std::getline(lines, second, '\t') &&
         std::getline(lines, rest)) {
    // A repeated first column overwrites the earlier entry.
    columns[index] = second;
  }
  return columns;
}

class PulseBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipped rather than failed when the tools are missing, so the suite still runs on machines
    // without a sound server.
    if (!CPulseServer::Installed()) GTEST_SKIP() << "pulseaudio, pactl or pacat is not installed";
    ASSERT_TRUE(m_server.Start()) << "the private sound server did not start";
  }

  std::filesystem::path Temp(const char* name) const { return m_server.Folder() / name; }

  // The name of the source or sink (kind "source" or "sink") the server's
  // only stream of that kind reads from or plays to.
  std::string StreamDevice(const std::string& kind) {
    // Streams into sinks are listed as sink-inputs and streams from sources as source-outputs.
    const std::string list = kind == "sink" ? "sink-inputs" : "source-outputs";
    // A stream closed just before may take the server a moment to drop.
    auto streams = ShortListing(m_server.PactlOutput({"list", "short", list}));
    // Retries for up to 20 × 50 ms = 1 s while more than one stream is listed, to let the server
    // drop a stream closed in the previous case.
    for (int i = 0; i < 20 && streams.size() > 1; ++i) {
      std::this_thread::sleep_for(50ms);
      streams = ShortListing(m_server.PactlOutput({"list", "short", list}));
    }
    // Returns a readable description instead of a device name so a failed comparison shows how
    // many streams there were.
    if (streams.size() != 1) return "streams: " + std::to_string(streams.size());
    const auto devices = ShortListing(m_server.PactlOutput({"list", "short", kind + "s"}));
    // The stream's device index is looked up among the devices keyed by index, giving the device's
    // name.
    const auto found = devices.find(streams.begin()->second);
    return found == devices.end() ? "unknown" : found->second;
  }

  CPulseServer m_server;
  CPulseSoundDevices m_devices;
  CWaveFormat m_format;
};

TEST_F(PulseBackendTest, ListsHardwareInputsBeforeMonitorsWithTheirNames) {
  // Created after the sink, so the server numbers it after the sink's monitor.
  ASSERT_TRUE(m_server.Pactl(
      {"load-module", "module-null-source", "source_name=scanner", "description=Scanner"}));
  ASSERT_TRUE(m_server.Pactl({"load-module", "module-null-sink", "sink_name=second",
                              "sink_properties=device.description=Second"}));

  // Three sources: scanner, the monitor of testsink and the monitor of second; scanner comes first
  // though the server numbered it after testsink's monitor.
  ASSERT_EQ(m_devices.InputDeviceCount(), 3);
  std::vector<std::string> names;
  for (int device = 0; device < 3; ++device) {
    CInputCaps caps;
    ASSERT_EQ(m_devices.InputCaps(device, &caps), kMmNoError);
    EXPECT_NE(caps.formats, 0u) << caps.name;
    names.push_back(caps.name);
  }
  EXPECT_EQ(names[0], "Scanner");
  EXPECT_NE(names[1].find("Null Output"), std::string::npos) << names[1];
  EXPECT_NE(names[2].find("Second"), std::string::npos) << names[2];
  CInputCaps caps;
  // A number equal to the count is already out of range.
  EXPECT_EQ(m_devices.InputCaps(3, &caps), kMmBadDeviceId);
}

TEST_F(PulseBackendTest, OpensTheDeviceOfTheNumberOrTheDefault) {
  ASSERT_TRUE(m_server.Pactl({"load-module", "module-null-source", "source_name=scanner"}));
  ASSERT_TRUE(m_server.Pactl({"load-module", "module-null-sink", "sink_name=second"}));
  struct CCase {
    int device;
    const char* source;
    const char* sink;
  };
  // Inputs are numbered 0 scanner, 1 testsink.monitor, 2 second.monitor; outputs count sinks
  // alone, 0 testsink and 1 second, so output 2 does not exist.
  for (const CCase& c :
       {CCase{kDefaultDevice, "testsink.monitor", "testsink"}, CCase{0, "scanner", "testsink"},
        CCase{1, "testsink.monitor", "second"}, CCase{2, "second.monitor", nullptr}}) {
    std::unique_ptr<ISoundStream> input;
    ASSERT_EQ(m_devices.OpenInput(&input, c.device, m_format), kMmNoError) << c.device;
    EXPECT_EQ(StreamDevice("source"), c.source) << c.device;
    // Closed before the next open so StreamDevice finds a single stream of the kind it looks for.
    input->Close();
    std::unique_ptr<ISoundStream> output;
    if (c.sink == nullptr) {
      EXPECT_EQ(m_devices.OpenOutput(&output, c.device, m_format), kMmBadDeviceId) << c.device;
      continue;
    }
    ASSERT_EQ(m_devices.OpenOutput(&output, c.device, m_format), kMmNoError) << c.device;
    EXPECT_EQ(StreamDevice("sink"), c.sink) << c.device;
    output->Close();
  }
}

TEST_F(PulseBackendTest, RecordsAToneAndSilenceAtTheirLevels) {
  ASSERT_TRUE(m_server.KeepAwake());
  std::unique_ptr<ISoundStream> input;
  ASSERT_EQ(m_devices.OpenInput(&input, kDefaultDevice, m_format), kMmNoError);
  CRing ring;
  StartCapture(*input, ring);

  // An idle null sink's monitor delivers exact zeros, so every level must be 0.0; at least 3
  // blocks in one second shows capture runs in real time.
  const std::vector<double> quiet = RecordBlocks(*input, ring, 1000ms);
  ASSERT_GE(quiet.size(), 3u) << "capture did not run in real time";
  for (const double level : quiet) EXPECT_EQ(level, 0.0);

  const auto tone = Temp("tone.wav");
  // sox must be installed; half volume of full scale comes out in 8-bit samples as an amplitude
  // near 64, an RMS near 45.
  ASSERT_EQ(RunProgram({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", tone.string(), "synth",
                        "2", "sine", "1000", "vol", "0.5"}),
            0);
  CChildProcess player;
  ASSERT_TRUE(player.Start({"paplay", "--device=testsink", tone.string()}));
  const std::vector<double> levels = RecordBlocks(*input, ring, 3000ms);
  EXPECT_EQ(player.Wait(), 0);
  int toneBlocks = 0;
  for (const double level : levels) toneBlocks += level > 40 && level < 50 ? 1 : 0;
  // Two seconds of tone: ten blocks, less the two it may straddle.
  EXPECT_GE(toneBlocks, 8);
  EXPECT_LE(toneBlocks, 10);
  // Three seconds is 15 blocks of 0.2 s; allowing two lost to start-up gives the bound of 13.
  EXPECT_GE(levels.size(), 13u);

  // Reset comes first because a queued header cannot be unprepared, as
  // UnpreparingAQueuedBufferIsRefused shows.
  input->Reset();
  for (CBlockHeader& header : ring.headers) EXPECT_EQ(input->UnprepareHeader(header), kMmNoError);
  input->Close();
}

TEST_F(PulseBackendTest, ResetHandsBackEveryCaptureBufferAndStopsWritingIntoThem) {
  ASSERT_TRUE(m_server.KeepAwake());
  std::unique_ptr<ISoundStream> input;
  ASSERT_EQ(m_devices.OpenInput(&input, kDefaultDevice, m_format), kMmNoError);
  CRing ring;
  StartCapture(*input, ring);
  const auto deadline = Clock::now() + 2s;
  while (!ring.headers[0].IsDone() && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(ring.headers[0].IsDone());
  // Slot 3 still queued means Reset has buffers of its own to hand back.
  ASSERT_FALSE(ring.headers[3].IsDone());

  EXPECT_EQ(input->Reset(), kMmNoError);
  EXPECT_TRUE(ring.AllDone());
  // Zeroed buffers measure 128; any capture written into them after the reset would bring the
  // level down toward 0.
  for (auto& buffer : ring.buffers) buffer.fill(0);
  // 600 ms is three blocks' worth, ample time for a stream that had not stopped to write.
  std::this_thread::sleep_for(600ms);
  for (auto& buffer : ring.buffers) {
    EXPECT_EQ(Rms(buffer.data(), buffer.size()), 128.0) << "written after the reset";
  }
  for (CBlockHeader& header : ring.headers) EXPECT_EQ(input->UnprepareHeader(header), kMmNoError);
}

TEST_F(PulseBackendTest, UnpreparingAQueuedBufferIsRefused) {
  std::unique_ptr<ISoundStream> input;
  ASSERT_EQ(m_devices.OpenInput(&input, kDefaultDevice, m_format), kMmNoError);
  CRing ring;
  // Queueing before PrepareHeader is refused.
  EXPECT_EQ(input->Queue(ring.headers[0]), kWaveUnprepared);
  ASSERT_EQ(input->PrepareHeader(ring.headers[0]), kMmNoError);
  ASSERT_EQ(input->Queue(ring.headers[0]), kMmNoError);
  EXPECT_EQ(input->UnprepareHeader(ring.headers[0]), kWaveStillPlaying);
  // A refused unprepare leaves the header prepared.
  EXPECT_TRUE(ring.headers[0].IsPrepared());
  input->Reset();
  EXPECT_EQ(input->UnprepareHeader(ring.headers[0]), kMmNoError);
  EXPECT_FALSE(ring.headers[0].IsPrepared());
}

TEST_F(PulseBackendTest, PlaysBlocksInRealTimeIntoTheSink) {
  ASSERT_TRUE(m_server.KeepAwake());
  const auto heard = Temp("heard.raw");
  CChildProcess recorder;
  // The monitor is recorded as unsigned 8-bit mono, one byte per sample, the form Rms reads.
  ASSERT_TRUE(recorder.Start({"pacat", "--record", "--device=testsink.monitor", "--format=u8",
                              "--rate=11025", "--channels=1", "--latency-msec=50"},
                             heard.string()));
  // Gives the recorder time to connect before any tone is played.
  std::this_thread::sleep_for(500ms);

  std::unique_ptr<ISoundStream> output;
  ASSERT_EQ(m_devices.OpenOutput(&output, kDefaultDevice, m_format), kMmNoError);
  CRing ring;
  constexpr int kBlocks = 10;
  int written = 0;
  for (CBlockHeader& header : ring.headers) {
    FillTone(header.data, kBlockBytes, static_cast<std::size_t>(written++) * kBlockBytes);
    ASSERT_EQ(output->PrepareHeader(header), kMmNoError);
    ASSERT_EQ(output->Queue(header), kMmNoError);
  }
  const auto start = Clock::now();
  int slot = 0;
  // Each done block is refilled with the next stretch of tone and queued again without another
  // PrepareHeader; five seconds bounds a stalled stream.
  while (written < kBlocks && Clock::now() < start + 5s) {
    CBlockHeader& header = ring.headers[slot];
    if (!header.IsDone()) {
      std::this_thread::sleep_for(20ms);
      continue;
    }
    FillTone(header.data, kBlockBytes, static_cast<std::size_t>(written++) * kBlockBytes);
    ASSERT_EQ(output->Queue(header), kMmNoError);
    slot = (slot + 1) % kRingSlots;
  }
  while (!ring.AllDone() && Clock::now() < start + 5s) std::this_thread::sleep_for(20ms);
  const auto taken = Clock::now() - start;
  ASSERT_TRUE(ring.AllDone());
  // Two seconds of audio, of which the server may hold about two blocks ahead.
  EXPECT_GE(taken, 1400ms);
  EXPECT_LE(taken, 2600ms);

  std::this_thread::sleep_for(800ms);
  recorder.Stop();
  const int toneBlocks = ToneBlocks(ReadAll(heard));
  // Capture block boundaries do not line up with played blocks, so up to two straddled blocks may
  // measure out of the window.
  EXPECT_GE(toneBlocks, kBlocks - 2);
  EXPECT_LE(toneBlocks, kBlocks);
  output->Close();
}

TEST_F(PulseBackendTest, ResetCutsOffWhatWasNotYetPlayed) {
  ASSERT_TRUE(m_server.KeepAwake());
  const auto heard = Temp("heard.raw");
  CChildProcess recorder;
  ASSERT_TRUE(recorder.Start({"pacat", "--record", "--device=testsink.monitor", "--format=u8",
                              "--rate=11025", "--channels=1", "--latency-msec=50"},
                             heard.string()));
  std::this_thread::sleep_for(500ms);

  std::unique_ptr<ISoundStream> output;
  ASSERT_EQ(m_devices.OpenOutput(&output, kDefaultDevice, m_format), kMmNoError);
  CRing ring;
  for (int i = 0; i < kRingSlots; ++i) {
    // Four blocks, 0.8 s of tone, all queued at once.
    FillTone(ring.headers[i].data, kBlockBytes, static_cast<std::size_t>(i) * kBlockBytes);
    ASSERT_EQ(output->PrepareHeader(ring.headers[i]), kMmNoError);
    ASSERT_EQ(output->Queue(ring.headers[i]), kMmNoError);
  }
  std::this_thread::sleep_for(100ms);
  // After 100 ms the 0.8 s queued cannot all be done, so Reset has blocks to cut off.
  EXPECT_FALSE(ring.AllDone());
  EXPECT_EQ(output->Reset(), kMmNoError);
  EXPECT_TRUE(ring.AllDone());

  // Long enough for anything the server still played to reach the monitor recording.
  std::this_thread::sleep_for(1200ms);
  recorder.Stop();
  const std::vector<std::uint8_t> capture = ReadAll(heard);
  std::size_t loud = 0;
  // A sample more than 16 above kSilence counts as tone; silence never does.
  for (const std::uint8_t sample : capture) loud += sample > kSilence + 16 ? 1 : 0;
  // Of the 0.8 s queued, no more than what was already playing is heard.
  EXPECT_GT(loud, 0u) << "nothing played before the reset";
  EXPECT_LT(loud, static_cast<std::size_t>(kBlockBytes));
  output->Close();
}

TEST_F(PulseBackendTest, OpeningAMissingDeviceOrFormatFails) {
  // 24-bit samples with a block align of 3 are refused as a format, not as a device.
  CWaveFormat wide = m_format;
  wide.bitsPerSample = 24;
  wide.blockAlign = 3;
  struct CCase {
    const char* what;
    int device;
    const CWaveFormat& format;
    MmResult code;
  };
  // Each case must fail alike for input and output and leave both pointers null.
  for (const CCase& c : {CCase{"unknown number", 7, m_format, kMmBadDeviceId},
                         CCase{"negative number", -2, m_format, kMmBadDeviceId},
                         CCase{"24-bit samples", kDefaultDevice, wide, kWaveBadFormat}}) {
    std::unique_ptr<ISoundStream> input;
    std::unique_ptr<ISoundStream> output;
    EXPECT_EQ(m_devices.OpenInput(&input, c.device, c.format), c.code) << c.what;
    EXPECT_EQ(m_devices.OpenOutput(&output, c.device, c.format), c.code) << c.what;
    EXPECT_EQ(input, nullptr) << c.what;
    EXPECT_EQ(output, nullptr) << c.what;
  }
}

TEST_F(PulseBackendTest, ADeviceGoneSinceListingIsUnknown) {
  ASSERT_TRUE(m_server.Pactl({"load-module", "module-null-source", "source_name=scanner"}));
  // Two inputs: scanner and testsink's monitor.
  ASSERT_EQ(m_devices.InputDeviceCount(), 2);
  ASSERT_TRUE(m_server.Pactl({"unload-module", "module-null-source"}));
  std::unique_ptr<ISoundStream> input;
  // With scanner gone only one input remains, so number 1 is refused instead of opening another
  // device.
  EXPECT_EQ(m_devices.OpenInput(&input, 1, m_format), kMmBadDeviceId);
}

TEST_F(PulseBackendTest, AServerThatDiesStopsCaptureWithoutHangingTheCaller) {
  ASSERT_TRUE(m_server.KeepAwake());
  std::unique_ptr<ISoundStream> input;
  ASSERT_EQ(m_devices.OpenInput(&input, kDefaultDevice, m_format), kMmNoError);
  CRing ring;
  StartCapture(*input, ring);
  ASSERT_FALSE(RecordBlocks(*input, ring, 600ms).empty());

  // Killed as a crash would, with no chance to tell its clients.
  m_server.Kill();
  std::this_thread::sleep_for(300ms);
  const std::vector<double> after = RecordBlocks(*input, ring, 600ms);
  // One block may still arrive from data in flight when the server died.
  EXPECT_LE(after.size(), 1u) << "blocks kept coming from a dead server";
  const auto start = Clock::now();
  input->Reset();
  EXPECT_TRUE(ring.AllDone());
  // With no server left, starting again reports no driver.
  EXPECT_EQ(input->Start(), kMmNoDriver);
  input->Close();
  // Reset, Start and Close together must return within a second instead of waiting on a dead
  // connection.
  EXPECT_LT(Clock::now() - start, 1s);
}

TEST(PulseNoServerTest, EveryOpenSaysThereIsNoDriver) {
  // The environment now names a socket nobody listens on, so every call must report no driver
  // rather than fail otherwise.
  const std::filesystem::path folder = CPulseServer::PointAtNothing();
  CPulseSoundDevices devices;
  const CWaveFormat format;
  EXPECT_EQ(devices.InputDeviceCount(), 0);
  CInputCaps caps;
  EXPECT_EQ(devices.InputCaps(0, &caps), kMmNoDriver);
  for (const int device : {kDefaultDevice, 0}) {
    std::unique_ptr<ISoundStream> input;
    std::unique_ptr<ISoundStream> output;
    EXPECT_EQ(devices.OpenInput(&input, device, format), kMmNoDriver) << device;
    EXPECT_EQ(devices.OpenOutput(&output, device, format), kMmNoDriver) << device;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace harkdeck::test
