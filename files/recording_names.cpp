#include "files/recording_names.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "files/datetime_text.h"

namespace harkdeck {

namespace {

std::string RecordingFileName(Time64 beginTime, const char* extension) {
  std::tm fields{};
  if (!BreakDownLocalTime(beginTime, fields)) return {};
  char name[32];
  std::snprintf(name, sizeof name, "%02d%02d%02d%02d%02d.%s", fields.tm_mon + 1, fields.tm_mday,
                fields.tm_hour, fields.tm_min, fields.tm_sec, extension);
  return name;
}

}  // namespace

std::string WaveFileName(Time64 beginTime) { return RecordingFileName(beginTime, "wav"); }

std::string TimeFileName(Time64 beginTime) { return RecordingFileName(beginTime, "tim"); }

std::string NumberedFileName(const std::string& name, int number) {
  if (number <= 1) return name;
  const std::size_t dot = name.rfind('.');
  const std::size_t stem = dot == std::string::npos ? name.size() : dot;
  return name.substr(0, stem) + "-" + std::to_string(number) + name.substr(stem);
}

std::string TimeFilePathFor(const std::string& wavePath) {
  constexpr std::size_t kExtensionBytes = 4;
  const std::size_t nameStart = wavePath.rfind('/') + 1;  // npos + 1 is 0
  if (wavePath.size() < nameStart + kExtensionBytes + 1) return {};
  std::string path = wavePath;
  const std::size_t at = path.size() - kExtensionBytes;
  if (path[at] != '.') return {};
  const char wave[] = "wav";
  const char time[] = "tim";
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

bool IsRecordingWaveFileName(const std::string& name) {
  constexpr std::size_t kDigits = 10;
  const std::string extension = ".wav";
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (name.size() < kDigits + extension.size() ||
      name.compare(name.size() - extension.size(), extension.size(), extension) != 0) {
    return false;
  }
  for (std::size_t i = 0; i < kDigits; ++i) {
    if (!isDigit(name[i])) return false;
  }
  const std::string number = name.substr(kDigits, name.size() - kDigits - extension.size());
  if (number.empty()) return true;
  if (number.size() < 2 || number[0] != '-' || number[1] == '0') return false;
  for (std::size_t i = 1; i < number.size(); ++i) {
    if (!isDigit(number[i])) return false;
  }
  return number != "-1";
}

}  // namespace harkdeck
