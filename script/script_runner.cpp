#include <cstring>
#include <ctime>
#include <stdexcept>

#include "control/harkdeck_dlg.h"
#include "files/datetime_text.h"
#include "panel/panel_ids.h"

namespace harkdeck {

namespace {

constexpr Time64 kArmedSeconds = 300;
constexpr const char* kReadFailure = "The script file could not be read.";
constexpr const char* kNoLocalTime =
    "The current time cannot be read as a local date and time. Set the system clock and "
    "time zone, then start the script again.";
constexpr const char* kNoNextDay = "The next day lies past the year 3000.";

bool StartsWith(const std::string& line, const char* keyword) {
  return line.compare(0, std::strlen(keyword), keyword) == 0;
}

void ShowScriptKey(IWindow& window, std::int32_t active) {
  window.SetImage(kCtlScript, active == 1 ? kBmpScriptLit : kBmpScript);
}

}  // namespace

bool CHarkdeckDlg::OpenScript(const std::string& path, std::string* failure) {
  const bool opened = m_scriptFile.Open(path, failure);
  m_scriptActive = opened ? 1 : 0;
  m_scriptBeginDaily = false;
  m_scriptEndDaily = false;
  ShowScriptKey(m_window, m_scriptActive);
  return opened;
}

void CHarkdeckDlg::ToggleScript() {
  if (m_scriptActive == 1) {
    // The recorder is left as it is: an arming or a recording goes on.
    EndScript();
    return;
  }
  if (m_scriptActive != 0) return;
  const CFileDialogRequest request{"txt", "*.txt", "", "", "", "script"};
  const auto path = m_window.ChooseFileToOpen(request);
  if (path) OpenScript(*path);
}

void CHarkdeckDlg::RunScript() {
  if (m_scriptActive != 1) return;
  std::string piece;
  switch (m_scriptFile.ReadString(&piece)) {
    case CLineReader::CReadStatus::kLine:
      break;
    case CLineReader::CReadStatus::kEnd:
      EndScript();
      return;
    case CLineReader::CReadStatus::kError:
      // A file that failed once mostly fails again: ended first, so the box
      // is shown once instead of on every tick.
      EndScript();
      Tell(kReadFailure, CBoxKind::kError);
      return;
  }
  // The line is text: a NUL byte ends it.
  const std::string line = piece.substr(0, piece.find('\0'));

  bool handled = line.size() < 3 || line[0] == ';';

  // Date-time first; a time of day only when not all six numbers read. A
  // time that does not exist ends the script before its error is shown:
  // going on would arm the lines after it for the wrong time.
  const auto readTime = [this](const char* text, Time64* target, bool* daily) {
    try {
      if (const auto dateTime = ParseDateTimeText(text)) {
        *target = LocalTimeFromFields(dateTime->year, dateTime->month, dateTime->day,
                                      dateTime->hour, dateTime->minute, dateTime->second);
        *daily = false;
        return true;
      }
      if (const auto timeOfDay = ParseTimeOfDayText(text)) {
        *target = NextTimeOfDay(timeOfDay->hour, timeOfDay->minute, timeOfDay->second);
        *daily = true;
        OpenDailyWindowNow();
        return true;
      }
    } catch (const std::invalid_argument&) {
      EndScript();
      throw;
    }
    return false;
  };

  if (StartsWith(line, "begin:")) {
    handled = readTime(line.c_str() + 6, &m_beginTime, &m_scriptBeginDaily);
  }
  if (StartsWith(line, "end:")) handled = readTime(line.c_str() + 4, &m_endTime, &m_scriptEndDaily);
  if (StartsWith(line, "voxon:")) {
    m_voxOn = 1;
    handled = true;
  }
  if (StartsWith(line, "voxoff:")) {
    m_voxOn = 0;
    handled = true;
  }
  if (StartsWith(line, "arm:")) {
    const Time64 now = Now();
    if (m_beginTime < now) m_beginTime = now;
    if (m_endTime < m_beginTime) m_endTime = m_beginTime + kArmedSeconds;
    // The window is used: the next one is told by the lines after this.
    m_scriptBeginDaily = false;
    m_scriptEndDaily = false;
    OnArm();
    handled = true;
  }
  if (StartsWith(line, "rewind:")) {
    if (!m_scriptFile.SeekToBegin()) Tell(kReadFailure, CBoxKind::kError);
    return;
  }

  if (!handled) {
    // Closed before the box opens, so no tick reads on while it shows.
    EndScript();
    const std::size_t shown = line.find_last_not_of("\r\n") + 1;
    Tell(line.substr(0, shown) + " is not a good command", CBoxKind::kOk);
  }
}

void CHarkdeckDlg::EndScript() {
  m_scriptFile.Close();
  m_scriptActive = 0;
  ShowScriptKey(m_window, m_scriptActive);
}

// Times of day resolve to their next occurrence, so a window that has begun
// and not ended yet ends before it next begins. A recorder started or
// restarted inside it (at 18:10 for 18:00 to 18:30) records its rest instead
// of waiting a day; dates in a script keep their exact meaning.
void CHarkdeckDlg::OpenDailyWindowNow() {
  if (m_scriptBeginDaily && m_scriptEndDaily && m_endTime < m_beginTime) m_beginTime = Now();
}

Time64 CHarkdeckDlg::NextTimeOfDay(int hour, int minute, int second) {
  const Time64 now = Now();
  std::tm today{};
  if (!BreakDownLocalTime(now, today)) throw std::invalid_argument(kNoLocalTime);
  const Time64 t = LocalTimeFromFields(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday, hour,
                                       minute, second);
  if (t >= now) return t;
  // Tomorrow by the calendar, so that a daily recording keeps its wall-clock
  // hour across a daylight-saving change (86400 s would move it by the
  // shift). A day after today's noon is tomorrow whatever the shift.
  const Time64 noon =
      LocalTimeFromFields(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday, 12, 0, 0);
  std::tm tomorrow{};
  if (!BreakDownLocalTime(noon + 86400, tomorrow)) throw std::invalid_argument(kNoNextDay);
  return LocalTimeFromFields(tomorrow.tm_year + 1900, tomorrow.tm_mon + 1, tomorrow.tm_mday, hour,
                             minute, second);
}

}  // namespace harkdeck
