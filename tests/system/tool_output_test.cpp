#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace harkdeck {
namespace {

namespace fs = std::filesystem;

// The real harkdeck-tool with its standard output on a full device: it must
// say so on standard error and fail, not end quietly.
TEST(ToolOutputTest, AFullOutputDeviceIsToldOnStandardError) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const fs::path folder =
      fs::temp_directory_path() / ("harkdeck-tool-output-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string command = std::string("'") + HARKDECK_TOOL_BINARY + "' --help >/dev/full 2>'" +
                              (folder / "err.txt").string() + "'";
  const int status = std::system(command.c_str());
  std::string said;
  if (FILE* in = std::fopen((folder / "err.txt").c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, in) != nullptr) said += buffer;
    std::fclose(in);
  }
  fs::remove_all(folder);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(said.find("writing the output failed"), std::string::npos) << said;
}

}  // namespace
}  // namespace harkdeck
