/*
 * Turns time records and block counts into the text the reports and the room show. Date-times come
 * from FormatDateTime and get a UTC offset appended only when the local time is ambiguous. Block
 * counts become seconds through integer division and remainder by kBlocksPerSecond, so the
 * decimals are exact rather than rounded from a double.
 */
#include "tool/report_text.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

#include "files/datetime_text.h"
#include "files/wave_format.h"

namespace harkdeck {

namespace {

std::string OffsetText(Time64 t) {
  std::tm fields{};
  char text[16];
  // When the time cannot be broken down, this returns an empty string, so the caller's text stays
  // without an offset; a failed strftime also returns 0 and likewise yields an empty string.
  if (!BreakDownLocalTime(t, fields)) return {};
  return std::string(text, std::strftime(text, sizeof text, " %z", &fields));
}

}  // namespace

std::string DateTimeText(Time64 t) {
  std::string text = FormatDateTime(t);
  if (text.empty()) return "(time " + std::to_string(t) + ")";
  if (IsAmbiguousLocalTime(t)) text += OffsetText(t);
  return text;
}

std::string HourText(Time64 hourStart) {
  std::tm f{};
  if (!BreakDownLocalTime(hourStart, f)) return DateTimeText(hourStart);
  char text[48];
  std::string hour(text, std::strftime(text, sizeof text, "%Y-%m-%d %H:00", &f));
  const int year = f.tm_year + 1900;
  // The hour counts as repeated when either its first or its last second maps to more than one
  // instant, so an hour that is only partly repeated still gets its offset.
  const bool twice = LocalTimesOf({year, f.tm_mon + 1, f.tm_mday, f.tm_hour, 0, 0}).size() > 1 ||
                     LocalTimesOf({year, f.tm_mon + 1, f.tm_mday, f.tm_hour, 59, 59}).size() > 1;
  return twice ? hour + OffsetText(hourStart) : hour;
}

std::string BlockSecondsText(std::int64_t blocks) {
  char text[48];
  // With a block of 0.2 s the remainder is 0 to 4 blocks, and doubling it gives tenths: 62 blocks
  // give 12 whole seconds with remainder 2, which prints as "12.4".
  std::snprintf(text, sizeof text, "%" PRId64 ".%" PRId64, blocks / kBlocksPerSecond,
                blocks % kBlocksPerSecond * 2);
  return text;
}

std::string LabelSecondsText(std::int64_t blocks) {
  char text[48];
  // Times 200000 gives microseconds for six decimals: 63 blocks give 12 seconds with remainder 3,
  // which prints as "12.600000".
  std::snprintf(text, sizeof text, "%" PRId64 ".%06" PRId64, blocks / kBlocksPerSecond,
                blocks % kBlocksPerSecond * 200000);
  return text;
}

double BlockSeconds(std::int64_t blocks) { return static_cast<double>(blocks) / kBlocksPerSecond; }

}  // namespace harkdeck
