/*
 * Drives the dialog's read-outs. The top one shows the current time. The second shows, by display
 * mode, the begin, end or recorded time as a date, or the duration or countdown as a span.
 * ShowModeDisplay refreshes the mode image, state images, skip text and other texts together, and
 * the skip step is kept within 1..64 seconds.
 */
#include <cstdio>

#include "control/harkdeck_dlg.h"
#include "panel/panel_ids.h"
#include "panel/readout_digits.h"

namespace harkdeck {

namespace {

void ShowDigits(IWindow& window, int firstControl, const CDigitImages& images) {
  for (int i = 0; i < static_cast<int>(images.size()); ++i) {
    window.SetImage(firstControl + i, images[i]);
  }
}

void ShowDateTime(IWindow& window, Time64 value) {
  ShowDigits(window, kCtlYear1000, DateTimeDigits(value));
  // Dashes restore the date separators that ShowSpan may have blanked or filled with hundreds of
  // days.
  window.SetImage(kCtlSeparator1, kBmpDash);
  window.SetImage(kCtlSeparator2, kBmpDash);
}

void ShowSpan(IWindow& window, std::int64_t seconds) {
  const CSpanImages images = SpanDigits(seconds);
  ShowDigits(window, kCtlYear1000, images.digits);
  window.SetImage(kCtlSeparator1, images.separator1);
  window.SetImage(kCtlSeparator2, images.separator2);
}

}  // namespace

void CHarkdeckDlg::ShowNow() { ShowDigits(m_window, kCtlNowFirst, DateTimeDigits(Now())); }

void CHarkdeckDlg::ShowModeDisplay() {
  const Time64 now = Now();
  switch (DisplayMode()) {
    case CDisplayMode::kBegin:
      m_window.SetImage(kCtlMode, kBmpModeBegin);
      ShowDateTime(m_window, m_beginTime);
      break;
    case CDisplayMode::kEnd:
      m_window.SetImage(kCtlMode, kBmpModeEnd);
      ShowDateTime(m_window, m_endTime);
      break;
    case CDisplayMode::kDuration:
      m_window.SetImage(kCtlMode, kBmpModeDuration);
      ShowSpan(m_window, m_endTime - m_beginTime);
      break;
    case CDisplayMode::kCountdown:
      m_window.SetImage(kCtlMode, kBmpModeCountdown);
      // While recording it counts down to the end, otherwise to the begin; once that time has
      // passed the fields go negative and show as 0.
      ShowSpan(m_window, (State() == CRecorderState::kRecording ? m_endTime : m_beginTime) - now);
      break;
    case CDisplayMode::kRecorded:
      m_window.SetImage(kCtlMode, kBmpModeRecorded);
      ShowDateTime(m_window, m_recordedTime);
      break;
  }
  ShowStateImages();
  char text[16];
  // The skip step as whole seconds, e.g. "8s".
  std::snprintf(text, sizeof text, "%ds", static_cast<int>(m_skipSeconds));
  m_skipText = text;
  UpdateTexts();
}

void CHarkdeckDlg::CycleDisplayMode() {
  switch (DisplayMode()) {
    case CDisplayMode::kBegin:
      SetDisplayMode(CDisplayMode::kEnd);
      break;
    case CDisplayMode::kEnd:
      SetDisplayMode(CDisplayMode::kDuration);
      break;
    case CDisplayMode::kDuration:
      SetDisplayMode(CDisplayMode::kCountdown);
      break;
    case CDisplayMode::kCountdown:
      SetDisplayMode(CDisplayMode::kBegin);
      break;
    case CDisplayMode::kRecorded:
      // Belongs to playback: the key does nothing then.
      break;
  }
}

void CHarkdeckDlg::DoubleSkipStep() {
  constexpr std::int32_t kLongestStep = 64;
  // 16 becomes 32, 32 becomes 64, and anything above 32 is capped at 64.
  m_skipSeconds = m_skipSeconds > kLongestStep / 2 ? kLongestStep : 2 * m_skipSeconds;
}

void CHarkdeckDlg::HalveSkipStep() {
  // Integer halving: 3 becomes 1, and 1 becomes 0, which is raised back to 1.
  m_skipSeconds /= 2;
  if (m_skipSeconds < 1) m_skipSeconds = 1;
}

}  // namespace harkdeck
