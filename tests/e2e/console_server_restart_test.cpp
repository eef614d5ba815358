#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/e2e/pulse_server.h"
#include "tests/support/program_run.h"
#include "tests/support/recording_on_disk.h"

namespace harkdeck::test {
namespace {

namespace fs = std::filesystem;

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The sound server dies in the middle of a scripted window and comes back on
// the same socket a few seconds later, as a user's session restarts it: the
// program, run with no terminal, keeps what it recorded and records the rest
// of the window in a new recording.
TEST(ConsoleServerRestartTest, RecordsTheRestOfTheWindowOnceTheServerIsBack) {
  if (!CPulseServer::Installed()) GTEST_SKIP() << "pulseaudio, pactl or pacat is not installed";
  CPulseServer server;
  ASSERT_TRUE(server.Start()) << "the private sound server did not start";
  ASSERT_TRUE(server.KeepAwake());
  const fs::path home = server.Folder() / "home";
  fs::create_directories(home / ".config/Ollirum/Harkdeck");
  std::ofstream(home / ".config/Ollirum/Harkdeck/1.5.conf")
      << "[HKEY_CURRENT_USER\\SOFTWARE\\Ollirum\\Harkdeck\\1.5]\nsoundcard=-1\n";

  const std::time_t now = std::time(nullptr);
  const std::time_t begin = now + 2;
  const std::time_t end = now + 32;
  const fs::path script = home / "window.txt";
  std::ofstream(script) << "begin: " << UtcScriptTime(begin) << "\nend: " << UtcScriptTime(end)
                        << "\nvoxoff:\narm:\n";
  CProgramRun run(home, {"--console", "/script", script.string()}, {{"TZ", "UTC"}});

  Sleep(10);
  const std::time_t killed = std::time(nullptr);
  server.Kill();
  Sleep(3);
  const std::time_t restarted = std::time(nullptr);
  ASSERT_TRUE(server.Restart()) << "the sound server did not start again";

  while (std::time(nullptr) < end + 3) Sleep(0.5);
  EXPECT_EQ(run.WaitForExit(0.5), -1) << "the program ended: " << run.Errors();
  run.Signal(SIGTERM);
  EXPECT_EQ(run.WaitForExit(10), 0) << run.Errors();

  const auto waves = WaveFilesIn(home / "Documents/Harkdeck");
  ASSERT_EQ(waves.size(), 2u) << "one recording before the server died and one after";
  const CRecordingOnDisk before = ReadRecording(waves[0]);
  ExpectFinalAndConsistent(before);
  ASSERT_FALSE(before.times.empty());
  EXPECT_GE(before.times.front(), begin);
  EXPECT_LE(before.times.back(), killed + 1);
  EXPECT_GE(before.Blocks(), 20u) << "about 8 s were recorded before the server died";

  const CRecordingOnDisk after = ReadRecording(waves[1]);
  ExpectFinalAndConsistent(after);
  ASSERT_FALSE(after.times.empty());
  EXPECT_GE(after.times.front(), restarted);
  EXPECT_GE(after.times.back(), end - 2) << "the second recording runs to the window's end";
  EXPECT_LE(after.times.back(), end + 1);
  EXPECT_GE(after.Blocks(), 20u);
}

}  // namespace
}  // namespace harkdeck::test
