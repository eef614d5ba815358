#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/recording_on_disk.h"
#include "tests/unit/temp_folder.h"

namespace harkdeck::test {
namespace {

namespace fs = std::filesystem;

constexpr int kPipeRate = 24000;

// What a radio program sends for a while: a tone, silence, or nothing at all
// (its squelch holding the output back).
struct CStretch {
  enum class CKind { kTone, kSilence, kPause };
  CKind kind;
  double seconds;
};

using CKind = CStretch::CKind;

// Writes 24000 Hz s16le mono into a named pipe at the pace a radio would,
// in 50 ms pieces, and closes it after the last stretch.
class CRadioPipe {
 public:
  CRadioPipe(const fs::path& path, std::vector<CStretch> stretches)
      : m_thread([path, stretches = std::move(stretches)] { Send(path, stretches); }) {}
  ~CRadioPipe() { m_thread.join(); }
  CRadioPipe(const CRadioPipe&) = delete;
  CRadioPipe& operator=(const CRadioPipe&) = delete;

 private:
  static void Send(const fs::path& path, const std::vector<CStretch>& stretches) {
    // A program that has ended makes a write fail with EPIPE; the signal that
    // comes with it is left pending on this thread instead of ending the test.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    // Without a reader yet, opening fails at once; wait for the program.
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 500; ++tries) {
      fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GE(fd, 0) << "the program did not open " << path;
    fcntl(fd, F_SETFL, 0);
    constexpr int kPieceFrames = kPipeRate / 20;
    auto next = std::chrono::steady_clock::now();
    long frame = 0;
    for (const CStretch& stretch : stretches) {
      for (int piece = 0; piece < static_cast<int>(stretch.seconds * 20); ++piece) {
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < kPieceFrames; ++i, ++frame) {
          const double wave = std::sin(2 * M_PI * 800.0 * static_cast<double>(frame) / kPipeRate);
          const auto sample =
              static_cast<std::int16_t>(stretch.kind == CKind::kTone ? 8000 * wave : 0);
          bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
          bytes.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
        }
        if (stretch.kind != CKind::kPause) {
          // The reader may be gone when the program has already ended.
          if (write(fd, bytes.data(), bytes.size()) < 0) break;
        }
        next += std::chrono::milliseconds(50);
        std::this_thread::sleep_until(next);
      }
    }
    close(fd);
  }

  std::thread m_thread;
};

class PipeRecordingTest : public ::testing::Test {
 protected:
  PipeRecordingTest() {
    fs::create_directories(home / ".config/Ollirum/Harkdeck");
    // Vox level 50: blocks louder than an rms of about 10 open the gate.
    std::ofstream(home / ".config/Ollirum/Harkdeck/1.5.conf")
        << "[HKEY_CURRENT_USER\\SOFTWARE\\Ollirum\\Harkdeck\\1.5]\nsoundcard=-1\nlevelslider=50\n";
    EXPECT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  }

  // Starts the program recording from the pipe, from `startIn` to `endIn`
  // seconds from now, and the radio writing into the pipe.
  void Start(bool vox, int startIn, int endIn, std::vector<CStretch> stretches) {
    const std::time_t now = std::time(nullptr);
    begin = now + startIn;
    const fs::path script = home / "record.txt";
    std::ofstream(script) << "begin: " << UtcScriptTime(now + startIn) << "\n"
                          << "end: " << UtcScriptTime(now + endIn) << "\n"
                          << (vox ? "voxon:\n" : "voxoff:\n") << "arm:\n";
    run = std::make_unique<CProgramRun>(
        home,
        std::vector<std::string>{"--console", "--input-pcm", pipe.string(), "--pcm-rate",
                                 std::to_string(kPipeRate), "/script", script.string()},
        std::map<std::string, std::string>{{"TZ", "UTC"}});
    radio = std::make_unique<CRadioPipe>(pipe, std::move(stretches));
  }

  void StopAfter(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    run->Signal(SIGTERM);
    ASSERT_EQ(run->WaitForExit(10), 0) << run->Errors();
    radio.reset();
  }

  CRecordingOnDisk TheRecording() {
    const auto waves = WaveFilesIn(home / "Documents/Harkdeck");
    EXPECT_EQ(waves.size(), 1u);
    if (waves.empty()) return {};
    return ReadRecording(waves.front());
  }

  CTempFolder folder;
  const fs::path home = folder.Folder();
  const fs::path pipe = home / "radio.pipe";
  std::time_t begin = 0;
  std::unique_ptr<CProgramRun> run;
  std::unique_ptr<CRadioPipe> radio;
};

// Bursts of one second with two of silence between them, for `seconds`.
std::vector<CStretch> Bursts(int seconds) {
  std::vector<CStretch> stretches;
  for (int at = 0; at < seconds; at += 3) {
    stretches.push_back({CKind::kTone, 1});
    stretches.push_back({CKind::kSilence, 2});
  }
  return stretches;
}

TEST_F(PipeRecordingTest, PipeAtRealTimeGivesFiveBlocksASecondWithVoxOff) {
  Start(false, 2, 8, Bursts(12));
  StopAfter(9.5);

  const CRecordingOnDisk recording = TheRecording();
  ExpectFinalAndConsistent(recording);
  ASSERT_FALSE(recording.times.empty());
  EXPECT_GE(recording.times.front(), begin);
  EXPECT_LE(recording.times.back(), begin + 8);
  EXPECT_NEAR(static_cast<double>(recording.Blocks()), 30.0, 6.0);
  std::size_t loud = 0;
  std::size_t quiet = 0;
  for (std::size_t b = 0; b < recording.Blocks(); ++b) {
    loud += recording.BlockRms(b) > 15 ? 1 : 0;
    quiet += recording.BlockRms(b) < 1 ? 1 : 0;
  }
  EXPECT_GE(loud, 8u) << "the bursts are loud";
  EXPECT_GT(quiet, 12u) << "the silences are quiet and kept";
}

TEST_F(PipeRecordingTest, PipeAtRealTimeWithVoxOnKeepsTheBurstsAndTheHang) {
  Start(true, 2, 10, Bursts(14));
  StopAfter(11.5);

  const CRecordingOnDisk recording = TheRecording();
  ExpectFinalAndConsistent(recording);
  const CLoudness loudness = LoudnessOf(recording, 15);
  EXPECT_GE(loudness.loudBlocks, 8u);
  EXPECT_LE(loudness.longestQuietRun, 5u) << "a silence keeps only the hang";
  EXPECT_LT(recording.Blocks(), 30u);
}

// Longer than the five seconds after which a silent card counts as lost.
TEST_F(PipeRecordingTest, PauseInThePipeIsAGapInTimeAndRecordingGoesOn) {
  Start(false, 1, 14,
        {{CKind::kTone, 3}, {CKind::kPause, 6.5}, {CKind::kTone, 3}, {CKind::kSilence, 3}});
  StopAfter(13);
  EXPECT_EQ(run->Errors().find("Recording ended"), std::string::npos) << run->Errors();

  const CRecordingOnDisk recording = TheRecording();
  ExpectFinalAndConsistent(recording);
  Time64 longestStep = 0;
  std::size_t afterPause = 0;
  for (std::size_t b = 1; b < recording.times.size(); ++b) {
    const Time64 step = recording.times[b] - recording.times[b - 1];
    if (step > longestStep) {
      longestStep = step;
      afterPause = recording.times.size() - b;
    }
  }
  EXPECT_GE(longestStep, 5) << "the pause shows as a gap in the time records";
  EXPECT_LE(longestStep, 8);
  EXPECT_GE(afterPause, 10u) << "the tone after the pause is recorded";
  // About 2 s before the pause and 3 s after it, never blocks for the pause.
  EXPECT_NEAR(static_cast<double>(recording.Blocks()), 25.0, 8.0);
}

TEST_F(PipeRecordingTest, PipeClosedMidRecordingEndsItWithFinalFiles) {
  Start(false, 1, 60, {{CKind::kTone, 4}});
  std::this_thread::sleep_for(std::chrono::seconds(6));
  EXPECT_NE(run->Errors().find("Recording ended: the sound input has ended"), std::string::npos)
      << run->Errors();
  StopAfter(0);

  const CRecordingOnDisk recording = TheRecording();
  ExpectFinalAndConsistent(recording);
  EXPECT_NEAR(static_cast<double>(recording.Blocks()), 15.0, 5.0);
  for (std::size_t b = 0; b + 1 < recording.Blocks(); ++b) {
    EXPECT_GT(recording.BlockRms(b), 15) << "block " << b;
  }
}

TEST_F(PipeRecordingTest, WriterBackOnTheFifoStartsANewRecording) {
  Start(false, 1, 22, {{CKind::kTone, 3}});
  radio.reset();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  radio = std::make_unique<CRadioPipe>(pipe, std::vector<CStretch>{{CKind::kTone, 9}});
  radio.reset();
  StopAfter(3);

  const auto waves = WaveFilesIn(home / "Documents/Harkdeck");
  ASSERT_EQ(waves.size(), 2u) << "a recording for each writer, none while the pipe was idle";
  for (const auto& wave : waves) {
    const CRecordingOnDisk recording = ReadRecording(wave);
    ExpectFinalAndConsistent(recording);
    EXPECT_GE(recording.Blocks(), 5u) << wave;
    for (std::size_t b = 0; b + 1 < recording.Blocks(); ++b) {
      EXPECT_GT(recording.BlockRms(b), 15) << wave << " block " << b;
    }
  }
  EXPECT_GE(ReadRecording(waves[1]).Blocks(), 15u) << "the second writer's tone is recorded";
  EXPECT_NE(run->Output().find("tried again every 5 seconds"), std::string::npos) << run->Output();
}

}  // namespace
}  // namespace harkdeck::test
