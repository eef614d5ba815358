/*
 * Converts between seconds since the epoch and local calendar text. BreakDownLocalTime bounds
 * every conversion to 0..kLatestLocalTime before localtime_r. LocalTimeFromFields validates fields
 * and hands them to mktime. LocalTimesOf finds every instant for a wall-clock reading by trying
 * the UTC offsets in force near it. The three parsers share ScanNumbers, which follows sscanf's
 * matching one number at a time and checks each number with strtol.
 */
#include "files/datetime_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace harkdeck {

namespace {

void RequireInRange(int value, int low, int high, const char* what) {
  if (value >= low && value <= high) return;
  throw std::invalid_argument(std::string("The ") + what + " must be from " + std::to_string(low) +
                              " to " + std::to_string(high) + ", not " + std::to_string(value) +
                              ".");
}

// The numbers of a form of "%d" conversions and literal text, read by
// sscanf's rules one conversion at a time. sscanf's %d wraps a number that
// does not fit an int (4294967304 reads as 8); strtol, whose rules %d shares,
// says so, and such a text is refused as if it did not match.
template <std::size_t N>
std::optional<std::array<int, N>> ScanNumbers(const char* text, std::string_view form,
                                              std::size_t* used = nullptr) {
  const char* const first = text;
  std::array<int, N> numbers{};
  std::size_t literal = 0;
  for (int& number : numbers) {
    const std::size_t conversion = form.find("%d", literal);
    // Each step is the literal text before one %d, then %n, %*d and %n. For "2024-05-01 08:00:00",
    // step "%n%*d%n" gives start 0 and stop 4; the next step "-%n%*d%n" on "-05-01…" gives start 1
    // and stop 3, reading 5.
    const std::string step = std::string(form.substr(literal, conversion - literal)) + "%n%*d%n";
    literal = conversion + 2;
    int start = -1;
    int stop = -1;
    std::sscanf(text, step.c_str(), &start, &stop);
    // stop stays -1 when the literal or the number did not match, including at the end of the
    // text.
    if (stop < 0) return std::nullopt;
    // errno is cleared so that ERANGE can only come from this strtol. The INT bounds catch values
    // that fit a long but not an int.
    errno = 0;
    const long value = std::strtol(text + start, nullptr, 10);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return std::nullopt;
    number = static_cast<int>(value);
    // Moving past the number makes the next literal match from there.
    text += stop;
  }
  if (used != nullptr) *used = static_cast<std::size_t>(text - first);
  return numbers;
}

}  // namespace

bool BreakDownLocalTime(Time64 t, std::tm& fields) {
  // Times outside the handled range are refused before localtime_r sees them.
  if (t < 0 || t > kLatestLocalTime) return false;
  const std::time_t value = static_cast<std::time_t>(t);
  return ::localtime_r(&value, &fields) != nullptr;
}

Time64 LocalTimeFromFields(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1900) {
    throw std::invalid_argument("The year must be 1900 or later, not " + std::to_string(year) +
                                ".");
  }
  // The day is not checked against its month; mktime carries an overflow into the next month.
  RequireInRange(month, 1, 12, "month");
  RequireInRange(day, 1, 31, "day");
  RequireInRange(hour, 0, 23, "hour");
  RequireInRange(minute, 0, 59, "minute");
  RequireInRange(second, 0, 59, "second");

  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  // -1 lets mktime decide whether daylight saving is in force.
  fields.tm_isdst = -1;
  const std::time_t result = std::mktime(&fields);
  // mktime's failure value -1 lies below the range too.
  if (result < 0 || static_cast<Time64>(result) > kLatestLocalTime) {
    throw std::invalid_argument("The date must lie between the years 1970 and 3000.");
  }
  return static_cast<Time64>(result);
}

long UtcOffsetAt(Time64 t) {
  std::tm fields{};
  // tm_gmtoff is the offset of the zone in force at t.
  return BreakDownLocalTime(t, fields) ? fields.tm_gmtoff : 0;
}

namespace {

bool HasFields(Time64 t, const CDateTimeFields& wanted) {
  std::tm f{};
  return BreakDownLocalTime(t, f) && f.tm_year + 1900 == wanted.year &&
         f.tm_mon + 1 == wanted.month && f.tm_mday == wanted.day && f.tm_hour == wanted.hour &&
         f.tm_min == wanted.minute && f.tm_sec == wanted.second;
}

}  // namespace

std::vector<Time64> LocalTimesOf(const CDateTimeFields& fields) {
  using namespace std::chrono;
  const year_month_day date{year{fields.year}, month{static_cast<unsigned>(fields.month)},
                            day{static_cast<unsigned>(fields.day)}};
  std::vector<Time64> times;
  // Unlike LocalTimeFromFields, an impossible date such as February 30 gives no instant at all.
  if (!date.ok()) return times;
  // The fields read as UTC; each offset in force within a day and a half of
  // that gives one candidate, kept when it breaks down to the fields again.
  const Time64 asUtc = sys_days{date}.time_since_epoch().count() * Time64{86400} +
                       SpanFromFields(0, fields.hour, fields.minute, fields.second);
  // For UTC+2 at 08:00, asUtc is 08:00 UTC. The probes find offset 7200, so the candidate 06:00
  // UTC breaks down to 08:00 local and is kept.
  for (const Time64 probe : {-36 * 3600, -12 * 3600, 0, 12 * 3600, 36 * 3600}) {
    const Time64 candidate = asUtc - UtcOffsetAt(asUtc + probe);
    // Probes that share an offset give the same candidate, which is stored once.
    const bool known = std::find(times.begin(), times.end(), candidate) != times.end();
    if (!known && HasFields(candidate, fields)) times.push_back(candidate);
  }
  std::sort(times.begin(), times.end());
  return times;
}

bool IsAmbiguousLocalTime(Time64 t) {
  const long offset = UtcOffsetAt(t);
  // The full search runs only when the offset a day before or a day after differs from the offset
  // at t.
  if (UtcOffsetAt(t - 86400) == offset && UtcOffsetAt(t + 86400) == offset) return false;
  std::tm f{};
  if (!BreakDownLocalTime(t, f)) return false;
  return LocalTimesOf({f.tm_year + 1900, f.tm_mon + 1, f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec})
             .size() > 1;
}

std::int64_t SpanFromFields(int days, int hours, int minutes, int seconds) {
  // Widening to 64 bits before multiplying keeps large day counts from overflowing int.
  return ((static_cast<std::int64_t>(days) * 24 + hours) * 60 + minutes) * 60 + seconds;
}

std::string FormatDateTime(Time64 t) {
  std::tm fields{};
  if (!BreakDownLocalTime(t, fields)) return {};
  char text[128];
  // strftime returns 0 when the text does not fit, giving an empty string.
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &fields);
  return std::string(text, length);
}

std::string FormatDuration(std::int64_t seconds) {
  // For 90061: days 1, hours 25 - 24 = 1, minutes 1501 - 1500 = 1, seconds 90061 - 90060 = 1,
  // giving "1 01:01:01".
  const std::int64_t days = seconds / 86400;
  const std::int64_t hours = seconds / 3600 - 24 * days;
  const std::int64_t minutes = seconds / 60 - 60 * (seconds / 3600);
  const std::int64_t rest = seconds - 60 * (seconds / 60);
  char text[96];
  std::snprintf(text, sizeof text, "%" PRId64 " %02" PRId64 ":%02" PRId64 ":%02" PRId64, days,
                hours, minutes, rest);
  return text;
}

std::optional<CDateTimeFields> ParseDateTimeText(const char* text, std::size_t* used) {
  // No field is range-checked here; LocalTimeFromFields does that when the fields are used.
  const auto n = ScanNumbers<6>(text, "%d-%d-%d %d:%d:%d", used);
  if (!n) return std::nullopt;
  return CDateTimeFields{(*n)[0], (*n)[1], (*n)[2], (*n)[3], (*n)[4], (*n)[5]};
}

std::optional<CSpanFields> ParseDurationText(const char* text) {
  const auto n = ScanNumbers<4>(text, "%d %d:%d:%d");
  if (!n) return std::nullopt;
  return CSpanFields{(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
}

std::optional<CTimeOfDayFields> ParseTimeOfDayText(const char* text) {
  const auto n = ScanNumbers<3>(text, "%d:%d:%d");
  if (!n) return std::nullopt;
  return CTimeOfDayFields{(*n)[0], (*n)[1], (*n)[2]};
}

}  // namespace harkdeck
