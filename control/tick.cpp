#include <stdexcept>

#include "control/harkdeck_dlg.h"
#include "panel/panel_ids.h"

namespace harkdeck {

namespace {

// Marks a tick as running and restores the previous mark however it ends.
class CTickScope {
 public:
  explicit CTickScope(bool* flag) : m_flag(flag), m_saved(*flag) { *flag = true; }
  ~CTickScope() { *m_flag = m_saved; }
  CTickScope(const CTickScope&) = delete;
  CTickScope& operator=(const CTickScope&) = delete;

 private:
  bool* m_flag;
  bool m_saved;
};

}  // namespace

void CHarkdeckDlg::OnTimer(int /*timerId*/) {
  // A box opened by a handler runs its own event loop, and its ticks come
  // here; one arriving inside a tick would service the recorder re-entrantly.
  if (m_inTick) return;
  {
    const CTickScope scope(&m_inTick);
    try {
      OnTick();
    } catch (const std::invalid_argument& error) {
      Tell(error.what(), CBoxKind::kError);
    }
  }
  ShowHeldBoxes();
}

// Each step looks at the state afresh: the one before may have changed it.
void CHarkdeckDlg::OnTick() {
  const Time64 now = m_clock.Now();
  m_tickNow = now;
  const CTickScope scope(&m_inTick);

  switch (State()) {
    case CRecorderState::kRecording:
      ServiceCaptureBlocks(now);
      break;
    case CRecorderState::kPlaying:
      ServicePlaybackBlocks();
      break;
    case CRecorderState::kIdle:
    case CRecorderState::kArmed:
      break;
  }

  switch (State()) {
    case CRecorderState::kArmed:
      if (m_beginTime < now) BeginArmedRecording();
      break;
    case CRecorderState::kIdle:
    case CRecorderState::kRecording:
    case CRecorderState::kPlaying:
      break;
  }

  switch (State()) {
    case CRecorderState::kRecording:
      if (m_endTime < now) {
        m_window.SetImage(kCtlRec, kBmpRec);
        StopRecording();
      }
      break;
    case CRecorderState::kIdle:
    case CRecorderState::kArmed:
    case CRecorderState::kPlaying:
      break;
  }

  switch (State()) {
    case CRecorderState::kIdle:
      // A retry that was disarmed is over.
      m_retryingInput = false;
      if (m_beginTime < now) m_beginTime = now;
      if (m_endTime < m_beginTime) m_endTime = m_beginTime;
      break;
    case CRecorderState::kArmed:
    case CRecorderState::kRecording:
    case CRecorderState::kPlaying:
      break;
  }

  ServiceOpeningRoom();
  ShowNow();
  ShowModeDisplay();
  ClearStatus(now);

  switch (State()) {
    case CRecorderState::kIdle:
      if (m_scriptActive == 1) RunScript();
      break;
    case CRecorderState::kArmed:
    case CRecorderState::kRecording:
    case CRecorderState::kPlaying:
      break;
  }
}

void CHarkdeckDlg::BeginArmedRecording() {
  m_armed = 0;
  m_window.SetImage(kCtlArm, kBmpArm);
  m_window.SetImage(kCtlRec, kBmpRecLit);
  SetDisplayMode(CDisplayMode::kCountdown);
  StartRecording();
}

void CHarkdeckDlg::Tell(const std::string& text, CBoxKind kind) {
  if (!m_inTick) {
    m_window.MessageBox(text, kind);
    return;
  }
  m_heldBoxes.push_back({text, kind});
}

void CHarkdeckDlg::ShowHeldBoxes() {
  // Each is taken off before it shows, so that the ticks under it, which end
  // here too, show only boxes of their own.
  while (!m_heldBoxes.empty()) {
    const CHeldBox box = m_heldBoxes.front();
    m_heldBoxes.pop_front();
    m_window.MessageBox(box.text, box.kind);
  }
}

void CHarkdeckDlg::SetStatus(const std::string& text) {
  m_statusText = text;
  m_window.SetImage(kCtlMarker, kBmpMarkerLit);
  UpdateTexts();
  m_statusTime = Now();
}

void CHarkdeckDlg::ClearStatus(Time64 now) {
  const Time64 age = now - m_statusTime;
  if (age < 0) return;
  if (age > 5) {
    m_statusText.clear();
    m_window.SetImage(kCtlMarker, kBmpMarkerDark);
    UpdateTexts();
    m_statusTime = now;
  }
}

void CHarkdeckDlg::UpdateTexts() {
  m_window.SetText(kCtlStatus, m_statusText);
  m_window.SetText(kCtlStepText, m_skipText);
}

}  // namespace harkdeck
