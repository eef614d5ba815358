#include "platform/posix/tool_room_launcher.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace harkdeck {

namespace {

constexpr const char* kToolName = "harkdeck-tool";
// The first line "harkdeck-tool serve" prints once it listens.
constexpr std::string_view kListeningLine = "Listening room: ";
// How long a stopped room has to end before it is killed.
constexpr std::chrono::milliseconds kStopWait{2000};

bool IsProgram(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// Beside the program first, so that a build tree or an unpacked install uses
// its own tool; then PATH, as a shell would search it.
std::optional<std::string> FindTool(const std::string& programFolder) {
  if (!programFolder.empty() && IsProgram(programFolder + "/" + kToolName)) {
    return programFolder + "/" + kToolName;
  }
  const char* path = std::getenv("PATH");
  std::string_view rest = path == nullptr ? std::string_view() : std::string_view(path);
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (folder.empty()) continue;
    std::string candidate = std::string(folder) + "/" + kToolName;
    if (IsProgram(candidate)) return candidate;
  }
  return std::nullopt;
}

std::string NoProcessFailure() {
  return std::string("the system would not start another program (") + std::strerror(errno) +
         "). Close some programs and try again.";
}

void WaitFor(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

CToolRoomLauncher::CToolRoomLauncher(std::string programFolder)
    : m_programFolder(std::move(programFolder)) {}

CToolRoomLauncher::~CToolRoomLauncher() { Stop(); }

bool CToolRoomLauncher::Start(const std::string& folder, std::string& failure) {
  Stop();
  m_failure.clear();
  const auto tool = FindTool(m_programFolder);
  if (!tool) {
    failure = std::string(kToolName) + " was not found next to harkdeck or on PATH. Install " +
              kToolName + " or run " + kToolName + " serve yourself.";
    return false;
  }
  // Everything the child uses is made before the fork: the program has other
  // threads, so only async-signal-safe calls may run between fork and exec.
  std::vector<std::string> arguments{*tool, "serve", "--listen", "127.0.0.1:0", "--", folder};
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    failure = NoProcessFailure();
    return false;
  }
  // Only our end: Poll reads what has come without waiting for more.
  ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    // The death signal follows the thread that forked: the window's thread,
    // which lives as long as the program.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    ::dup2(fds[1], STDOUT_FILENO);
    // Nothing of the program's (recordings, sound server, display) stays open
    // in the room; standard error stays shared for its messages.
    ::close_range(3, ~0U, 0);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (child < 0) {
    failure = NoProcessFailure();
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  ::close(fds[1]);
  m_child = child;
  m_output = fds[0];
  m_folder = folder;
  m_startedAt = std::chrono::steady_clock::now();
  return true;
}

CRoomPoll CToolRoomLauncher::Poll() {
  if (m_child == 0) {
    if (!m_failure.empty()) return {CRoomState::kFailed, {}, m_failure};
    return {};
  }
  if (!m_url.empty()) {
    int status = 0;
    if (::waitpid(m_child, &status, WNOHANG) != 0) {
      Forget();
      return {};
    }
    return {CRoomState::kOpen, m_url, {}};
  }
  const bool ended = !ReadWaitingOutput();
  const auto newline = m_firstLine.find('\n');
  if (newline != std::string::npos) {
    const std::string line = m_firstLine.substr(0, newline);
    if (line.rfind(kListeningLine, 0) == 0) {
      m_url = line.substr(kListeningLine.size());
      return {CRoomState::kOpen, m_url, {}};
    }
    return Fail(std::string(kToolName) + " serve answered \"" + line +
                "\" instead of the room's address.");
  }
  if (ended) return Fail(std::string(kToolName) + " serve ended without opening it.");
  if (std::chrono::steady_clock::now() - m_startedAt >= kStartWait) {
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(kStartWait).count();
    return Fail(std::string(kToolName) + " serve did not open it within " +
                std::to_string(seconds) + " seconds.");
  }
  return {CRoomState::kStarting, {}, {}};
}

bool CToolRoomLauncher::ReadWaitingOutput() {
  for (;;) {
    char buffer[256];
    const ssize_t got = ::read(m_output, buffer, sizeof buffer);
    if (got > 0) {
      m_firstLine.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

CRoomPoll CToolRoomLauncher::Fail(const std::string& what) {
  m_failure = what + " Run \"" + std::string(kToolName) + " serve '" + m_folder +
              "'\" in a terminal to see why.";
  Stop();
  return {CRoomState::kFailed, {}, m_failure};
}

void CToolRoomLauncher::Stop() {
  if (m_child == 0) return;
  ::kill(m_child, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + kStopWait;
  int status = 0;
  pid_t reaped = 0;
  while ((reaped = ::waitpid(m_child, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (reaped == 0) {
    ::kill(m_child, SIGKILL);
    WaitFor(m_child);
  }
  Forget();
}

void CToolRoomLauncher::Forget() {
  m_child = 0;
  if (m_output >= 0) ::close(m_output);
  m_output = -1;
  m_url.clear();
  m_firstLine.clear();
}

}  // namespace harkdeck
