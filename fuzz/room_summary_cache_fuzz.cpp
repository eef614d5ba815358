#include <cstdint>
#include <string>

#include "files/block_level.h"
#include "tool/room/local_day.h"
#include "tool/room/summary_cache.h"

// A summary cache file is read back from the disk, and a day arrives in a
// query: neither is trusted. What parses must write back to the same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace harkdeck;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const auto summary = ParseCachedSummary(text, kDefaultVoxThreshold)) {
    const std::string again = CachedSummaryText(*summary, kDefaultVoxThreshold);
    if (ParseCachedSummary(again, kDefaultVoxThreshold) != summary) __builtin_trap();
    summary->AllTransmissions();
  }
  if (const auto day = ParseDayText(text)) {
    if (DayText(*day) != text) __builtin_trap();
  }
  return 0;
}
