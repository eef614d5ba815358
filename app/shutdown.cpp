/*
 * Handles the dialog's ending and its system menu. OnExit saves the settings, warning when that
 * fails, before closing with OK. OnDestroy finishes a running recording.
 */
#include "control/harkdeck_dlg.h"
#include "panel/panel_ids.h"

namespace harkdeck {

void CHarkdeckDlg::OnExit() {
  if (!SaveSettings()) {
    m_window.MessageBox(
        "The settings could not be saved: the sound card and the Vox level chosen will not be "
        "there next time. Check that the settings folder can be written to and the disk has room.",
        CBoxKind::kError);
  }
  OnOK();
}

void CHarkdeckDlg::OnOK() { m_window.EndDialog(CDialogResult::kOk); }

void CHarkdeckDlg::OnCancel() { m_window.EndDialog(CDialogResult::kCancel); }

void CHarkdeckDlg::OnDestroy() {
  // An armed recording is simply dropped; a running one is finished so that
  // its files are final.
  switch (State()) {
    case CRecorderState::kRecording:
      StopRecording();
      break;
    case CRecorderState::kIdle:
    case CRecorderState::kArmed:
    case CRecorderState::kPlaying:
      break;
  }
}

void CHarkdeckDlg::OnSysCommand(int commandId) {
  // The low four bits are cleared before matching, so ids differing from kAboutCommand or
  // kListeningRoomCommand only in those bits act the same.
  switch (commandId & ~0xF) {
    case kAboutCommand:
      m_window.ShowDialog(kAboutTemplate);
      break;
    case kListeningRoomCommand:
      OpenListeningRoom();
      break;
    default:
      break;
  }
}

void CHarkdeckDlg::OnHelp() { m_services.shell.OpenDocument(m_services.helpPage); }

}  // namespace harkdeck
