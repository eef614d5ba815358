/*
 * Keeps a per-channel index of recordings that one worker thread builds and refreshes. Refresh and
 * WaitUntilCurrent raise a wanted-scan counter under m_workMutex, and Work runs Scan without that
 * lock. Scan lists each folder, compares file signatures, drops vanished entries, then summarises
 * changed files one at a time, storing each result under m_entriesMutex as soon as it is ready.
 * Readers copy entries under the shared lock and read summaries from the cache file, rebuilding
 * one that is missing.
 */
#include "tool/room/catalogue.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "files/recording_names.h"
#include "tool/recording.h"
#include "tool/room/summary_cache.h"

namespace harkdeck {

namespace {

// The wave file's and the time file's identity, size and modification time;
// a time file that is missing counts as one of size -1.
std::optional<std::vector<std::int64_t>> SignatureOf(const std::string& wavePath) {
  struct stat wave {};
  // lstat does not follow links, so a symbolic link is not a regular file here and is skipped.
  if (::lstat(wavePath.c_str(), &wave) != 0 || !S_ISREG(wave.st_mode)) return std::nullopt;
  struct stat time {};
  // A missing time file keeps the zeroed struct, so its size becomes -1 and its time 0. When the
  // time file appears later, the signature changes and the recording is summarised again.
  if (::lstat(TimeFilePathFor(wavePath).c_str(), &time) != 0) time.st_size = -1;
  const auto nanoseconds = [](const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
  };
  return std::vector<std::int64_t>{static_cast<std::int64_t>(wave.st_dev),
                                   static_cast<std::int64_t>(wave.st_ino),
                                   wave.st_size,
                                   nanoseconds(wave.st_mtim),
                                   time.st_size,
                                   nanoseconds(time.st_mtim)};
}

std::vector<CLocalDay> DaysOf(const CRecordingSummary& summary) {
  std::set<CLocalDay> days;
  for (const CMinuteTalk& minute : summary.minutes) {
    // A minute that LocalDayOf cannot place is left out. The set removes duplicates and sorts, so
    // the days come out ascending.
    if (const auto day = LocalDayOf(minute.minuteTime)) days.insert(*day);
  }
  return {days.begin(), days.end()};
}

// The first dated block whose record is at or after `at`.
std::optional<CLocatedBlock> FirstBlockFrom(const std::string& wavePath, Time64 at) {
  CRecording recording;
  std::string error;
  if (!OpenRecording(wavePath, "", CByteFile::CMode::kReadUnlocked, CTimeFileNeed::kRequired,
                     recording, error))
    return std::nullopt;
  CTimeRecordCursor times = DatedRecords(recording);
  Time64 time = 0;
  // Records are read in file order, and the first one at or after at wins, so the search stops
  // early without reading the rest of the file.
  while (times.Next(time)) {
    if (time >= at) {
      return CLocatedBlock{std::filesystem::path(wavePath).filename().string(),
                           recording.recordSize, times.Record(), time};
    }
  }
  return std::nullopt;
}

}  // namespace

CCatalogue::CCatalogue(CChannels channels, std::string cacheFolder, int level)
    : m_channels(std::move(channels)), m_cacheFolder(std::move(cacheFolder)), m_level(level) {
  // An empty map is created for every label, so Scan can use at() without throwing.
  for (const CChannel& channel : m_channels) m_entries[channel.label];
  // m_scansWanted starts at 1 and m_scansStarted at 0, so the worker scans at once without anyone
  // asking.
  m_worker = std::thread([this] { Work(); });
}

CCatalogue::~CCatalogue() {
  {
    const std::lock_guard lock(m_workMutex);
    m_stop = true;
  }
  // Both condition variables are woken, so the worker and any thread blocked in WaitUntilCurrent
  // see m_stop and return.
  m_workWanted.notify_all();
  m_workDone.notify_all();
  m_worker.join();
}

bool CCatalogue::HasChannel(const std::string& label) const { return !FolderOf(label).empty(); }

std::string CCatalogue::FolderOf(const std::string& label) const {
  for (const CChannel& channel : m_channels) {
    if (channel.label == label) return channel.folder;
  }
  return {};
}

void CCatalogue::Refresh() {
  {
    const std::lock_guard lock(m_workMutex);
    const auto now = std::chrono::steady_clock::now();
    // Refresh calls within kRescanInterval of the last one are dropped, since the pending or
    // running scan will cover them.
    if (now - m_lastRefresh < kRescanInterval) return;
    m_lastRefresh = now;
    ++m_scansWanted;
  }
  m_workWanted.notify_one();
}

void CCatalogue::WaitUntilCurrent() {
  std::unique_lock lock(m_workMutex);
  const std::uint64_t wanted = ++m_scansWanted;
  m_workWanted.notify_one();
  // A scan already running when this is called may have listed the folder too early. Waiting for
  // the count that was just raised forces a scan that starts after this call.
  m_workDone.wait(lock, [&] { return m_stop || m_scansFinished >= wanted; });
}

void CCatalogue::Work() {
  std::unique_lock lock(m_workMutex);
  while (true) {
    m_workWanted.wait(lock, [this] { return m_stop || m_scansWanted > m_scansStarted; });
    if (m_stop) return;
    // Several requests made during one scan are merged: the next scan covers all of them at once.
    m_scansStarted = m_scansWanted;
    lock.unlock();
    // The work lock is released during the scan, so Refresh and WaitUntilCurrent never block
    // behind disk work.
    Scan();
    lock.lock();
    m_scansFinished = m_scansStarted;
    m_workDone.notify_all();
  }
}

void CCatalogue::Scan() {
  struct CFound {
    std::string label;
    std::string name;
    std::string wavePath;
    std::vector<std::int64_t> signature;
    // A recording that grew keeps serving its summary until brought up to
    // date, so only a new one counts as not summarised yet.
    bool isNew = false;
  };
  std::vector<CFound> changed;
  std::int64_t found = 0;
  std::int64_t newlyFound = 0;
  for (const CChannel& channel : m_channels) {
    std::set<std::string> present;
    std::error_code code;
    for (const auto& file : std::filesystem::directory_iterator(channel.folder, code)) {
      const std::string name = file.path().filename().string();
      if (!IsRecordingWaveFileName(name)) continue;
      const auto signature = SignatureOf(file.path().string());
      if (!signature) continue;
      present.insert(name);
      ++found;
      // Only a shared lock is taken for the comparison, so readers are not held up while the
      // folder is listed.
      std::shared_lock lock(m_entriesMutex);
      const CEntries& entries = m_entries.at(channel.label);
      const auto known = entries.find(name);
      const bool isNew = known == entries.end();
      if (isNew || known->second.signature != *signature) {
        changed.push_back({channel.label, name, file.path().string(), *signature, isNew});
        newlyFound += isNew ? 1 : 0;
      }
    }
    const std::unique_lock lock(m_entriesMutex);
    // Entries whose wave file is gone, or is no longer a regular file, are removed after each
    // channel's listing.
    std::erase_if(m_entries.at(channel.label),
                  [&](const auto& entry) { return !present.contains(entry.first); });
  }
  m_found = found;
  // Only new recordings lower this count; grown ones keep serving their old summary, and the count
  // rises again as each new one is done.
  m_summarised = found - newlyFound;

  for (const CFound& file : changed) {
    {
      const std::lock_guard lock(m_workMutex);
      // Stop is checked between files, so the destructor waits for at most one summary to finish.
      if (m_stop) return;
    }
    CCatalogueEntry entry;
    entry.name = file.name;
    entry.signature = file.signature;
    // earliest 1 with latest 0 is stored when summarising fails or finds no block, so such an
    // entry overlaps no span and is skipped by Locate.
    entry.earliest = 1;
    std::string error;
    if (const auto summary = UpToDateSummary(file.wavePath, m_cacheFolder, m_level, error)) {
      // The cache path is keyed by the wave file's device and inode (signature[0] and [1])
      // together with its name and the level.
      entry.cachePath =
          SummaryCachePath(m_cacheFolder, static_cast<std::uint64_t>(file.signature[0]),
                           static_cast<std::uint64_t>(file.signature[1]), file.name, m_level);
      if (summary->blocks > 0) {
        entry.earliest = summary->earliest;
        entry.latest = summary->latest;
        entry.days = DaysOf(*summary);
      }
    }
    {
      const std::unique_lock lock(m_entriesMutex);
      m_entries.at(file.label)[file.name] = std::move(entry);
    }
    if (file.isNew) ++m_summarised;
  }
}

std::vector<CCatalogueEntry> CCatalogue::EntriesOf(const std::string& label) const {
  std::vector<CCatalogueEntry> copies;
  // Entries are copied under the shared lock, so callers then read cache files without holding it.
  const std::shared_lock lock(m_entriesMutex);
  const auto channel = m_entries.find(label);
  if (channel == m_entries.end()) return copies;
  for (const auto& [name, entry] : channel->second) copies.push_back(entry);
  return copies;
}

std::vector<CLocalDay> CCatalogue::Days(const std::string& label) const {
  std::set<CLocalDay> days;
  const std::shared_lock lock(m_entriesMutex);
  const auto channel = m_entries.find(label);
  if (channel == m_entries.end()) return {};
  for (const auto& [name, entry] : channel->second)
    days.insert(entry.days.begin(), entry.days.end());
  return {days.begin(), days.end()};
}

std::vector<CSummarisedRecording> CCatalogue::SummariesOverlapping(const std::string& label,
                                                                   Time64 from, Time64 to) const {
  std::vector<CCatalogueEntry> entries = EntriesOf(label);
  std::erase_if(entries,
                [&](const CCatalogueEntry& e) { return e.earliest >= to || e.latest < from; });
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.earliest != b.earliest ? a.earliest < b.earliest : a.name < b.name;
  });
  const std::string folder = FolderOf(label);
  std::vector<CSummarisedRecording> summaries;
  for (const CCatalogueEntry& entry : entries) {
    // The worker keeps the cache file up to date; one removed meanwhile is
    // built again here.
    std::optional<CRecordingSummary> summary = ReadCachedSummary(entry.cachePath, m_level);
    std::string error;
    if (!summary)
      summary = UpToDateSummary(folder + "/" + entry.name, m_cacheFolder, m_level, error);
    if (summary) summaries.push_back({entry.name, std::move(*summary)});
  }
  return summaries;
}

std::optional<CLocatedBlock> CCatalogue::Locate(const std::string& label, Time64 at) const {
  std::vector<CCatalogueEntry> entries = EntriesOf(label);
  // Only recordings holding a record at or after at remain. Earlier-starting recordings are tried
  // first, and the first one with a matching block is returned.
  std::erase_if(entries, [&](const CCatalogueEntry& e) { return e.latest < at; });
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.earliest != b.earliest ? a.earliest < b.earliest : a.name < b.name;
  });
  const std::string folder = FolderOf(label);
  for (const CCatalogueEntry& entry : entries) {
    if (auto block = FirstBlockFrom(folder + "/" + entry.name, at)) return block;
  }
  return std::nullopt;
}

}  // namespace harkdeck
