/*
 * Keeps recording summaries as JSON cache files named by device, inode, name and level, and brings
 * them up to date. UpToDateSummary opens the recording and loads the cache file. It drops the
 * cached summary when the name differs or the recording no longer starts as summarised, lets
 * ExtendSummary read only the newer blocks, and rewrites the file by temporary file and rename.
 * ParseCachedSummary turns down any text that fails the version, level, shape or Consistent
 * checks, so a broken file only costs a fresh reading.
 */
#include "tool/room/summary_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "tool/recording.h"

namespace harkdeck {

namespace {

// Changed whenever what a cache file holds changes; other versions are rebuilt.
constexpr int kCacheVersion = 1;

using CJson = nlohmann::json;

CJson TransmissionRow(const CTransmission& t) {
  // Row order is firstBlock, blocks, start, end; TransmissionOfRow reads the same positions.
  return CJson::array({t.firstBlock, t.blocks, t.start, t.end});
}

CTransmission TransmissionOfRow(const CJson& row) {
  return {row.at(0).get<std::int64_t>(), row.at(1).get<std::int64_t>(), row.at(2).get<Time64>(),
          row.at(3).get<Time64>()};
}

// A transmission that lies within the first `blocks` blocks.
bool Within(const CTransmission& t, std::int64_t blocks) {
  // firstBlock 3 with 2 blocks fits 5 blocks, since 3 + 2 <= 5.
  return t.firstBlock >= 0 && t.blocks > 0 && t.firstBlock + t.blocks <= blocks && t.start <= t.end;
}

bool Consistent(const CRecordingSummary& s) {
  // Only the two known record widths are accepted.
  if (s.recordBytes != kLongTimeRecordBytes && s.recordBytes != kShortTimeRecordBytes) return false;
  if (s.blocks < 0 || s.splitter.nextBlock != s.blocks || s.splitter.quietBlocks < 0) return false;
  // An open transmission of zero blocks means none is open and is not checked.
  if (s.splitter.current.blocks != 0 && !Within(s.splitter.current, s.blocks)) return false;
  std::int64_t end = 0;
  for (const CTransmission& t : s.transmissions) {
    // Transmissions must be in block order without overlap; one may start exactly where the
    // previous ended.
    if (!Within(t, s.blocks) || t.firstBlock < end) return false;
    end = t.firstBlock + t.blocks;
  }
  std::int64_t recorded = 0;
  for (const CMinuteTalk& m : s.minutes) {
    if (m.recorded <= 0 || m.talk < 0 || m.talk > m.recorded ||
        MinuteStart(m.minuteTime) != m.minuteTime)
      return false;
    recorded += m.recorded;
  }
  return recorded == s.blocks;
}

// The first record and the last one summarised are still what they were: a
// recording that grew keeps its prefix, one rewritten almost never does.
bool StartsAsSummarised(CRecording& recording, const CRecordingSummary& summary) {
  // The cache must not claim more blocks than now have dates, nor another record width.
  if (summary.recordBytes != recording.recordSize || summary.blocks > recording.DatedBlocks())
    return false;
  if (summary.blocks == 0) return true;
  CTimeRecordCursor times(recording.time, recording.recordSize, summary.blocks);
  Time64 first = 0;
  Time64 last = 0;
  // Only the first and last summarised times are compared, two reads however long the recording.
  return times.ReadAt(0, first) && first == summary.first &&
         times.ReadAt((summary.blocks - 1) * recording.recordSize, last) && last == summary.last;
}

bool WriteAtomically(const std::string& path, const std::string& text) {
  std::error_code code;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), code);
  // Unique in the process too: two catalogues may write one cache folder.
  static std::atomic<int> s_written{0};
  // The process id and a counter keep names distinct across processes and across calls in this
  // one.
  const std::string temporary =
      path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(s_written++);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing before the state check catches write failures before the rename.
    out.flush();
    if (!out) {
      std::filesystem::remove(temporary, code);
      return false;
    }
  }
  // The rename replaces any old file in one step, so readers see the old text or the new, whole.
  std::filesystem::rename(temporary, path, code);
  if (code) std::filesystem::remove(temporary, code);
  return !code;
}

}  // namespace

std::string DefaultCacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // A relative XDG_CACHE_HOME is ignored in favour of the home folder.
  if (cache != nullptr && cache[0] == '/') return std::string(cache) + "/harkdeck";
  const char* home = std::getenv("HOME");
  // With HOME unset this is "/.cache/harkdeck".
  return std::string(home != nullptr ? home : "") + "/.cache/harkdeck";
}

std::string SummaryCachePath(const std::string& cacheFolder, std::uint64_t device,
                             std::uint64_t inode, const std::string& name, int level) {
  return cacheFolder + "/summary-" + std::to_string(device) + "-" + std::to_string(inode) + "-" +
         std::to_string(level) + "-" + name + ".json";
}

std::string CachedSummaryText(const CRecordingSummary& s, int level) {
  CJson transmissions = CJson::array();
  for (const CTransmission& t : s.transmissions) transmissions.push_back(TransmissionRow(t));
  CJson minutes = CJson::array();
  for (const CMinuteTalk& m : s.minutes) {
    minutes.push_back(CJson::array({m.minuteTime, m.recorded, m.talk}));
  }
  const CJson json = {
      {"version", kCacheVersion},
      {"level", level},
      {"name", s.name},
      {"record_bytes", s.recordBytes},
      {"blocks", s.blocks},
      {"first", s.first},
      {"last", s.last},
      {"earliest", s.earliest},
      {"latest", s.latest},
      {"open", TransmissionRow(s.splitter.current)},
      {"quiet_blocks", s.splitter.quietBlocks},
      {"transmissions", std::move(transmissions)},
      {"minutes", std::move(minutes)},
  };
  return json.dump();
}

std::optional<CRecordingSummary> ParseCachedSummary(const std::string& text, int level) {
  // With exceptions off, bad JSON yields a discarded value instead of throwing.
  const CJson json = CJson::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  // at() and get() throw on missing keys or wrong types; the catch below turns that into nothing.
  try {
    if (json.at("version").get<int>() != kCacheVersion || json.at("level").get<int>() != level)
      return std::nullopt;
    CRecordingSummary s;
    s.name = json.at("name").get<std::string>();
    s.recordBytes = json.at("record_bytes").get<int>();
    s.blocks = json.at("blocks").get<std::int64_t>();
    s.first = json.at("first").get<Time64>();
    s.last = json.at("last").get<Time64>();
    s.earliest = json.at("earliest").get<Time64>();
    s.latest = json.at("latest").get<Time64>();
    s.splitter.current = TransmissionOfRow(json.at("open"));
    s.splitter.quietBlocks = json.at("quiet_blocks").get<std::int64_t>();
    // nextBlock is not stored; the splitter resumes right after the summarised blocks.
    s.splitter.nextBlock = s.blocks;
    for (const CJson& row : json.at("transmissions")) {
      s.transmissions.push_back(TransmissionOfRow(row));
    }
    for (const CJson& row : json.at("minutes")) {
      s.minutes.push_back(
          {row.at(0).get<Time64>(), row.at(1).get<std::int64_t>(), row.at(2).get<std::int64_t>()});
    }
    if (!Consistent(s)) return std::nullopt;
    return s;
  } catch (const CJson::exception&) {
    return std::nullopt;
  }
}

std::optional<CRecordingSummary> ReadCachedSummary(const std::string& path, int level) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return ParseCachedSummary(std::string(std::istreambuf_iterator<char>(in), {}), level);
}

std::optional<CRecordingSummary> UpToDateSummary(const std::string& wavePath,
                                                 const std::string& cacheFolder, int level,
                                                 std::string& error, CSummaryWork* work) {
  CRecording recording;
  if (!OpenRecording(wavePath, "", CByteFile::CMode::kReadUnlocked, CTimeFileNeed::kRequired,
                     recording, error))
    return std::nullopt;
  struct stat info {};
  // Device and inode come from lstat of the path itself, so a link is keyed as the link, not its
  // target.
  if (::lstat(wavePath.c_str(), &info) != 0) {
    error = wavePath + " cannot be examined.";
    return std::nullopt;
  }
  const std::string name = std::filesystem::path(wavePath).filename().string();
  const std::string cachePath =
      SummaryCachePath(cacheFolder, info.st_dev, info.st_ino, name, level);
  std::optional<CRecordingSummary> summary = ReadCachedSummary(cachePath, level);
  // The name check keeps a file reused under another name from taking this cache entry.
  if (summary && (summary->name != name || !StartsAsSummarised(recording, *summary)))
    summary.reset();
  CSummaryWork done;
  done.fromCache = summary.has_value();
  if (!summary) {
    summary.emplace();
    summary->name = name;
    summary->recordBytes = recording.recordSize;
  }
  done.blocksRead = ExtendSummary(recording, level, *summary, error);
  if (done.blocksRead < 0) return std::nullopt;
  // The file is written when new blocks were read or no cache was used; an unchanged cache is left
  // as it is.
  if (done.blocksRead > 0 || !done.fromCache) {
    WriteAtomically(cachePath, CachedSummaryText(*summary, level));
  }
  if (work != nullptr) *work = done;
  return summary;
}

}  // namespace harkdeck
