#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/time_value.h"

namespace harkdeck {

// A date of the local calendar.
struct CLocalDay {
  int year = 0;
  int month = 0;
  int day = 0;

  auto operator<=>(const CLocalDay&) const = default;
};

// The local day from its first second to the first of the next: 23 or 25
// hours when daylight saving begins or ends on it.
struct CDaySpan {
  Time64 start = 0;
  Time64 end = 0;
};

// "YYYY-MM-DD" exactly, a date that exists from 1970 to 3000; nothing else.
std::optional<CLocalDay> ParseDayText(std::string_view text);

// "YYYY-MM-DD".
std::string DayText(const CLocalDay& day);

// The local day that holds t; nothing when t cannot be broken down.
std::optional<CLocalDay> LocalDayOf(Time64 t);

// Nothing for a day whose span the local-time breakdown cannot reach.
std::optional<CDaySpan> DaySpanOf(const CLocalDay& day);

// The offset from UTC at t as "+01:00" or "-04:30".
std::string UtcOffsetText(Time64 t);

// The local time zone's name: the TZ variable, else /etc/timezone, else
// where /etc/localtime links to under zoneinfo/, else its abbreviation now.
std::string TimeZoneName();

}  // namespace harkdeck
