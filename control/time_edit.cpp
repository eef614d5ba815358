#include <cstdint>
#include <string>

#include "control/harkdeck_dlg.h"
#include "files/datetime_text.h"
#include "files/time_file.h"

namespace harkdeck {

namespace {

// Whole seconds of records that must remain after the position before '>'
// moves: twice the step. The seek keeps two seconds in hand the same way.
constexpr std::int64_t kForwardMarginSteps = 2;
constexpr std::int64_t kSeekMarginSeconds = 2;

constexpr const char* kEndBeforeBegin = "The End time is before the Begin time!";
constexpr const char* kTargetBeforePlayback =
    "The target time is before the current playback time!";
constexpr const char* kNoTimeFile =
    "This recording has no time file, so playback cannot skip or seek by time.";

std::int64_t BytesAfterPosition(const CByteFile& file) { return file.Length() - file.Position(); }

}  // namespace

void CHarkdeckDlg::EditTimes() { EditShownValue(); }

bool CHarkdeckDlg::EditShownValue() {
  // The mode chooses what is edited when the dialog opens; the value applies
  // to the state found when it closes, since ticks go on meanwhile.
  const CDisplayMode mode = DisplayMode();
  std::string caption;
  std::string text;
  switch (mode) {
    case CDisplayMode::kBegin:
      caption = "Edit Begin time";
      text = FormatDateTime(m_beginTime);
      break;
    case CDisplayMode::kEnd:
      caption = "Edit End time";
      text = FormatDateTime(m_endTime);
      break;
    case CDisplayMode::kDuration:
      caption = "Edit Duration";
      text = FormatDuration(m_endTime - m_beginTime);
      break;
    case CDisplayMode::kRecorded:
      caption = "Specify the target date-time";
      text = FormatDateTime(m_recordedTime);
      break;
    case CDisplayMode::kCountdown:
      return false;
  }
  if (!m_window.EditText(caption, &text)) return false;

  if (mode == CDisplayMode::kDuration) {
    const auto span = ParseDurationText(text.c_str());
    if (!span) return false;
    m_endTime = m_beginTime + SpanFromFields(span->days, span->hours, span->minutes, span->seconds);
    return true;
  }
  const auto fields = ParseDateTimeText(text.c_str());
  if (!fields) return false;
  const Time64 t = LocalTimeFromFields(fields->year, fields->month, fields->day, fields->hour,
                                       fields->minute, fields->second);
  switch (mode) {
    case CDisplayMode::kBegin:
      m_beginTime = t;
      if (m_beginTime > m_endTime) m_endTime = m_beginTime;
      break;
    case CDisplayMode::kEnd:
      m_endTime = t;
      if (m_beginTime > m_endTime) {
        Tell(kEndBeforeBegin, CBoxKind::kOk);
        m_endTime = m_beginTime;
      }
      break;
    case CDisplayMode::kRecorded:
      m_seekTarget = t;
      if (m_recordedTime > m_seekTarget) {
        Tell(kTargetBeforePlayback, CBoxKind::kOk);
        m_seekTarget = m_recordedTime;
      }
      break;
    case CDisplayMode::kDuration:
    case CDisplayMode::kCountdown:
      break;
  }
  return true;
}

bool CHarkdeckDlg::RefuseWithoutTimeFile() {
  if (m_hasTimeFile == 1) return false;
  Tell(kNoTimeFile, CBoxKind::kError);
  return true;
}

void CHarkdeckDlg::SkipBack() {
  if (State() != CRecorderState::kPlaying || RefuseWithoutTimeFile()) return;
  // No partial skip to the start.
  if (m_timeFile.Position() <= TimeBytesForSeconds(m_skipSeconds, m_timeRecordSize)) return;
  SeekRecordingBySeconds(m_waveFile, m_timeFile, -m_skipSeconds, m_timeRecordSize);
}

void CHarkdeckDlg::SkipForward() {
  const bool ctrlDown = m_window.IsCtrlDown();
  if (State() != CRecorderState::kPlaying) return;
  if (ctrlDown) {
    SeekToTarget();
    return;
  }
  if (RefuseWithoutTimeFile()) return;
  if (BytesAfterPosition(m_timeFile) <=
      TimeBytesForSeconds(kForwardMarginSteps * m_skipSeconds, m_timeRecordSize)) {
    return;
  }
  SeekRecordingBySeconds(m_waveFile, m_timeFile, m_skipSeconds, m_timeRecordSize);
}

void CHarkdeckDlg::SeekToTarget() {
  if (RefuseWithoutTimeFile()) return;
  const bool targetPrompt = DisplayMode() == CDisplayMode::kRecorded;
  if (!EditShownValue() || !targetPrompt) return;
  // Playback may have ended while the prompt was open; the files may belong
  // to a recording by now.
  if (State() != CRecorderState::kPlaying) return;
  const std::int64_t step = TimeBytesForSeconds(1, m_timeRecordSize);
  const std::int64_t margin = TimeBytesForSeconds(kSeekMarginSeconds, m_timeRecordSize);
  const std::int64_t length = m_timeFile.Length();
  const std::int64_t start = m_timeFile.Position();
  std::int64_t position = start;
  CTimeRecordCursor cursor(m_timeFile, m_timeRecordSize);
  while (m_recordedTime < m_seekTarget && length - position > margin) {
    position += step;
    Time64 probed = 0;
    if (!cursor.ReadAt(position, probed)) break;
    m_recordedTime = probed;
  }
  // Both files stand where a step-by-step walk leaves them; the next refill
  // reads the probed record again, with its block.
  m_timeFile.Seek(position, CByteFile::COrigin::kBegin);
  m_waveFile.Seek(WaveBytesForSeconds((position - start) / step), CByteFile::COrigin::kCurrent);
}

}  // namespace harkdeck
