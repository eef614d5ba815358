/*
 * Tests the local-day helpers: parsing and writing day text, finding the span of seconds a local
 * day covers, and naming the zone, with the span and name checks run under a CTimeZone made for
 * each case.
 */
#include <gtest/gtest.h>

#include "files/datetime_text.h"
#include "tests/unit/time_zone.h"
#include "tool/room/local_day.h"

namespace harkdeck {
namespace {

TEST(RoomLocalDayTest, OnlyADateThatExistsInTheExactFormParses) {
  EXPECT_EQ(ParseDayText("2026-12-11"), (CLocalDay{2026, 12, 11}));
  EXPECT_EQ(ParseDayText("2028-02-29"), (CLocalDay{2028, 2, 29}));
  // Refused: wrong field widths, other separators, months and days the calendar lacks, a non-leap
  // February 29, years outside the accepted ones, signs, spaces and a non-ASCII digit.
  for (const char* text : {"", "2026-12-1", "2026-12-011", "2026/12/11", "2026-13-01", "2026-00-10",
                           "2026-02-29", "2026-04-31", "2026-12-00", "1969-12-31", "3001-01-01",
                           "+026-12-11", "2026-12-1 ", " 026-12-11", "２026-12-11"}) {
    EXPECT_EQ(ParseDayText(text), std::nullopt) << text;
  }
  EXPECT_EQ(DayText({2026, 3, 9}), "2026-03-09");
}

// A day is local midnight to local midnight; where the clocks skip midnight
// it starts at the first second the clock shows.
TEST(RoomLocalDayTest, ADaySpansItsLocalClockHours) {
  struct CCase {
    const char* zone;
    CLocalDay day;
    const char* start;
    Time64 hours;
    const char* offset;
  };
  for (const CCase& c : {
           // In the two Berlin cases the day loses or gains an hour, in the São Paulo case
           // midnight is skipped and the day starts at one, and the last two have half-hour
           // offsets yet plain 24-hour days.
           CCase{"Europe/Berlin", {2026, 3, 29}, "2026-03-29 00:00:00", 23, "+01:00"},
           CCase{"Europe/Berlin", {2026, 10, 25}, "2026-10-25 00:00:00", 25, "+02:00"},
           CCase{"America/Sao_Paulo", {2018, 11, 4}, "2018-11-04 01:00:00", 23, "-02:00"},
           CCase{"Asia/Kolkata", {2026, 7, 3}, "2026-07-03 00:00:00", 24, "+05:30"},
           CCase{"America/St_Johns", {2026, 1, 5}, "2026-01-05 00:00:00", 24, "-03:30"},
       }) {
    CTimeZone zone(c.zone);
    const auto span = DaySpanOf(c.day);
    ASSERT_TRUE(span) << c.zone;
    EXPECT_EQ(FormatDateTime(span->start), c.start) << c.zone;
    EXPECT_EQ(span->end - span->start, c.hours * 3600) << c.zone << " " << DayText(c.day);
    EXPECT_EQ(LocalDayOf(span->start), c.day) << c.zone;
    // The second before the start falls on another day, so the start is the day's first second.
    EXPECT_NE(LocalDayOf(span->start - 1), c.day) << c.zone;
    EXPECT_EQ(UtcOffsetText(span->start), c.offset) << c.zone;
  }
}

TEST(RoomLocalDayTest, TheZoneIsNamedFromTz) {
  for (const auto& [tz, name] : std::vector<std::pair<const char*, const char*>>{
           {"Europe/Berlin", "Europe/Berlin"}, {":America/New_York", "America/New_York"}}) {
    CTimeZone zone(tz);
    EXPECT_EQ(TimeZoneName(), name);
  }
}

}  // namespace
}  // namespace harkdeck
