#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/room_launcher.h"

namespace harkdeck {

// Runs "harkdeck-tool serve" on a free loopback port as a child of the
// program. The tool is looked for in programFolder, then on PATH. The child
// is stopped when the launcher is destroyed, and by the system when the
// program dies without destroying it.
class CToolRoomLauncher final : public IRoomLauncher {
 public:
  static constexpr std::chrono::milliseconds kStartWait{5000};

  explicit CToolRoomLauncher(std::string programFolder,
                             std::chrono::milliseconds startWait = kStartWait);
  ~CToolRoomLauncher() override;
  CToolRoomLauncher(const CToolRoomLauncher&) = delete;
  CToolRoomLauncher& operator=(const CToolRoomLauncher&) = delete;

  std::optional<std::string> RunningUrl() override;
  std::optional<std::string> Start(const std::string& folder, std::string& failure) override;

 private:
  // Ends the child, if any, and forgets it.
  void Stop();
  // Forgets a child that has been reaped.
  void Forget();

  std::string m_programFolder;
  std::chrono::milliseconds m_startWait;
  pid_t m_child = 0;
  // The read end of the child's standard output, held open while it runs so
  // that a late line of its own does not end it with SIGPIPE.
  int m_output = -1;
  std::string m_url;
};

}  // namespace harkdeck
