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

// Polls a started room until it has opened or failed, for limit at most.
CRoomPoll Settle(CToolRoomLauncher& launcher,
                 std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  CRoomPoll now = launcher.Poll();
  while (now.state == CRoomState::kStarting && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    now = launcher.Poll();
  }
  return now;
}

// Starts a room on folder and waits for its address; empty when it did not
// open, with why in failure.
std::string Open(CToolRoomLauncher& launcher, const std::string& folder, std::string& failure) {
  if (!launcher.Start(folder, failure)) return {};
  const CRoomPoll now = Settle(launcher);
  failure = now.failure;
  return now.url;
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
    EXPECT_EQ(launcher.Poll().state, CRoomState::kNone);
    std::string failure;
    const std::string url = Open(launcher, Folder(), failure);
    port = PortOf(url);
    ASSERT_NE(port, 0) << url << failure;
    const CRoomPoll again = launcher.Poll();
    EXPECT_EQ(again.state, CRoomState::kOpen);
    EXPECT_EQ(again.url, url);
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
    const int port = PortOf(Open(*launcher, Folder(), failure));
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
  ASSERT_NE(Open(launcher, Folder(), failure), "") << failure;
  ASSERT_EQ(Children().size(), 1u);
  ::kill(Children()[0], SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (launcher.Poll().state == CRoomState::kOpen &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(launcher.Poll().state, CRoomState::kNone);
  EXPECT_TRUE(Children().empty()) << "the ended room was not reaped";
  const std::string url = Open(launcher, Folder(), failure);
  EXPECT_EQ(RawHttp(PortOf(url), "GET", "/api/channels").status, 200) << url << failure;
}

TEST_F(RoomLauncherTest, TheToolIsFoundOnPathWhenItIsNotBesideTheProgram) {
  const CEnvironmentSetting path("PATH", "/nonexistent:" + toolFolder);
  CToolRoomLauncher launcher(home.Path("bin"));
  std::string failure;
  const std::string url = Open(launcher, Folder(), failure);
  EXPECT_EQ(RawHttp(PortOf(url), "GET", "/api/channels").status, 200) << url << failure;
}

TEST_F(RoomLauncherTest, AMissingToolIsReportedWithWhatToDo) {
  const CEnvironmentSetting path("PATH", home.Path("bin"));
  CToolRoomLauncher launcher(home.Path("bin"));
  std::string failure;
  EXPECT_FALSE(launcher.Start(Folder(), failure));
  EXPECT_EQ(failure,
            "harkdeck-tool was not found next to harkdeck or on PATH. Install harkdeck-tool or "
            "run harkdeck-tool serve yourself.");
  EXPECT_EQ(launcher.Poll().state, CRoomState::kNone);
}

// A shell script in a fresh folder standing in for the tool.
class CStandInTool {
 public:
  explicit CStandInTool(const std::string& script) {
    const std::string tool = m_bin.Path("harkdeck-tool");
    std::ofstream(tool) << "#!/bin/sh\n" << script << "\n";
    fs::permissions(tool, fs::perms::owner_all);
  }
  std::string Folder() const { return m_bin.Folder().string(); }

 private:
  CTempFolder m_bin;
};

struct CBrokenToolCase {
  const char* name;
  const char* script;  // the body of a shell script standing in for the tool
  const char* failure;
  std::chrono::milliseconds earliest;  // how soon the failure may be known
};

class BrokenToolTest : public ::testing::TestWithParam<CBrokenToolCase> {};

TEST_P(BrokenToolTest, ARoomThatDoesNotOpenIsReportedAndLeavesNoProcess) {
  const CStandInTool tool(GetParam().script);
  CToolRoomLauncher launcher(tool.Folder());
  std::string failure;
  const auto before = std::chrono::steady_clock::now();
  ASSERT_TRUE(launcher.Start("/srv/rec/", failure)) << failure;
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
  const CRoomPoll settled = Settle(launcher);
  const auto took = std::chrono::steady_clock::now() - before;
  EXPECT_EQ(settled.state, CRoomState::kFailed);
  EXPECT_EQ(settled.failure,
            std::string(GetParam().failure) +
                " Run \"harkdeck-tool serve '/srv/rec/'\" in a terminal to see why.");
  EXPECT_GE(took, GetParam().earliest);
  EXPECT_LT(took, GetParam().earliest + std::chrono::seconds(3));
  EXPECT_TRUE(Children().empty()) << "the tool was left running or unreaped";
  EXPECT_EQ(launcher.Poll().failure, settled.failure) << "the failure is kept until a new start";
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenToolTest,
    ::testing::Values(
        CBrokenToolCase{"EndsAtOnce", "echo 'harkdeck-tool: no such folder' >&2; exit 1",
                        "harkdeck-tool serve ended without opening it.",
                        std::chrono::milliseconds(0)},
        CBrokenToolCase{"SaysNothing", "exec sleep 30",
                        "harkdeck-tool serve did not open it within 5 seconds.",
                        CToolRoomLauncher::kStartWait},
        CBrokenToolCase{"IgnoresTheStopSignal", "trap '' TERM; exec sleep 30",
                        "harkdeck-tool serve did not open it within 5 seconds.",
                        CToolRoomLauncher::kStartWait},
        CBrokenToolCase{"SaysSomethingElse", "echo 'Serving on port 80'; exec sleep 30",
                        "harkdeck-tool serve answered \"Serving on port 80\" instead of the "
                        "room's address.",
                        std::chrono::milliseconds(0)},
        CBrokenToolCase{"SaysSomethingElseInPieces",
                        "printf 'Serving on'; sleep 1; echo ' port 80'; exec sleep 30",
                        "harkdeck-tool serve answered \"Serving on port 80\" instead of the "
                        "room's address.",
                        std::chrono::milliseconds(1000)}),
    [](const auto& info) { return std::string(info.param.name); });

// A slow tool costs the caller nothing: Start returns at once, and the
// address, written in two pieces, is heard by a later poll.
TEST(SlowToolTest, StartDoesNotWaitForTheAddress) {
  const CStandInTool tool(
      "sleep 3; printf 'Listening room: http://127.0.0.1:'; sleep 0.3; echo '40777/'; exec sleep "
      "30");
  CToolRoomLauncher launcher(tool.Folder());
  std::string failure;
  const auto before = std::chrono::steady_clock::now();
  ASSERT_TRUE(launcher.Start("/srv/rec/", failure)) << failure;
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
  const auto polled = std::chrono::steady_clock::now();
  EXPECT_EQ(launcher.Poll().state, CRoomState::kStarting);
  EXPECT_LT(std::chrono::steady_clock::now() - polled, std::chrono::milliseconds(100));
  const CRoomPoll settled = Settle(launcher);
  EXPECT_EQ(settled.state, CRoomState::kOpen) << settled.failure;
  EXPECT_EQ(settled.url, "http://127.0.0.1:40777/");
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
}

}  // namespace
}  // namespace harkdeck
