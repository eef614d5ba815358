/*
 * Drives the whole recorder against a private PulseAudio server, ticking it at about its real pace
 * while a fake clock supplies the time, then checks the wave and time files it leaves. Each test
 * arms a recording through StartRecording and feeds ticks with TickFor while sound plays or the
 * server fails. It ends with StopAndReadBlocks, which moves the end time behind the clock so the
 * next tick closes the files. ReadBlocks then checks the header and the time file and returns the
 * RMS level of each block, which the tests count as tone, silence or quiet.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "control/harkdeck_dlg.h"
#include "platform/pulse/pulse_sound_devices.h"
#include "tests/e2e/pulse_server.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_settings.h"
#include "tests/fakes/fake_shell.h"
#include "tests/fakes/fake_window.h"

namespace harkdeck::test {
namespace {

using namespace std::chrono_literals;

// 2023-11-14 22:13:20 UTC: the recording is named 1114221320.
constexpr Time64 kT = 1'700'000'000;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector, which
// ReadBlocks then reports as too short.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian 32-bit value at offset, the order wave headers store their sizes in; at() throws
// std::out_of_range rather than reading past the end.
std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes.at(offset)) |
         static_cast<std::uint32_t>(bytes.at(offset + 1)) << 8 |
         static_cast<std::uint32_t>(bytes.at(offset + 2)) << 16 |
         static_cast<std::uint32_t>(bytes.at(offset + 3)) << 24;
}

// Root mean square distance of each unsigned sample byte from kSilence, so a block of pure silence
// gives exactly 0.0.
double Rms(const std::uint8_t* data, std::size_t count) {
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double step = static_cast<double>(data[i]) - kSilence;
    sum += step * step;
  }
  return std::sqrt(sum / static_cast<double>(count));
}

// The whole recorder on a private sound server, with ticks at their real pace
// and a fake clock that moves one second every five ticks.
class RecorderCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CPulseServer::Installed()) GTEST_SKIP() << "pulseaudio, pactl or pacat is not installed";
    ASSERT_TRUE(m_server.Start()) << "the private sound server did not start";
    ASSERT_TRUE(m_server.KeepAwake());
    m_dlg = std::make_unique<CHarkdeckDlg>(CPlatformServices{
        m_clock, m_window, m_devices, m_settings, m_shell, {}, Home().string(), "help.html"});
    m_dlg->OnInitDialog();
  }
  void TearDown() override { m_dlg.reset(); }

  std::filesystem::path Home() const { return m_server.Folder() / "home"; }
  std::filesystem::path Recording(const char* extension) const {
    return Home() / "Documents/Harkdeck" / (std::string("1114221320.") + extension);
  }

  // The window runs from kT to an hour later and the first tick reads kT + 1, inside it, so that
  // one tick must already have started the recording.
  void StartRecording() {
    m_dlg->m_beginTime = kT;
    m_dlg->m_endTime = kT + 3600;
    m_dlg->m_armed = 1;
    Tick();
    ASSERT_EQ(m_dlg->m_recording, 1);
  }

  // The clock moves one second per five ticks: ticks 0 to 4 read kT + 1, ticks 5 to 9 read kT + 2.
  void Tick() {
    m_clock.Set(kT + 1 + m_ticks / 5);
    ++m_ticks;
    m_dlg->OnTimer(2);
  }

  // Each tick follows a 190 ms sleep, so about five ticks pass per real second, keeping the fake
  // clock close to the sound that really arrives.
  void TickFor(std::chrono::milliseconds length) {
    const auto end = std::chrono::steady_clock::now() + length;
    while (std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(190ms);
      Tick();
    }
  }

  // Ends the recording at the next tick and gives the level of each block.
  std::vector<double> StopAndReadBlocks() {
    // After 20 ticks the end becomes kT + 4 while the next tick reads kT + 5, so that tick lies
    // past the end and stops the recording.
    m_dlg->m_endTime = kT + m_ticks / 5;
    Tick();
    EXPECT_EQ(m_dlg->m_recording, 0);
    return ReadBlocks();
  }

  // Levels of the blocks in the wave file, after checking that its header
  // is final and that the time file has one record per block.
  std::vector<double> ReadBlocks() {
    const auto wave = ReadBytes(Recording("wav"));
    const auto times = ReadBytes(Recording("tim"));
    EXPECT_GE(wave.size(), 46u);
    if (wave.size() < 46) return {};
    // The header is 46 bytes: the RIFF size at offset 4 counts everything after its first 8 bytes,
    // 38 + audio, and the data size at 42 counts only the audio; the time file keeps 8 bytes per
    // block.
    const std::size_t audio = wave.size() - 46;
    EXPECT_EQ(audio % kBlockBytes, 0u);
    EXPECT_EQ(U32At(wave, 4), audio + 38);
    EXPECT_EQ(U32At(wave, 42), audio);
    EXPECT_EQ(times.size(), 8 * (audio / kBlockBytes));
    std::vector<double> levels;
    // A partial block at the end is left out of the levels.
    for (std::size_t at = 46; at + kBlockBytes <= wave.size(); at += kBlockBytes) {
      levels.push_back(Rms(wave.data() + at, kBlockBytes));
    }
    return levels;
  }

  // Writes a two-second stereo 1000 Hz sine at half volume with sox, then plays it on testsink in
  // the background; if sox fails the player is never started.
  bool PlayTone(CChildProcess& player) {
    const auto tone = m_server.Folder() / "tone.wav";
    return RunProgram({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", tone.string(), "synth",
                       "2", "sine", "1000", "vol", "0.5"}) == 0 &&
           player.Start({"paplay", "--device=testsink", tone.string()});
  }

  CPulseServer m_server;
  CPulseSoundDevices m_devices;
  CFakeClock m_clock{kT};
  CFakeWindow m_window;
  CFakeSettings m_settings;
  CFakeShell m_shell;
  std::unique_ptr<CHarkdeckDlg> m_dlg;
  int m_ticks = 0;
};

// The level band counted as the test tone.
bool IsTone(double rms) { return rms > 40 && rms < 50; }

TEST_F(RecorderCaptureTest, RecordsSilenceAndAToneIntoMatchingFiles) {
  if (!ProgramOnPath("sox") || !ProgramOnPath("paplay")) GTEST_SKIP() << "sox or paplay missing";
  StartRecording();
  // About one second of silence first, five blocks of 0.2 s.
  TickFor(1000ms);
  CChildProcess player;
  ASSERT_TRUE(PlayTone(player));
  TickFor(3000ms);
  EXPECT_EQ(player.Wait(), 0);
  const std::vector<double> levels = StopAndReadBlocks();

  int toneBlocks = 0;
  int silentBlocks = 0;
  for (const double level : levels) {
    toneBlocks += IsTone(level) ? 1 : 0;
    silentBlocks += level == 0.0 ? 1 : 0;
  }
  // The two-second tone spans about ten blocks; the range from 8 to 10 allows for blocks split
  // between silence and tone.
  EXPECT_GE(toneBlocks, 8);
  EXPECT_LE(toneBlocks, 10);
  // Silence must come out exactly zero, not merely quiet; the first second alone gives about five
  // such blocks.
  EXPECT_GE(silentBlocks, 4);
  EXPECT_GE(levels.size(), 17u) << "about four seconds in blocks of 0.2 s";
  // No message box means the recording ran without a reported error.
  EXPECT_TRUE(m_window.boxes.empty());
}

TEST_F(RecorderCaptureTest, VoxKeepsTheToneAndLeavesTheSilenceOut) {
  if (!ProgramOnPath("sox") || !ProgramOnPath("paplay")) GTEST_SKIP() << "sox or paplay missing";
  // Vox is on with the slider at 50; with only silence coming in, the recorder pauses itself
  // within the first second.
  m_window.slider = 50;
  m_dlg->m_voxOn = 1;
  StartRecording();
  TickFor(1000ms);
  EXPECT_EQ(m_window.Text(1040), "Recording paused by Vox level");
  CChildProcess player;
  ASSERT_TRUE(PlayTone(player));
  TickFor(3500ms);
  EXPECT_EQ(player.Wait(), 0);
  const std::vector<double> levels = StopAndReadBlocks();

  // The tone, then the four blocks of the hang; the silence before is gone.
  ASSERT_GE(levels.size(), 12u);
  EXPECT_LE(levels.size(), 17u);
  // The first block kept already holds sound, so the silence before the tone was not written.
  EXPECT_GT(levels.front(), 10.0);
  int toneBlocks = 0;
  for (const double level : levels) toneBlocks += IsTone(level) ? 1 : 0;
  EXPECT_GE(toneBlocks, 8);
  // The last four blocks are the hang after the tone stopped, all below the quiet threshold of 10.
  for (std::size_t i = levels.size() - 4; i < levels.size(); ++i) EXPECT_LT(levels[i], 10.0);
}

TEST_F(RecorderCaptureTest, ServerThatDiesEndsTheRecordingWithItsFilesFinal) {
  StartRecording();
  TickFor(1000ms);
  // Seven seconds of ticks after the kill give the recorder time to notice that the stream
  // stopped.
  m_server.Kill();
  TickFor(7000ms);
  EXPECT_EQ(m_dlg->m_recording, 0);
  ASSERT_EQ(m_window.boxes.size(), 1u);
  EXPECT_EQ(m_window.boxes[0].text, "Recording ended: the sound device stopped delivering sound");
  EXPECT_EQ(m_window.title, "Harkdeck - recording ended");
  // The blocks captured before the kill must still sit in files whose header and time records
  // agree.
  EXPECT_GE(ReadBlocks().size(), 3u);
}

// Sources and sinks are numbered apart: with a source of its own, the server
// has two inputs (the source, the sink's monitor) and one output.
TEST_F(RecorderCaptureTest, InputNumberWithoutAnOutputPlaysBackOnTheDefaultSink) {
  // Adds a second input, so input number 1 has no output of the same number.
  ASSERT_TRUE(m_server.Pactl({"load-module", "module-null-source", "source_name=scanner"}));
  // Selects input number 1, which has no matching output.
  m_dlg->m_soundCard = 1;
  StartRecording();
  TickFor(2000ms);
  ASSERT_GE(StopAndReadBlocks().size(), 5u);

  // The file dialog opened by OnPlay is answered with the new recording.
  m_window.fileAnswers.push_back(Recording("wav").string());
  m_dlg->OnPlay();
  ASSERT_EQ(m_dlg->m_playing, 1);
  // Still playing 0.6 s in, so playback did not fail at once for want of a matching output.
  TickFor(600ms);
  EXPECT_EQ(m_dlg->m_playing, 1);
  TickFor(3000ms);
  // The recording is about two seconds long, so three more seconds is enough to reach its end.
  EXPECT_EQ(m_dlg->m_playing, 0) << "played to the end";
  EXPECT_TRUE(m_window.boxes.empty()) << m_window.boxes.front().text;
}

}  // namespace
}  // namespace harkdeck::test
