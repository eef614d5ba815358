#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/recording_on_disk.h"
#include "tests/unit/temp_folder.h"
#include "tests/unit/tool_recording_builder.h"

namespace harkdeck::test {
namespace {

namespace fs = std::filesystem;

class UnattendedStartTest : public ::testing::Test {
 protected:
  CTempFolder folder;
  const fs::path home = folder.Folder();
};

// Some service managers and scripts start a program with standard output and
// error closed: the recording the tool opens must not take their place and
// receive its messages.
TEST_F(UnattendedStartTest, ToolRepairWithOutputAndErrorsClosedLeavesTheAudioAlone) {
  const fs::path wave = home / "0101080000.wav";
  BuildRecording(wave.string(), (home / "0101080000.tim").string(), Stamps(1'893'484'800, 10),
                 {.killed = true, .partialBytes = 700});
  const std::string before = folder.ReadBytes("0101080000.wav");

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(1);
    close(2);
    execl(HARKDECK_TOOL_BINARY, HARKDECK_TOOL_BINARY, "repair", wave.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  const std::string after = folder.ReadBytes("0101080000.wav");
  const std::size_t audio = 10 * kBlockBytes;
  ASSERT_EQ(after.size(), kWaveHeaderBytes + audio) << "the partial block is cut, nothing added";
  EXPECT_TRUE(after.compare(kWaveHeaderBytes, audio, before, kWaveHeaderBytes, audio) == 0)
      << "audio at offset 46 changed";
  const CRecordingOnDisk repaired = ReadRecording(wave);
  EXPECT_TRUE(repaired.headerPasses);
  EXPECT_EQ(repaired.dataSize, audio);
}

// A script that names a fifo must neither hang the program at start-up nor
// keep a termination signal from ending it.
TEST_F(UnattendedStartTest, ScriptNamingAFifoIsRefusedAndTheProgramStillEnds) {
  const fs::path fifo = home / "script.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  CProgramRun run(home, {"--console", "/script", fifo.string()}, {{"TZ", "UTC"}});
  const std::string said =
      "The script " + fifo.string() + " could not be opened (Not a regular file), so none runs.";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (run.Output().find(said) == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  run.Signal(SIGTERM);
  EXPECT_EQ(run.WaitForExit(10), 0) << run.Errors();
  EXPECT_NE(run.Output().find(said), std::string::npos) << run.Output();
}

}  // namespace
}  // namespace harkdeck::test
