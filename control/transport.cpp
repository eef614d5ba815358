/*
 * Handles the recorder's transport buttons. Each handler switches on State() and then ignores the
 * press, changes the armed flag or the begin and end times, or starts or stops playback. It then
 * sets button images, the status line and the display mode. These handlers share m_armed,
 * m_beginTime and m_endTime with the time-editing code, so an edited window is what arming and
 * recording later see.
 */
#include "control/harkdeck_dlg.h"
#include "panel/panel_ids.h"

namespace harkdeck {

namespace {
// Five minutes, the span the status text at the quick-record press promises.
constexpr Time64 kQuickRecordSeconds = 300;
}  // namespace

void CHarkdeckDlg::OnArm() {
  switch (State()) {
    case CRecorderState::kPlaying:
    case CRecorderState::kRecording:
      return;
    case CRecorderState::kArmed:
      m_armed = 0;
      m_window.SetImage(kCtlArm, kBmpArmSunken);
      SetStatus("Arming cancelled.");
      return;
    case CRecorderState::kIdle:
      // An idle recorder whose armed flag is already set ignores a second arm.
      if (m_armed != 0) return;
      // A window must span at least one second. An empty or reversed one shows the
      // invalid-template dialog, except when m_scriptActive is 1, where it is refused silently.
      if (m_endTime - m_beginTime < 1) {
        if (m_scriptActive != 1) m_window.ShowDialog(kInvalidTemplate);
        return;
      }
      m_armed = 1;
      SetDisplayMode(CDisplayMode::kCountdown);
      m_window.SetImage(kCtlArm, kBmpArmSunken);
      SetStatus("Recording armed.  Recording will start after specified countdown.");
      return;
  }
}

void CHarkdeckDlg::OnRec() {
  const Time64 now = Now();
  m_window.SetImage(kCtlRec, kBmpRecSunken);
  switch (State()) {
    case CRecorderState::kPlaying:
      return;
    case CRecorderState::kRecording:
      // During a recording the press moves the end of the window to the current second.
      m_endTime = now;
      SetStatus("Recording ended");
      return;
    case CRecorderState::kIdle:
    case CRecorderState::kArmed:
      // Idle or armed, the window is replaced by now to now + 300 and armed. Switching to Duration
      // lets the next edit set the end as begin plus the typed span.
      m_beginTime = now;
      m_endTime = now + kQuickRecordSeconds;
      m_armed = 1;
      SetStatus(
          "The recording time (5 mins) can be adjusted by editing the 'Duration' (click on "
          "'Countdown')");
      SetDisplayMode(CDisplayMode::kDuration);
      return;
  }
}

void CHarkdeckDlg::OnStop() {
  m_window.SetImage(kCtlStop, kBmpStopSunken);
  switch (State()) {
    case CRecorderState::kPlaying:
      StopPlayback();
      SetStatus("Playback stopped");
      break;
    case CRecorderState::kRecording:
      m_endTime = Now();
      SetStatus("Recording stopped");
      break;
    case CRecorderState::kArmed:
      m_armed = 0;
      m_window.SetImage(kCtlArm, kBmpArm);
      SetStatus("Arming cancelled");
      break;
    case CRecorderState::kIdle:
      break;
  }
  // Play and Rec images are reset whatever the state was.
  m_window.SetImage(kCtlPlay, kBmpPlay);
  m_window.SetImage(kCtlRec, kBmpRec);
  switch (DisplayMode()) {
    // Recorded shows the playback position, which means nothing once stopped, so the display
    // returns to Begin.
    case CDisplayMode::kRecorded:
      SetDisplayMode(CDisplayMode::kBegin);
      break;
    case CDisplayMode::kBegin:
    case CDisplayMode::kEnd:
    case CDisplayMode::kDuration:
    case CDisplayMode::kCountdown:
      break;
  }
}

void CHarkdeckDlg::OnPlay() {
  switch (State()) {
    case CRecorderState::kRecording:
    case CRecorderState::kArmed:
      return;
    case CRecorderState::kPlaying:
      m_window.SetImage(kCtlPlay, kBmpPlayLit);
      StopPlayback();
      SetDisplayMode(CDisplayMode::kBegin);
      SetStatus("Playback ended");
      return;
    case CRecorderState::kIdle:
      m_window.SetImage(kCtlPlay, kBmpPlayLit);
      StartPlayback();
      // StartPlayback can leave the state idle, so the display and status change only when
      // playback really began.
      if (State() == CRecorderState::kPlaying) {
        SetDisplayMode(CDisplayMode::kRecorded);
        SetStatus("Playback started");
      }
      return;
  }
}

void CHarkdeckDlg::OnVox() {
  m_window.SetImage(kCtlVox, kBmpVoxSunken);
  // Any value of m_voxOn other than 0 or 1 is left as it is.
  if (m_voxOn == 1) {
    m_voxOn = 0;
    SetStatus("Vox disabled");
  } else if (m_voxOn == 0) {
    m_voxOn = 1;
    SetStatus("Vox enabled");
  }
}

}  // namespace harkdeck
