#include <optional>
#include <string>

#include "control/harkdeck_dlg.h"

namespace harkdeck {

void CHarkdeckDlg::OpenListeningRoom() {
  if (m_services.roomLauncher == nullptr) return;
  IRoomLauncher& room = *m_services.roomLauncher;
  std::string failure;
  std::optional<std::string> url = room.RunningUrl();
  if (!url) url = room.Start(m_recordFolder, failure);
  if (!url) {
    Tell("The listening room could not be started: " + failure, CBoxKind::kError);
    return;
  }
  m_services.shell.OpenDocument(*url);
}

}  // namespace harkdeck
