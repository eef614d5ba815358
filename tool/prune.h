#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "files/time_value.h"

namespace harkdeck {

struct CPruneRules {
  // Recordings whose last time record is older than this many days go.
  std::optional<int> keepDays;
  // The oldest recordings go until the folder's file system has this many
  // bytes free.
  std::optional<std::uint64_t> keepFree;
};

// Bytes free to an unprivileged user on the file system of a folder, or
// nothing when it cannot be asked.
using CFreeSpace = std::function<std::optional<std::uint64_t>(const std::string& folder)>;

std::optional<std::uint64_t> FreeSpaceOf(const std::string& folder);

// "20G", "500M", "1T", "64K" (powers of 1024) or plain bytes; nothing for
// any other text or a size past 64 bits.
std::optional<std::uint64_t> ParseSizeText(const std::string& text);

// Deletes whole recordings (a wave file of the recorder's naming and the
// time file beside it) from a folder, oldest last time record first, as the
// rules ask; one being recorded is skipped. A dry run only says what would
// go. Says what went and what it freed
// on out, what could not go on err. False when something could not be
// deleted or the folder not read.
bool PruneRecordings(const std::string& folder, const CPruneRules& rules, bool dryRun, Time64 now,
                     const CFreeSpace& freeSpace, std::ostream& out, std::ostream& err);

}  // namespace harkdeck
