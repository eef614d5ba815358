#pragma once

#include <string>

namespace harkdeck {

enum class CRoomState {
  kNone,      // none was started, or the one started has ended
  kStarting,  // started, and has not told its address yet
  kOpen,      // running, at url
  kFailed,    // did not open, for the reason in failure
};

struct CRoomPoll {
  CRoomState state = CRoomState::kNone;
  std::string url;
  std::string failure;
};

// Starts the listening room, the recordings' web page served by a program of
// its own, and keeps it running while the recorder runs. Neither call waits
// on that program: the recorder's one thread must keep its ticks.
class IRoomLauncher {
 public:
  virtual ~IRoomLauncher() = default;
  // Sets a room for folder going; false, with what happened and what to do in
  // failure, when it could not be.
  virtual bool Start(const std::string& folder, std::string& failure) = 0;
  // How the room started last is doing now.
  virtual CRoomPoll Poll() = 0;
};

}  // namespace harkdeck
