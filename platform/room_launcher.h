#pragma once

#include <optional>
#include <string>

namespace harkdeck {

// Starts the listening room, the recordings' web page served by a program of
// its own, and keeps it running while the recorder runs.
class IRoomLauncher {
 public:
  virtual ~IRoomLauncher() = default;
  // The page's address while the room started last is still running.
  virtual std::optional<std::string> RunningUrl() = 0;
  // Starts a room for folder and returns its page's address; nothing when it
  // could not be started, with what happened and what to do in failure.
  virtual std::optional<std::string> Start(const std::string& folder, std::string& failure) = 0;
};

}  // namespace harkdeck
