#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

#include "platform/room_launcher.h"

namespace harkdeck {

// Runs "harkdeck-tool serve" on a free loopback port as a child of the
// program. The tool is looked for in programFolder, then on PATH. The child
// is stopped when the launcher is destroyed, and by the system when the
// program dies without destroying it.
class CToolRoomLauncher final : public IRoomLauncher {
 public:
  // How long a started room has to tell its address.
  static constexpr std::chrono::milliseconds kStartWait{5000};

  explicit CToolRoomLauncher(std::string programFolder);
  ~CToolRoomLauncher() override;
  CToolRoomLauncher(const CToolRoomLauncher&) = delete;
  CToolRoomLauncher& operator=(const CToolRoomLauncher&) = delete;

  bool Start(const std::string& folder, std::string& failure) override;
  CRoomPoll Poll() override;

 private:
  // Ends the child, if any, and forgets it.
  void Stop();
  // Forgets a child that has been reaped.
  void Forget();
  // Appends what the child has written so far to m_firstLine; false once its
  // output has ended.
  bool ReadWaitingOutput();
  // Ends a child that did not open the room and keeps why, with what to do.
  CRoomPoll Fail(const std::string& what);

  std::string m_programFolder;
  pid_t m_child = 0;
  // The read end of the child's standard output, held open while it runs so
  // that a late line of its own does not end it with SIGPIPE.
  int m_output = -1;
  std::string m_folder;
  std::chrono::steady_clock::time_point m_startedAt;
  // What the child has written before its first newline, kept between polls.
  std::string m_firstLine;
  std::string m_url;
  // Why the room started last did not open.
  std::string m_failure;
};

}  // namespace harkdeck
