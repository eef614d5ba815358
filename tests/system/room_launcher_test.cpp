#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/tool_room_launcher.h"
#include "tests/support/raw_http.h"
#include "tests/unit/temp_folder.h"

namespace harkdeck {
namespace {

namespace fs = std::filesystem;
using test::RawHttp;

// One environment variable changed for the test's length.
class CEnvironmentSetting {
 public:
  CEnvironmentSetting(const char* name, const std::string& value) : m_name(name) {
    if (const char* before = std::getenv(name)) m_before = before;
    ::setenv(name, value.c_str(), 1);
  }
  ~CEnvironmentSetting() {
    if (m_before) {
      ::setenv(m_name, m_before->c_str(), 1);
    } else {
      ::unsetenv(m_name);
    }
  }
  CEnvironmentSetting(const CEnvironmentSetting&) = delete;
  CEnvironmentSetting& operator=(const CEnvironmentSetting&) = delete;

 private:
  const char* m_name;
  std::optional<std::string> m_before;
};

// The processes this thread has started and not yet reaped.
std::vector<pid_t> Children() {
  std::ifstream list("/proc/self/task/" + std::to_string(::gettid()) + "/children");
  std::vector<pid_t> children;
  for (pid_t pid = 0; list >> pid;) children.push_back(pid);
  return children;
}

// The port of a room's address, 0 when it is not one on loopback.
int PortOf(const std::string& url) {
  std::smatch found;
  const std::regex address(R"(http://127\.0\.0\.1:([0-9]+)/)");
  return std::regex_match(url, found, address) ? std::stoi(found[1].str()) : 0;
}

// The real harkdeck-tool of the build serving a profile's recordings folder,
// given with its final separator as the recorder gives it.
class RoomLauncherTest : public ::testing::Test {
 protected:
  RoomLauncherTest() { fs::create_directories(recordings); }

  std::string Folder() const { return recordings.string() + "/"; }

  CTempFolder home;
  fs::path recordings = home.Folder() / "Documents/Harkdeck/scanner2";
  const std::string toolFolder = fs::path(HARKDECK_TOOL_BINARY).parent_path().string();
  // The room's summaries are kept out of the real home.
  CEnvironmentSetting cache{"XDG_CACHE_HOME", home.Path("cache")};
};

TEST_F(RoomLauncherTest, TheRoomServesTheFolderUntilTheLauncherEnds) {
  pid_t child = 0;
  int port = 0;
  {
    CToolRoomLauncher launcher(toolFolder);
    EXPECT_FALSE(launcher.RunningUrl());
    std::string failure;
    const auto url = launcher.Start(Folder(), failure);
    ASSERT_TRUE(url) << failure;
    port = PortOf(*url);
    ASSERT_NE(port, 0) << *url;
    EXPECT_EQ(launcher.RunningUrl(), url);
    const auto answer = RawHttp(port, "GET", "/api/channels");
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.body.find("\"scanner2\""), std::string::npos) << answer.body;
    ASSERT_EQ(Children().size(), 1u);
    child = Children()[0];
  }
  EXPECT_TRUE(Children().empty()) << "the room was not ended and reaped";
  EXPECT_FALSE(fs::exists("/proc/" + std::to_string(child)));
  EXPECT_EQ(RawHttp(port, "GET", "/api/channels").status, 0) << "still answering";
}

TEST_F(RoomLauncherTest, TheRoomEndsWhenTheProgramDiesWithoutEndingIt) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t program = ::fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    // A crash: the launcher is never destroyed.
    auto* launcher = new CToolRoomLauncher(toolFolder);
    std::string failure;
    const auto url = launcher->Start(Folder(), failure);
    const int port = url ? PortOf(*url) : 0;
    [[maybe_unused]] const auto written = ::write(fds[1], &port, sizeof port);
    ::_exit(0);
  }
  ::close(fds[1]);
  int port = 0;
  ASSERT_EQ(::read(fds[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
  ::close(fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(program, &status, 0), program);
  ASSERT_NE(port, 0) << "the room did not start";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (RawHttp(port, "GET", "/api/channels").status != 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(RawHttp(port, "GET", "/api/channels").status, 0) << "the room outlived the program";
}

TEST_F(RoomLauncherTest, ARoomThatHasEndedIsNoLongerRunningAndStartsAgain) {
  CToolRoomLauncher launcher(toolFolder);
  std::string failure;
  ASSERT_TRUE(launcher.Start(Folder(), failure)) << failure;
  ASSERT_EQ(Children().size(), 1u);
  ::kill(Children()[0], SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (launcher.RunningUrl() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(launcher.RunningUrl());
  EXPECT_TRUE(Children().empty()) << "the ended room was not reaped";
  const auto url = launcher.Start(Folder(), failure);
  ASSERT_TRUE(url) << failure;
  EXPECT_EQ(RawHttp(PortOf(*url), "GET", "/api/channels").status, 200);
}

TEST_F(RoomLauncherTest, TheToolIsFoundOnPathWhenItIsNotBesideTheProgram) {
  const CEnvironmentSetting path("PATH", "/nonexistent:" + toolFolder);
  CToolRoomLauncher launcher(home.Path("bin"));
  std::string failure;
  const auto url = launcher.Start(Folder(), failure);
  ASSERT_TRUE(url) << failure;
  EXPECT_EQ(RawHttp(PortOf(*url), "GET", "/api/channels").status, 200);
}

TEST_F(RoomLauncherTest, AMissingToolIsReportedWithWhatToDo) {
  const CEnvironmentSetting path("PATH", home.Path("bin"));
  CToolRoomLauncher launcher(home.Path("bin"));
  std::string failure;
  EXPECT_FALSE(launcher.Start(Folder(), failure));
  EXPECT_EQ(failure,
            "harkdeck-tool was not found next to harkdeck or on PATH. Install harkdeck-tool or "
            "run harkdeck-tool serve yourself.");
  EXPECT_FALSE(launcher.RunningUrl());
}

struct CBrokenToolCase {
  const char* name;
  const char* script;  // the body of a shell script standing in for the tool
  const char* failure;
};

class BrokenToolTest : public ::testing::TestWithParam<CBrokenToolCase> {};

TEST_P(BrokenToolTest, ARoomThatDoesNotOpenIsReportedAndLeavesNoProcess) {
  const CTempFolder bin;
  const std::string tool = bin.Path("harkdeck-tool");
  std::ofstream(tool) << "#!/bin/sh\n" << GetParam().script << "\n";
  fs::permissions(tool, fs::perms::owner_all);
  CToolRoomLauncher launcher(bin.Folder().string(), std::chrono::milliseconds(1000));
  std::string failure;
  const auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(launcher.Start("/srv/rec/", failure));
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(6));
  EXPECT_EQ(failure, std::string(GetParam().failure) +
                         " Run \"harkdeck-tool serve '/srv/rec/'\" in a terminal to see why.");
  EXPECT_TRUE(Children().empty()) << "the tool was left running or unreaped";
  EXPECT_FALSE(launcher.RunningUrl());
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenToolTest,
    ::testing::Values(
        CBrokenToolCase{"EndsAtOnce", "echo 'harkdeck-tool: no such folder' >&2; exit 1",
                        "harkdeck-tool serve ended without opening it."},
        CBrokenToolCase{"SaysNothing", "exec sleep 30",
                        "harkdeck-tool serve did not open it within 1 second."},
        CBrokenToolCase{"IgnoresTheStopSignal", "trap '' TERM; exec sleep 30",
                        "harkdeck-tool serve did not open it within 1 second."},
        CBrokenToolCase{"SaysSomethingElse", "echo 'Serving on port 80'; exec sleep 30",
                        "harkdeck-tool serve answered \"Serving on port 80\" instead of the "
                        "room's address."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace harkdeck
