/*
 * Builds and checks the names of recording files. A stem of ten digits, month, day, hour, minute
 * and second of the begin time in local time, is followed by an optional "-N" for N from 2 and
 * then .wav or .tim. TimeFilePathFor maps a wave path to its time path, keeping the case of each
 * letter. The name holds no year, so BeginFieldsOfName leaves the year 0 for the caller to supply.
 */
#include "files/recording_names.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "files/datetime_text.h"

namespace harkdeck {

namespace {

// MMDDhhmmss
constexpr std::size_t kNameDigits = 10;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string RecordingFileName(Time64 beginTime, const char* extension) {
  std::tm fields{};
  // A begin time that cannot be broken down gives an empty name.
  if (!BreakDownLocalTime(beginTime, fields)) return {};
  char name[32];
  // A begin of 05-01 08:00:00 local gives "0501080000.wav".
  std::snprintf(name, sizeof name, "%02d%02d%02d%02d%02d.%s", fields.tm_mon + 1, fields.tm_mday,
                fields.tm_hour, fields.tm_min, fields.tm_sec, extension);
  return name;
}

}  // namespace

std::string WaveFileName(Time64 beginTime) { return RecordingFileName(beginTime, "wav"); }

std::string TimeFileName(Time64 beginTime) { return RecordingFileName(beginTime, "tim"); }

std::string NumberedFileName(const std::string& name, int number) {
  // Numbers of 1 or less leave the name alone. Number 3 turns "0501080000.wav" into
  // "0501080000-3.wav", inserted before the last dot or appended when there is none.
  if (number <= 1) return name;
  const std::size_t dot = name.rfind('.');
  const std::size_t stem = dot == std::string::npos ? name.size() : dot;
  return name.substr(0, stem) + "-" + std::to_string(number) + name.substr(stem);
}

std::string TimeFilePathFor(const std::string& wavePath) {
  constexpr std::size_t kExtensionBytes = 4;
  const std::size_t nameStart = wavePath.rfind('/') + 1;  // npos + 1 is 0
  // At least one character must precede the four-byte extension in the last path component.
  if (wavePath.size() < nameStart + kExtensionBytes + 1) return {};
  std::string path = wavePath;
  const std::size_t at = path.size() - kExtensionBytes;
  if (path[at] != '.') return {};
  const char wave[] = "wav";
  const char time[] = "tim";
  // Each letter is mapped lowercase to lowercase and uppercase to uppercase, so "a.Wav" becomes
  // "a.Tim". Any other letter gives an empty path.
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = path[at + 1 + i];
    if (c == wave[i]) {
      path[at + 1 + i] = time[i];
    } else if (c == static_cast<char>(std::toupper(static_cast<unsigned char>(wave[i])))) {
      path[at + 1 + i] = static_cast<char>(std::toupper(static_cast<unsigned char>(time[i])));
    } else {
      return {};
    }
  }
  return path;
}

std::optional<CDateTimeFields> BeginFieldsOfName(const std::string& path) {
  const std::size_t nameStart = path.rfind('/') + 1;  // npos + 1 is 0
  // Only the first ten characters of the last component are read, and each pair must be two
  // digits. The values are not range-checked.
  if (path.size() < nameStart + kNameDigits) return std::nullopt;
  int values[kNameDigits / 2];
  for (std::size_t field = 0; field < kNameDigits / 2; ++field) {
    const char high = path[nameStart + 2 * field];
    const char low = path[nameStart + 2 * field + 1];
    if (!IsDigit(high) || !IsDigit(low)) return std::nullopt;
    values[field] = (high - '0') * 10 + (low - '0');
  }
  return CDateTimeFields{0, values[0], values[1], values[2], values[3], values[4]};
}

bool IsRecordingWaveFileName(const std::string& name) {
  const std::string extension = ".wav";
  // Only a bare name with a lowercase ".wav" and a ten-digit stem qualifies.
  if (name.find('/') != std::string::npos || name.size() < kNameDigits + extension.size() ||
      name.compare(name.size() - extension.size(), extension.size(), extension) != 0 ||
      !BeginFieldsOfName(name)) {
    return false;
  }
  // What lies between stem and extension must be empty or "-N", as NumberedFileName writes for N
  // of 2 or more. "-2" passes; "-02" and "-1" do not.
  const std::string number = name.substr(kNameDigits, name.size() - kNameDigits - extension.size());
  if (number.empty()) return true;
  if (number.size() < 2 || number[0] != '-' || number[1] == '0') return false;
  for (std::size_t i = 1; i < number.size(); ++i) {
    if (!IsDigit(number[i])) return false;
  }
  return number != "-1";
}

}  // namespace harkdeck
