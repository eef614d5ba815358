/*
 * Checks that pressing h in the terminal UI opens the help page from the build tree. A script
 * named xdg-open, put first on PATH, records the path it was given in a file named opened. The
 * test waits for the idle screen, types h, waits for that file, quits with q, and compares the
 * opened page with HARKDECK_HELP_SOURCE.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pcm_wave.h"
#include "tests/support/program_run.h"
#include "tests/unit/temp_folder.h"

namespace harkdeck::test {
namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program opens the help page through xdg-open; a stand-in earlier on the
// path notes which file it was given.
TEST(HelpPageTest, HelpKeyOpensTheCurrentPageFromTheBuildTree) {
  const CTempFolder folder;
  const fs::path& home = folder.Folder();
  fs::create_directories(home / "bin");
  fs::create_directories(home / ".config/Ollirum/Harkdeck");
  std::ofstream(home / ".config/Ollirum/Harkdeck/1.5.conf")
      << "[HKEY_CURRENT_USER\\SOFTWARE\\Ollirum\\Harkdeck\\1.5]\nsoundcard=-1\n";
  // One second of 8-bit silence (11025 bytes of 128) at 11025 Hz, so the program has input.
  WritePcmWave(home / "input.wav", std::vector<std::uint8_t>(11025, 128), 11025, 8);
  const fs::path opener = home / "bin/xdg-open";
  // Writing to a temporary name and then renaming means opened only ever appears whole, so the
  // loop below never reads a half-written path.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > \"$HOME/opened.tmp\"\n"
                        << "mv \"$HOME/opened.tmp\" \"$HOME/opened\"\n";
  // Without execute permission the program could not run the script.
  fs::permissions(opener, fs::perms::owner_all);

  CProgramRun run(home, {"--console", "--input-wav", (home / "input.wav").string()},
                  {{"TZ", "UTC"}, {"PATH", (home / "bin").string() + ":" + std::getenv("PATH")}},
                  CProgramRun::CTerminal::kPseudo);
  // Keys are typed only once the screen shows the idle state.
  ASSERT_TRUE(run.WaitForScreen("State idle", 10)) << run.Screen();
  run.Type("h");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls every 20 ms for up to 10 s; on timeout the test goes on and the assertion below reports
  // it.
  while (!fs::exists(home / "opened") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  run.Type("q");
  EXPECT_EQ(run.WaitForExit(10), 0) << run.Errors();

  // The file holds the path the program passed, not the page itself.
  const fs::path page = ReadWhole(home / "opened");
  ASSERT_FALSE(page.empty()) << "the help key opened nothing";
  EXPECT_EQ(ReadWhole(page), ReadWhole(HARKDECK_HELP_SOURCE)) << page;
}

}  // namespace
}  // namespace harkdeck::test
