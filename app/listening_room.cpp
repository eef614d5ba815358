/*
 * Opens the listening room in two steps. OpenListeningRoom shows a room that is already open, or
 * starts the launcher and sets m_openingRoom. ServiceOpeningRoom then polls while that flag is
 * set, until the launcher reports open or failed, and clears it.
 */
#include <string>

#include "control/harkdeck_dlg.h"

namespace harkdeck {

namespace {

std::string RoomFailureText(const std::string& failure) {
  return "The listening room could not be started: " + failure;
}

}  // namespace

void CHarkdeckDlg::OpenListeningRoom() {
  // A click while one is opening would start a second room.
  if (m_services.roomLauncher == nullptr || m_openingRoom) return;
  IRoomLauncher& room = *m_services.roomLauncher;
  const CRoomPoll now = room.Poll();
  if (now.state == CRoomState::kOpen) {
    m_services.shell.OpenDocument(now.url);
    return;
  }
  std::string failure;
  if (!room.Start(m_recordFolder, failure)) {
    Tell(RoomFailureText(failure), CBoxKind::kError);
    return;
  }
  m_openingRoom = true;
}

void CHarkdeckDlg::ServiceOpeningRoom() {
  if (!m_openingRoom) return;
  // Only reached with m_openingRoom set, and OpenListeningRoom sets it only when roomLauncher is
  // not null.
  const CRoomPoll now = m_services.roomLauncher->Poll();
  switch (now.state) {
    case CRoomState::kStarting:
      return;
    case CRoomState::kOpen:
      m_services.shell.OpenDocument(now.url);
      break;
    case CRoomState::kFailed:
      Tell(RoomFailureText(now.failure), CBoxKind::kError);
      break;
    case CRoomState::kNone:
      break;
  }
  m_openingRoom = false;
}

}  // namespace harkdeck
