#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pcm_wave.h"
#include "tests/support/program_run.h"
#include "tests/support/recording_on_disk.h"
#include "tests/unit/temp_folder.h"

namespace harkdeck::test {
namespace {

namespace fs = std::filesystem;

constexpr int kToneRate = 22050;

// Bursts of tone (1 s) with pauses (2 s) between them, as a scanner gives
// transmissions with quiet between, in 16-bit PCM at a rate not the
// recorder's own, so the file is converted on the way in.
void WriteBursts(const fs::path& path, int bursts) {
  std::vector<std::int16_t> samples;
  for (int b = 0; b < bursts; ++b) {
    for (int i = 0; i < kToneRate; ++i) {
      samples.push_back(
          static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 800.0 * i / kToneRate)));
    }
    samples.insert(samples.end(), 2 * kToneRate, 0);
  }
  std::vector<std::uint8_t> bytes;
  for (const std::int16_t sample : samples) {
    bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
  }
  WritePcmWave(path, bytes, kToneRate, 16);
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ConsoleRecordingTest : public ::testing::Test {
 protected:
  ConsoleRecordingTest() {
    fs::create_directories(home / ".config/Ollirum/Harkdeck");
    // Vox level 50: blocks louder than an rms of about 10 open the gate.
    std::ofstream(home / ".config/Ollirum/Harkdeck/1.5.conf")
        << "[HKEY_CURRENT_USER\\SOFTWARE\\Ollirum\\Harkdeck\\1.5]\nsoundcard=-1\nlevelslider=50\n";
    WriteBursts(home / "bursts.wav", 6);
  }

  // A script that records from `startIn` to `endIn` seconds from now.
  fs::path WriteScript(bool vox, int startIn, int endIn) {
    const std::time_t now = std::time(nullptr);
    fs::path path = home / "record.txt";
    std::ofstream(path) << "; one recording\n"
                        << "begin: " << UtcScriptTime(now + startIn) << "\n"
                        << "end: " << UtcScriptTime(now + endIn) << "\n"
                        << (vox ? "voxon:\n" : "voxoff:\n") << "arm:\n";
    return path;
  }

  std::unique_ptr<CProgramRun> Start(const fs::path& script) {
    return std::make_unique<CProgramRun>(
        home,
        std::vector<std::string>{"--console", "--input-wav", (home / "bursts.wav").string(),
                                 "/script", script.string()},
        std::map<std::string, std::string>{{"TZ", "UTC"}});
  }

  static void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }

  CRecordingOnDisk TheRecording() {
    const auto waves = WaveFilesIn(home / "Documents/Harkdeck");
    EXPECT_EQ(waves.size(), 1u);
    if (waves.empty()) return {};
    return ReadRecording(waves.front());
  }

  CTempFolder folder;
  const fs::path home = folder.Folder();
};

TEST_F(ConsoleRecordingTest, ScriptedRecordingWithVoxOffKeepsTheWholeSpan) {
  const std::time_t begin = std::time(nullptr) + 2;
  auto run = Start(WriteScript(false, 2, 8));
  Sleep(9.5);
  run->Signal(SIGTERM);
  ASSERT_EQ(run->WaitForExit(10), 0) << run->Errors();

  const CRecordingOnDisk recording = TheRecording();
  ExpectFinalAndConsistent(recording);
  ASSERT_FALSE(recording.times.empty());
  // Starts at the first tick past the begin time and ends at the first past
  // the end time: about six seconds, five blocks a second.
  EXPECT_GE(recording.times.front(), begin);
  EXPECT_LE(recording.times.back(), begin + 8);
  EXPECT_NEAR(static_cast<double>(recording.Blocks()), 30.0, 6.0);
  std::size_t quiet = 0;
  for (std::size_t b = 0; b < recording.Blocks(); ++b) quiet += recording.BlockRms(b) < 1 ? 1 : 0;
  EXPECT_GT(quiet, 10u) << "the pauses are kept";
}

TEST_F(ConsoleRecordingTest, ScriptedRecordingWithVoxOnLeavesThePausesOut) {
  auto run = Start(WriteScript(true, 2, 10));
  Sleep(11.5);
  run->Signal(SIGTERM);
  ASSERT_EQ(run->WaitForExit(10), 0) << run->Errors();

  const CRecordingOnDisk recording = TheRecording();
  ExpectFinalAndConsistent(recording);
  const CLoudness loudness = LoudnessOf(recording, 15);
  // Two or three bursts of five loud blocks in eight seconds; each pause
  // keeps only the four blocks of the hang (one more where a block holds the
  // end of a burst).
  EXPECT_GE(loudness.loudBlocks, 8u);
  EXPECT_LE(loudness.longestQuietRun, 5u);
  EXPECT_LT(recording.Blocks(), 30u);
  EXPECT_NE(run->Output().find("Recording paused by Vox level"), std::string::npos);
}

TEST_F(ConsoleRecordingTest, TerminationSignalInTheMiddleLeavesFinalFiles) {
  auto run = Start(WriteScript(false, 2, 60));
  Sleep(5.5);
  run->Signal(SIGTERM);
  ASSERT_EQ(run->WaitForExit(10), 0) << run->Errors();

  const CRecordingOnDisk recording = TheRecording();
  ExpectFinalAndConsistent(recording);
  EXPECT_GE(recording.Blocks(), 5u);
}

// One instance per scanner: each profile records into its own folder and keeps
// its own settings, and the default settings file is left as it was. Each runs
// its own script (a script is locked while it runs) and logs into a folder of
// its own, with the one home given through the environment.
TEST_F(ConsoleRecordingTest, TwoProfilesRecordAtOnceWithoutSharingAFile) {
  const fs::path settings = home / ".config/Ollirum/Harkdeck";
  const std::string defaultSettings = ReadText(settings / "1.5.conf");
  const std::vector<std::string> profiles = {"north", "south"};
  std::vector<std::unique_ptr<CProgramRun>> runs;
  for (const std::string& profile : profiles) {
    const fs::path script = home / (profile + ".txt");
    fs::rename(WriteScript(false, 2, 6), script);
    fs::create_directories(home / profile);
    runs.push_back(std::make_unique<CProgramRun>(
        home / profile,
        std::vector<std::string>{"--console", "--profile", profile, "--input-wav",
                                 (home / "bursts.wav").string(), "/script", script.string()},
        std::map<std::string, std::string>{{"TZ", "UTC"},
                                           {"HOME", home.string()},
                                           {"XDG_CONFIG_HOME", (home / ".config").string()}}));
  }
  Sleep(7.5);
  for (const auto& run : runs) run->Signal(SIGTERM);
  for (const auto& run : runs) ASSERT_EQ(run->WaitForExit(10), 0) << run->Errors();

  EXPECT_TRUE(WaveFilesIn(home / "Documents/Harkdeck").empty());
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    const std::string& profile = profiles[i];
    const auto waves = WaveFilesIn(home / "Documents/Harkdeck" / profile);
    ASSERT_EQ(waves.size(), 1u) << profile << "\n" << runs[i]->Output() << runs[i]->Errors();
    const CRecordingOnDisk recording = ReadRecording(waves.front());
    ExpectFinalAndConsistent(recording);
    EXPECT_NEAR(static_cast<double>(recording.Blocks()), 20.0, 6.0) << profile;
    EXPECT_TRUE(fs::is_regular_file(settings / ("1.5-" + profile + ".conf"))) << profile;
    EXPECT_NE(runs[i]->Output().find(" [" + profile + "] "), std::string::npos) << profile;
  }
  EXPECT_EQ(ReadText(settings / "1.5.conf"), defaultSettings);
}

struct CRefusedProfileCase {
  const char* name;
  const char* reason;
};

class RefusedProfileTest : public ::testing::TestWithParam<CRefusedProfileCase> {
 protected:
  CTempFolder folder;
};

TEST_P(RefusedProfileTest, EndsAtStartAsAWrongCommandLine) {
  CProgramRun run(folder.Folder(), {"--console", "--profile", GetParam().name});
  EXPECT_EQ(run.WaitForExit(10), 2);
  EXPECT_NE(run.Errors().find(GetParam().reason), std::string::npos) << run.Errors();
  EXPECT_FALSE(fs::exists(folder.Folder() / "Documents"));
  EXPECT_FALSE(fs::exists(folder.Folder() / ".config"));
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedProfileTest,
                         ::testing::Values(CRefusedProfileCase{"..", "cannot be . or .."},
                                           CRefusedProfileCase{"a/b", "cannot contain /"},
                                           CRefusedProfileCase{"-x", "cannot start with -"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace harkdeck::test
