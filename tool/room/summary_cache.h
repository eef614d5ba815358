#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tool/room/recording_summary.h"

namespace harkdeck {

// Where the room keeps its summaries: $XDG_CACHE_HOME/harkdeck, by default
// ~/.cache/harkdeck; never a recordings folder, which is the recorder's.
std::string DefaultCacheFolder();

// What bringing a summary up to date cost.
struct CSummaryWork {
  bool fromCache = false;
  std::int64_t blocksRead = 0;
};

// The summary of the recording at wavePath, blocks above level being loud.
// A cached one is taken when it parses, is of this version and level, and
// the recording still starts as it did when it was summarised; then only the
// blocks added since are read. The cache file is rewritten when anything
// changed. Nothing, with a message in error, when the recording cannot be
// read; a cache that cannot be written only costs the next reading.
std::optional<CRecordingSummary> UpToDateSummary(const std::string& wavePath,
                                                 const std::string& cacheFolder, int level,
                                                 std::string& error, CSummaryWork* work = nullptr);

// The cache file of a recording: one per file system, file, name and level,
// so a recording replaced under the same name is a different one.
std::string SummaryCachePath(const std::string& cacheFolder, std::uint64_t device,
                             std::uint64_t inode, const std::string& name, int level);

// The summary a cache file's text holds, checked to be of this version and
// level and consistent in itself; nothing for anything else.
std::optional<CRecordingSummary> ParseCachedSummary(const std::string& text, int level);

// The text of a cache file.
std::string CachedSummaryText(const CRecordingSummary& summary, int level);

// The summary read from a cache file, as ParseCachedSummary.
std::optional<CRecordingSummary> ReadCachedSummary(const std::string& path, int level);

}  // namespace harkdeck
