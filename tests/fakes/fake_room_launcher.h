#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/room_launcher.h"

namespace harkdeck::test {

// A room that says it is still starting for startingPolls polls, then opens
// at url, or fails with openFailure when that is set. A set spawnFailure
// fails Start itself; clearing running stands for a room that has ended on
// its own.
class CFakeRoomLauncher final : public IRoomLauncher {
 public:
  bool Start(const std::string& folder, std::string& failure) override {
    startedFolders.push_back(folder);
    running.reset();
    m_failed.reset();
    if (!spawnFailure.empty()) {
      failure = spawnFailure;
      return false;
    }
    m_pollsLeft = startingPolls;
    m_starting = true;
    return true;
  }
  CRoomPoll Poll() override {
    ++polls;
    if (m_starting && m_pollsLeft > 0) {
      --m_pollsLeft;
      return {CRoomState::kStarting, {}, {}};
    }
    if (m_starting) {
      m_starting = false;
      if (openFailure.empty()) {
        running = url;
      } else {
        m_failed = openFailure;
      }
    }
    if (running) return {CRoomState::kOpen, *running, {}};
    if (m_failed) return {CRoomState::kFailed, {}, *m_failed};
    return {};
  }

  std::string url = "http://127.0.0.1:40123/";
  std::string spawnFailure;
  std::string openFailure;
  int startingPolls = 0;
  std::optional<std::string> running;
  std::vector<std::string> startedFolders;
  int polls = 0;

 private:
  bool m_starting = false;
  int m_pollsLeft = 0;
  std::optional<std::string> m_failed;
};

}  // namespace harkdeck::test
