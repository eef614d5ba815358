/*
 * Deletes whole recordings from a folder, oldest first by last time record, while the recordings
 * are older than keepDays or the file system has less than keepFree bytes free. FindRecordings
 * lists and sorts the candidates. The modification time stands in for a recording whose time file
 * gives no last record. DeleteRecording takes non-waiting exclusive locks on both files through
 * CHeldFile, so a file the recorder holds is reported and kept, not deleted. PruneRecordings asks
 * the injected CFreeSpace again after each deletion, while a dry run adds what it would free to
 * the starting figure.
 */
#include "tool/prune.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "files/byte_file.h"
#include "files/recording_names.h"
#include "files/time_file.h"
#include "tool/report_text.h"

namespace harkdeck {

namespace {

constexpr Time64 kSecondsPerDay = 86400;

// last is the sort key: the last time record, or the wave file's modification time when there is
// none.
struct CPruneCandidate {
  std::string name;
  std::string wavePath;
  std::string timePath;
  bool hasTimeFile = false;
  Time64 last = 0;
};

// The last time record, or nothing when the time file cannot be read or
// holds no record.
std::optional<Time64> LastTimeRecord(const CPruneCandidate& candidate) {
  CByteFile time;
  const std::optional<std::uint64_t> waveBytes = FileSize(candidate.wavePath);
  if (!candidate.hasTimeFile || !waveBytes ||
      !time.Open(candidate.timePath, CByteFile::CMode::kRead))
    return std::nullopt;
  // The record count is rounded down, so a cut-short trailing record is ignored. A file of 20
  // bytes with 8-byte records gives 2 records.
  const int recordSize = TimeRecordSizeOf(time, candidate.wavePath, *waveBytes);
  const std::int64_t records = time.Length() / recordSize;
  if (records <= 0) return std::nullopt;
  CTimeRecordCursor cursor(time, recordSize);
  Time64 last = 0;
  // Only the last whole record is read, at (records - 1) * recordSize, which is offset 8 in the
  // example above.
  if (!cursor.ReadAt((records - 1) * recordSize, last)) return std::nullopt;
  return last;
}

Time64 ModificationTime(const std::filesystem::path& path) {
  struct stat info {};
  // lstat reads a link's own time, not its target's. A failure gives 0, which sorts such a
  // recording first, as the oldest.
  return ::lstat(path.c_str(), &info) == 0 ? static_cast<Time64>(info.st_mtime) : 0;
}

bool IsRegularFile(const std::filesystem::path& path) {
  std::error_code error;
  // symlink_status does not follow links, so a link is not regular, and an error also counts as
  // not regular.
  return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::regular;
}

// The recordings in a folder, oldest first; a lone time file is none.
std::optional<std::vector<CPruneCandidate>> FindRecordings(const std::string& folder,
                                                           std::ostream& err) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) {
    err << "Cannot read the folder " << folder << ": " << error.message()
        << ". Name a folder of recordings that can be read.\n";
    return std::nullopt;
  }
  std::vector<CPruneCandidate> candidates;
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    // Names outside the recorder's naming, links and non-regular entries are passed over.
    if (!IsRecordingWaveFileName(name) || !IsRegularFile(entry.path())) continue;
    CPruneCandidate candidate{name, entry.path().string(), TimeFilePathFor(entry.path().string())};
    candidate.hasTimeFile = IsRegularFile(candidate.timePath);
    candidate.last = LastTimeRecord(candidate).value_or(ModificationTime(entry.path()));
    candidates.push_back(std::move(candidate));
  }
  // Equal times fall back to the name, so the order is the same on every run.
  std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
    return a.last != b.last ? a.last < b.last : a.name < b.name;
  });
  return candidates;
}

// Whole bytes up to 1023, then one decimal in K, M, G or T. 1536 gives "1.5K", and 5 GiB gives
// "5.0G". Values past 1024T stay in T.
std::string SizeText(std::uint64_t bytes) {
  const char units[] = "KMGT";
  if (bytes < 1024) return std::to_string(bytes) + " bytes";
  double value = static_cast<double>(bytes) / 1024;
  int unit = 0;
  while (value >= 1024 && unit < 3) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%c", value, units[unit]);
  return text;
}

// An open file held against the recorder, closed at the end of its life.
class CHeldFile {
 public:
  CHeldFile() = default;
  ~CHeldFile() {
    if (m_fd >= 0) ::close(m_fd);
  }
  CHeldFile(const CHeldFile&) = delete;
  CHeldFile& operator=(const CHeldFile&) = delete;

  // Opens without following a link and takes the exclusive lock without
  // waiting: the recorder holds it on both files while it writes them.
  bool Hold(const std::string& path, std::string& failure) {
    m_fd = OpenRegularFile(path, O_RDONLY | O_NOFOLLOW, CFileLock::kExclusive, &failure);
    return m_fd >= 0;
  }
  std::uint64_t Bytes() const {
    struct stat info {};
    // A failed fstat reports 0 bytes.
    return ::fstat(m_fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  }

 private:
  int m_fd = -1;
};

// Deletes the two files of a recording while holding both, or neither when
// either cannot be held; the bytes they took in freed.
bool DeleteRecording(const CPruneCandidate& candidate, bool dryRun, std::uint64_t& freed,
                     std::ostream& err) {
  CHeldFile wave;
  CHeldFile time;
  std::string failure;
  // The wave file is held first. The time file is held only when it exists. failure carries the
  // message of whichever Hold failed.
  const bool held = wave.Hold(candidate.wavePath, failure) &&
                    (!candidate.hasTimeFile || time.Hold(candidate.timePath, failure));
  if (!held) {
    err << "Kept " << candidate.name << ": " << failure
        << " (the recorder may be writing it); it is left for a later run.\n";
    return false;
  }
  // Sizes are read while both files are held and before any removal, so a dry run reports them
  // too.
  freed = wave.Bytes() + (candidate.hasTimeFile ? time.Bytes() : 0);
  if (dryRun) return true;
  std::error_code error;
  // The wave file first: a time file left alone is no recording and is not
  // mistaken for one.
  if (!std::filesystem::remove(candidate.wavePath, error) ||
      (candidate.hasTimeFile && !std::filesystem::remove(candidate.timePath, error))) {
    // error holds the code of the remove that failed. A wave file already removed stays removed
    // when its time file then fails.
    err << "Could not delete " << candidate.name << ": " << error.message()
        << ". Check the folder's permissions.\n";
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::uint64_t> FreeSpaceOf(const std::string& folder) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return std::nullopt;
  // f_bavail counts the blocks open to unprivileged users, and f_frsize is the unit they are
  // counted in.
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

std::optional<std::uint64_t> ParseSizeText(const std::string& text) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // Digits with at most one trailing letter are accepted. "", "K" and "12KB" give nothing.
  if (digits == 0 || text.size() - digits > 1) return std::nullopt;
  std::uint64_t unit = 1;
  if (digits < text.size()) {
    const std::string units = "KMGT";
    const std::size_t power = units.find(text[digits]);
    if (power == std::string::npos) return std::nullopt;
    // K is at index 0 and gives 1 << 10; T is at index 3 and gives 1 << 40. "20G" becomes 20 *
    // 2^30 = 21474836480.
    unit = std::uint64_t{1} << (10 * (power + 1));
  }
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const std::uint64_t digit = static_cast<std::uint64_t>(text[i] - '0');
    // Overflow is checked before the multiply-add, so a run of digits past 64 bits gives nothing
    // rather than wrapping.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  // The suffix can overflow a value that fit on its own.
  if (value > UINT64_MAX / unit) return std::nullopt;
  return value * unit;
}

bool PruneRecordings(const std::string& folder, const CPruneRules& rules, bool dryRun, Time64 now,
                     const CFreeSpace& freeSpace, std::ostream& out, std::ostream& err) {
  const auto candidates = FindRecordings(folder, err);
  if (!candidates) return false;
  const std::optional<std::uint64_t> startFree =
      rules.keepFree ? freeSpace(folder) : std::optional<std::uint64_t>{};
  if (rules.keepFree && !startFree) {
    err << "Cannot tell the free space of " << folder
        << "; nothing was deleted. Run --keep-days alone or check the folder.\n";
    return false;
  }
  std::uint64_t total = 0;
  int deleted = 0;
  bool allDone = true;
  // A dry run frees nothing, so what it would free counts as free.
  const auto freeNow = [&]() {
    // When a real run cannot read the free space, 0 stands in, so it counts as too full and
    // deletion goes on.
    return dryRun ? *startFree + total : freeSpace(folder).value_or(0);
  };
  for (const CPruneCandidate& candidate : *candidates) {
    // With keepDays 30, anything whose last time is before now - 2592000 goes. Every candidate is
    // checked; the loop never stops early.
    const bool tooOld = rules.keepDays && candidate.last < now - *rules.keepDays * kSecondsPerDay;
    const bool tooFull = rules.keepFree && freeNow() < *rules.keepFree;
    if (!tooOld && !tooFull) continue;
    std::uint64_t freed = 0;
    // A recording that cannot be held or removed does not end the run, but the result becomes
    // false.
    if (!DeleteRecording(candidate, dryRun, freed, err)) {
      allDone = false;
      continue;
    }
    total += freed;
    ++deleted;
    out << (dryRun ? "Would delete " : "Deleted ") << candidate.name
        << (candidate.hasTimeFile ? " and its time file" : " (it has no time file)") << ", last "
        << DateTimeText(candidate.last) << ": " << SizeText(freed) << '\n';
  }
  out << (dryRun ? "Would free " : "Freed ") << SizeText(total) << " in " << deleted
      << (deleted == 1 ? " recording" : " recordings") << ".\n";
  // This only warns; the result still reflects only deletions that failed.
  if (rules.keepFree && freeNow() < *rules.keepFree) {
    err << "Still less than " << SizeText(*rules.keepFree) << " free on the file system of "
        << folder << " after this run. Free space another way.\n";
  }
  return allDone;
}

}  // namespace harkdeck
