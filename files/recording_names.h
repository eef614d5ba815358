#pragma once

#include <optional>
#include <string>

#include "files/datetime_text.h"
#include "files/time_value.h"

namespace harkdeck {

// "MMDDhhmmss.wav" and "MMDDhhmmss.tim" from a recording's begin time in
// local time; the year is not part of the name. Empty when the time cannot be
// broken down.
std::string WaveFileName(Time64 beginTime);
std::string TimeFileName(Time64 beginTime);

// The name of the number-th recording of one begin time: the first keeps the
// name, later ones are "MMDDhhmmss-2.wav", "-3" and so on, with the time file
// numbered alike. A year later, or in a repeated daylight-saving hour, the
// same name comes round again.
std::string NumberedFileName(const std::string& name, int number);

// The time file beside a chosen wave file: only the file name's extension
// changes, ".wav" to ".tim" with each letter's case kept (".WAV" to ".TIM").
// Empty when the file name has no such extension: no time file can be named.
std::string TimeFilePathFor(const std::string& wavePath);

// The begin time a recording's name holds, "MMDDhhmmss" at the start of the
// path's file name with anything after it, as calendar fields without a year
// (year 0); nothing when the name does not start with ten digits.
std::optional<CDateTimeFields> BeginFieldsOfName(const std::string& path);

// A file name (no folder) the recorder gives a wave file: "MMDDhhmmss.wav" or
// "MMDDhhmmss-N.wav" with N from 2, lower case as it writes them.
bool IsRecordingWaveFileName(const std::string& name);

}  // namespace harkdeck
