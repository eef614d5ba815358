#pragma once

#include <cstdint>
#include <string>

#include "files/time_value.h"

namespace harkdeck {

// A time record as "%Y-%m-%d %H:%M:%S" in local time, or "(time N)" for a
// value that is no date-time. A local time that comes twice, in the hour
// repeated when daylight saving ends, gets its offset: "... 02:30:00 +0200".
std::string DateTimeText(Time64 t);

// The local clock hour starting at hourStart, "%Y-%m-%d %H:00", with the
// offset when that hour comes twice.
std::string HourText(Time64 hourStart);

// The audio length of some blocks in seconds with its one decimal, "12.4";
// exact, since a block is 0.2 s.
std::string BlockSecondsText(std::int64_t blocks);

// The same with six decimals, as audio editors read label tracks.
std::string LabelSecondsText(std::int64_t blocks);

// The audio length of some blocks in seconds, as a number.
double BlockSeconds(std::int64_t blocks);

}  // namespace harkdeck
