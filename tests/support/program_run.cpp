/*
 * Starts the program under test in a child process with its home, configuration and display
 * settings pointed into a test folder, and lets the test send signals, wait for its exit and read
 * what it printed. With a pseudo terminal, a reader thread copies everything the child writes into
 * a screen buffer under a mutex; Screen and WaitForScreen search that buffer, and Type sends keys
 * to the child. Without one, standard output goes to stdout.log, and standard error always goes to
 * stderr.log. The destructor kills and reaps a child still running and stops the reader before
 * closing the terminal.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace harkdeck::test {

namespace {

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Formats a time as UTC in the YYYY-MM-DD hh:mm:ss form; its 19 characters and terminator fit the
// 32-byte buffer.
std::string UtcScriptTime(std::time_t t) {
  std::tm fields{};
  gmtime_r(&t, &fields);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &fields);
  return text;
}

CProgramRun::CProgramRun(const std::filesystem::path& home,
                         const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment, CTerminal terminal,
                         const std::string& program)
    : m_home(home) {
  const std::string out = (home / "stdout.log").string();
  const std::string err = (home / "stderr.log").string();
  // A 30-row, 100-column terminal gives the child a fixed screen size.
  if (terminal == CTerminal::kPseudo) {
    winsize size{};
    size.ws_row = 30;
    size.ws_col = 100;
    m_pid = forkpty(&m_terminal, nullptr, nullptr, &size);
  } else {
    m_pid = fork();
  }
  // fork and forkpty both return the child's id in the parent and 0 in the child; only the parent
  // returns here, and the reader starts only when a terminal descriptor was set.
  if (m_pid != 0) {
    if (m_terminal >= 0) m_reader = std::thread([this] { ReadTerminal(); });
    return;
  }
  // Without a terminal, input reads as empty and output goes to stdout.log; with a pseudo terminal
  // both stay on it.
  if (terminal == CTerminal::kNone) {
    dup2(open("/dev/null", O_RDONLY), 0);
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
  }
  dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
  // Removing the display variables keeps the child from reaching a graphical display; HOME and
  // XDG_CONFIG_HOME keep its files and settings inside the test folder.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(name);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  setenv("TERM", "xterm", 1);
  // The caller's variables are set last, so they override those above.
  for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> argv;
  std::string binary = program.empty() ? HARKDECK_BINARY : program;
  argv.push_back(binary.data());
  // execv needs writable char pointers, so the arguments are copied and the copies stay alive
  // until the exec.
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  execv(binary.c_str(), argv.data());
  // Reached only when execv fails; _exit leaves without running destructors or exit handlers
  // copied from the parent, and 127 marks a program that could not be run.
  _exit(127);
}

CProgramRun::~CProgramRun() {
  // m_pid is -1 once WaitForExit has reaped the child, so an exited child is not killed again.
  if (m_pid > 0) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  if (m_terminal >= 0) {
    // The reader stops before its descriptor is closed, so it never reads a
    // descriptor number that has been given to another file.
    m_closing = true;
    m_reader.join();
    close(m_terminal);
  }
}

void CProgramRun::ReadTerminal() {
  char buffer[4096];
  while (!m_closing) {
    pollfd fd{m_terminal, POLLIN, 0};
    // The 100 ms timeout bounds how long the destructor waits for m_closing to be seen; a poll
    // error, or a read of zero or less, ends the reader.
    if (poll(&fd, 1, 100) < 0) return;
    if ((fd.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    const ssize_t got = read(m_terminal, buffer, sizeof buffer);
    if (got <= 0) return;
    // The mutex keeps Screen from copying the buffer while it grows.
    const std::lock_guard lock(m_mutex);
    m_screen.append(buffer, static_cast<std::size_t>(got));
  }
}

void CProgramRun::Signal(int signal) { kill(m_pid, signal); }

int CProgramRun::WaitForExit(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      // Gives the exit code, or 128 plus the signal for a killed child, so SIGTERM (15) gives 143;
      // a child still running at the deadline gives -1 and keeps m_pid.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

std::string CProgramRun::Output() const { return ReadWhole(m_home / "stdout.log"); }
std::string CProgramRun::Errors() const { return ReadWhole(m_home / "stderr.log"); }

void CProgramRun::Type(const std::string& keys) {
  for (const char key : keys) {
    // One key at a time, as a person types.
    [[maybe_unused]] const ssize_t wrote = write(m_terminal, &key, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string CProgramRun::Screen() {
  const std::lock_guard lock(m_mutex);
  // Returns a copy, so callers search it without holding the lock.
  return m_screen;
}

bool CProgramRun::WaitForScreen(const std::string& text, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    // Searches everything written so far, escape sequences included, so text broken up by cursor
    // codes will not match.
    if (Screen().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace harkdeck::test
