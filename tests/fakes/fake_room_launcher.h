#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/room_launcher.h"

namespace harkdeck::test {

// A room that starts at once at url, or fails with startFailure when it is
// set; clearing running stands for a room that has ended on its own.
class CFakeRoomLauncher final : public IRoomLauncher {
 public:
  std::optional<std::string> RunningUrl() override { return running; }
  std::optional<std::string> Start(const std::string& folder, std::string& failure) override {
    startedFolders.push_back(folder);
    if (!startFailure.empty()) {
      failure = startFailure;
      return std::nullopt;
    }
    running = url;
    return running;
  }

  std::string url = "http://127.0.0.1:40123/";
  std::string startFailure;
  std::optional<std::string> running;
  std::vector<std::string> startedFolders;
};

}  // namespace harkdeck::test
