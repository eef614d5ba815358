/*
 * Converts between local calendar days and Unix seconds. It parses and formats "YYYY-MM-DD" and
 * finds the local day that holds a time. It finds a day's span by bisecting for the first second
 * of that day and of the next. It also formats the UTC offset at a time and finds the local zone's
 * name.
 */
#include "tool/room/local_day.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "files/datetime_text.h"

namespace harkdeck {

namespace {

constexpr Time64 kSecondsPerHour = 3600;

// The step goes through sys_days, so month and year ends roll over: 2024-02-28 gives 2024-02-29,
// and 2024-12-31 gives 2025-01-01.
std::optional<CLocalDay> DayAfter(const CLocalDay& day) {
  using namespace std::chrono;
  const year_month_day next{sys_days{year{day.year} / month(static_cast<unsigned>(day.month)) /
                                     std::chrono::day(static_cast<unsigned>(day.day))} +
                            days{1}};
  return CLocalDay{static_cast<int>(next.year()), static_cast<int>(unsigned(next.month())),
                   static_cast<int>(unsigned(next.day()))};
}

// The first second whose local day is `day` or later. Local days only go
// forward, and every zone's midnight lies within a day and a half before its
// noon.
std::optional<Time64> FirstSecondOf(const CLocalDay& day) {
  // Noon is used as an anchor inside the day. When no moment maps to it, the day cannot be placed;
  // when several do, the earliest is taken.
  const std::vector<Time64> noons = LocalTimesOf({day.year, day.month, day.day, 12, 0, 0});
  if (noons.empty()) return std::nullopt;
  // Bisection keeps before on an earlier local day and at on day or later. The gap starts at
  // 129600 seconds and halves each step, so about 17 steps leave the two adjacent, and at is then
  // the first second of the day.
  Time64 before = noons.front() - 36 * kSecondsPerHour;
  Time64 at = noons.front();
  if (!LocalDayOf(before)) return std::nullopt;
  while (at - before > 1) {
    const Time64 middle = before + (at - before) / 2;
    (*LocalDayOf(middle) >= day ? at : before) = middle;
  }
  return at;
}

}  // namespace

std::optional<CLocalDay> ParseDayText(std::string_view text) {
  // The shape is checked first, so the loop below reads exactly 4, 2 and 2 characters that must
  // all be digits.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int fields[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 5, 8};
  const std::size_t lengths[3] = {4, 2, 2};
  for (int f = 0; f < 3; ++f) {
    for (std::size_t i = starts[f]; i < starts[f] + lengths[f]; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      fields[f] = fields[f] * 10 + (text[i] - '0');
    }
  }
  const CLocalDay day{fields[0], fields[1], fields[2]};
  const std::chrono::year_month_day date{std::chrono::year{day.year},
                                         std::chrono::month(static_cast<unsigned>(day.month)),
                                         std::chrono::day(static_cast<unsigned>(day.day))};
  // ok() refuses dates such as 2023-02-29 or a month of 13.
  if (!date.ok() || day.year < 1970 || day.year > 3000) return std::nullopt;
  return day;
}

std::string DayText(const CLocalDay& day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
  return text;
}

std::optional<CLocalDay> LocalDayOf(Time64 t) {
  std::tm fields{};
  if (!BreakDownLocalTime(t, fields)) return std::nullopt;
  return CLocalDay{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday};
}

std::optional<CDaySpan> DaySpanOf(const CLocalDay& day) {
  const std::optional<Time64> start = FirstSecondOf(day);
  const std::optional<CLocalDay> next = DayAfter(day);
  const std::optional<Time64> end = next ? FirstSecondOf(*next) : std::nullopt;
  if (!start || !end) return std::nullopt;
  return CDaySpan{*start, *end};
}

std::string UtcOffsetText(Time64 t) {
  const long offset = UtcOffsetAt(t);
  // The sign is handled apart from the size: an offset of -16200 seconds gives 270 minutes, which
  // prints as "-04:30".
  const long minutes = (offset < 0 ? -offset : offset) / 60;
  char text[32];
  std::snprintf(text, sizeof text, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60,
                minutes % 60);
  return text;
}

std::string TimeZoneName() {
  if (const char* zone = std::getenv("TZ"); zone != nullptr && zone[0] != '\0') {
    // A leading ':' on TZ is dropped, so ":Area/City" gives "Area/City".
    return zone[0] == ':' ? zone + 1 : zone;
  }
  std::string line;
  if (std::ifstream file("/etc/timezone"); std::getline(file, line) && !line.empty()) return line;
  std::error_code code;
  const std::string target = std::filesystem::read_symlink("/etc/localtime", code).string();
  const std::size_t at = target.find("zoneinfo/");
  // 9 is the length of "zoneinfo/", so a link to ".../zoneinfo/Area/City" gives "Area/City".
  if (!code && at != std::string::npos) return target.substr(at + 9);
  const std::time_t now = std::time(nullptr);
  std::tm fields{};
  ::localtime_r(&now, &fields);
  // As a last resort, the abbreviation the C library gives for the zone now is used, or "UTC" when
  // there is none.
  return fields.tm_zone != nullptr ? fields.tm_zone : "UTC";
}

}  // namespace harkdeck
