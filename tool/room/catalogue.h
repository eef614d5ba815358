#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "files/time_value.h"
#include "tool/room/channels.h"
#include "tool/room/local_day.h"
#include "tool/room/recording_summary.h"

namespace harkdeck {

// A recording of a channel as the room's catalogue holds it while the server
// runs: small whatever the recording's length, since the summaries of a day
// are read from the cache when the day is asked for.
struct CCatalogueEntry {
  std::string name;
  std::string cachePath;
  Time64 earliest = 0;
  Time64 latest = 0;
  // Local days that hold a block, ascending.
  std::vector<CLocalDay> days;
  // What the files looked like when summarised; any change means reading
  // again. A recording that could not be summarised has no days and an
  // earliest record after its latest, so it overlaps nothing.
  std::vector<std::int64_t> signature;
};

// The block at or after a date-time in a recording.
struct CLocatedBlock {
  std::string name;
  int recordBytes = 0;
  std::int64_t block = 0;
  Time64 time = 0;
};

// A recording and its summary, as a day shows it.
struct CSummarisedRecording {
  std::string name;
  CRecordingSummary summary;
};

// The recordings of the room's channels, summarised by one thread of its own
// into the cache, and rescanned on request when a folder may have changed.
// Safe for any number of threads asking at once; they see what is done so
// far, so a first start over a large folder serves part of it at once.
class CCatalogue {
 public:
  // A folder is looked at again at most this often, however many ask; a
  // page following a recording sees a new transmission within two.
  static constexpr std::chrono::seconds kRescanInterval{1};

  // Blocks above level are loud.
  CCatalogue(CChannels channels, std::string cacheFolder, int level);
  ~CCatalogue();
  CCatalogue(const CCatalogue&) = delete;
  CCatalogue& operator=(const CCatalogue&) = delete;

  const CChannels& Channels() const { return m_channels; }
  bool HasChannel(const std::string& label) const;
  // The folder of a channel; empty for a label that is none.
  std::string FolderOf(const std::string& label) const;

  // Recordings found by the last scan and, of them, those summarised.
  std::int64_t RecordingsFound() const { return m_found.load(); }
  std::int64_t RecordingsSummarised() const { return m_summarised.load(); }

  // Asks for a scan for new and grown recordings unless one was asked for
  // less than kRescanInterval ago; does not wait for it.
  void Refresh();
  // Scans now and waits until everything found is summarised.
  void WaitUntilCurrent();

  // The local days of a channel that hold a block, ascending.
  std::vector<CLocalDay> Days(const std::string& label) const;
  // The summaries of a channel's recordings holding a second of [from, to),
  // by their earliest record.
  std::vector<CSummarisedRecording> SummariesOverlapping(const std::string& label, Time64 from,
                                                         Time64 to) const;
  // The first block whose record is at or after `at`, in the earliest
  // recording that has one.
  std::optional<CLocatedBlock> Locate(const std::string& label, Time64 at) const;

 private:
  void Work();
  void Scan();
  // Entries by name, for each channel.
  using CEntries = std::map<std::string, CCatalogueEntry>;
  std::vector<CCatalogueEntry> EntriesOf(const std::string& label) const;

  const CChannels m_channels;
  const std::string m_cacheFolder;
  const int m_level;

  mutable std::shared_mutex m_entriesMutex;
  std::map<std::string, CEntries> m_entries;

  std::atomic<std::int64_t> m_found{0};
  std::atomic<std::int64_t> m_summarised{0};

  std::mutex m_workMutex;
  std::condition_variable m_workWanted;
  std::condition_variable m_workDone;
  std::uint64_t m_scansWanted = 1;
  std::uint64_t m_scansStarted = 0;
  std::uint64_t m_scansFinished = 0;
  std::chrono::steady_clock::time_point m_lastRefresh = std::chrono::steady_clock::now();
  bool m_stop = false;
  std::thread m_worker;
};

}  // namespace harkdeck
