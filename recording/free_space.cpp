/*
 * Estimates how many bytes a recording of a given span needs and compares that with the space free
 * in the recordings folder's file system. The resulting warning states the free space in decimal
 * units.
 */
#include "recording/free_space.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "files/time_file.h"
#include "files/wave_format.h"
#include "files/wave_header.h"

namespace harkdeck {

namespace {

std::string SizeText(std::uint64_t bytes) {
  static constexpr const char* kUnits[] = {"bytes", "kB", "MB", "GB", "TB"};
  double size = static_cast<double>(bytes);
  std::size_t unit = 0;
  // Divides by 1000, stopping below 1000 or at TB. 1,234,567,890 bytes takes three steps to reach
  // 1.23 and prints as "1.2 GB".
  while (size >= 1000.0 && unit + 1 < std::size(kUnits)) {
    size /= 1000.0;
    ++unit;
  }
  char text[32];
  if (unit == 0) {
    // Below 1000 the exact count is printed without a decimal.
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  } else {
    std::snprintf(text, sizeof text, "%.1f %s", size, kUnits[unit]);
  }
  return text;
}

}  // namespace

std::uint64_t RecordingBytes(Time64 spanSeconds) {
  // A span of zero or less needs no space, so FreeSpaceWarning never warns for it.
  if (spanSeconds <= 0) return 0;
  const auto span = static_cast<std::uint64_t>(spanSeconds);
  return static_cast<std::uint64_t>(kWaveHeaderBytes) +
         span * (kBytesPerSecond + kBlocksPerSecond * kLongTimeRecordBytes);
}

std::optional<std::uint64_t> FreeBytesIn(const std::string& folder) {
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(folder, error);
  // An unreadable folder gives no value, and the caller then shows no warning.
  if (error) return std::nullopt;
  return space.available;
}

std::optional<std::string> FreeSpaceWarning(std::uint64_t freeBytes, Time64 spanSeconds) {
  // Free space equal to the estimate counts as enough.
  if (spanSeconds <= 0 || freeBytes >= RecordingBytes(spanSeconds)) return std::nullopt;
  return "Only " + SizeText(freeBytes) + " free: this recording may not fit.";
}

}  // namespace harkdeck
