/*
 * Opens a recording's wave file and time file into a CRecording. It checks the wave header, names
 * the time file after the wave file when none is given, and records the sizes. Everything later
 * reads these fields: the warnings, DatedRecords, info and repair. OpenExisting turns a failed
 * status check or open into a message that names the file. DatedBlocks, the smaller of the
 * whole-block count and the whole-record count, limits what RecordingWarnings counts and what
 * DatedRecords reads.
 */
#include "tool/recording.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "files/datetime_text.h"
#include "files/recording_names.h"
#include "files/time_file.h"
#include "files/wave_header.h"

namespace harkdeck {

namespace {

bool OpenExisting(const std::string& path, CByteFile::CMode mode, CByteFile& file,
                  std::string& error) {
  std::error_code code;
  const auto status = std::filesystem::status(path, code);
  // A missing file is left to the "no such file" message below; any other status error is reported
  // here.
  if (code && code != std::errc::no_such_file_or_directory) {
    error = path + " cannot be reached: " + code.message() + ". Check the path and its links.";
    return false;
  }
  if (!std::filesystem::exists(status)) {
    error = path + ": no such file.";
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    error = path + " is not a regular file.";
    return false;
  }
  if (file.Open(path, mode)) return true;
  const bool reading = mode == CByteFile::CMode::kRead || mode == CByteFile::CMode::kReadUnlocked;
  // EWOULDBLOCK is taken to mean the file is locked by another process, and the message names who
  // may hold it.
  if (errno == EWOULDBLOCK) {
    error = path + " is in use: a recording still running, or another harkdeck-tool " +
            (reading ? "repairing it" : "reading or repairing it") +
            ". Try again when it has finished.";
  } else if (errno == EACCES || errno == EPERM || errno == EROFS) {
    error = path + " cannot be opened for " + (reading ? "reading" : "writing") + ": " +
            std::strerror(errno) + ". " +
            (reading ? "Give yourself read permission." : "Make it writable, or repair a copy.");
  } else {
    error = path + " cannot be opened: " + std::strerror(errno) + ".";
  }
  return false;
}

}  // namespace

// With 10 blocks and 12 records, 10 blocks are dated.
std::int64_t CRecording::DatedBlocks() const { return std::min(Blocks(), Records()); }

bool OpenRecording(const std::string& wavePath, const std::string& timePath, CByteFile::CMode mode,
                   CTimeFileNeed need, CRecording& recording, std::string& error) {
  recording.wavePath = wavePath;
  if (!OpenExisting(wavePath, mode, recording.wave, error)) return false;
  recording.waveBytes = recording.wave.Length();
  const CWaveHeader header = ReadWaveHeader(recording.wave);
  // The format is stored before the fault check, so it is filled in even when the header is
  // rejected.
  recording.format = header.format;
  if (header.fault != CHeaderFault::kNone) {
    error = wavePath + " is not a Harkdeck recording: " + WaveHeaderFaultText(header) + ".";
    return false;
  }
  recording.riffSize = header.riffSize;
  recording.audioBytesField = header.audioBytesField;

  recording.timePath = timePath.empty() ? TimeFilePathFor(wavePath) : timePath;
  // An empty name, or one equal to the wave path, means no time file name could be derived.
  if (recording.timePath.empty() || recording.timePath == wavePath) {
    error = "The time file of " + wavePath +
            " cannot be named: its name does not end in \".wav\". Name it with --time FILE.";
    return false;
  }
  std::error_code code;
  // exists with an error code returns false on error, so an unreachable optional time file counts
  // as absent. recordSize then keeps its default, and Records() is 0.
  if (need == CTimeFileNeed::kOptional && !std::filesystem::exists(recording.timePath, code)) {
    recording.hasTimeFile = false;
    return true;
  }
  if (!OpenExisting(recording.timePath, mode, recording.time, error)) return false;
  recording.hasTimeFile = true;
  recording.timeBytes = recording.time.Length();
  recording.recordSize =
      TimeRecordSizeOf(recording.time, wavePath, static_cast<std::uint64_t>(recording.waveBytes));
  return true;
}

std::vector<std::string> RecordingWarnings(const CRecording& recording) {
  std::vector<std::string> warnings;
  if (recording.PartialBlockBytes() != 0) {
    warnings.push_back(recording.wavePath + " ends in a partial block of " +
                       std::to_string(recording.PartialBlockBytes()) +
                       " bytes, left out here; repair cuts it.");
  }
  // Without a time file there are no records to compare, so only the partial block is warned
  // about.
  if (!recording.hasTimeFile) return warnings;
  // With 100 blocks and 90 records, 10 blocks are warned about as undated.
  const std::int64_t undated = recording.Blocks() - recording.DatedBlocks();
  if (undated > 0) {
    warnings.push_back(std::to_string(undated) + " of " + std::to_string(recording.Blocks()) +
                       " blocks have no time record in " + recording.timePath +
                       " and are left out.");
  }
  // With 95 blocks and 100 records, 5 records are warned about as extra.
  const std::int64_t extra = recording.Records() - recording.DatedBlocks();
  if (extra > 0) {
    warnings.push_back(recording.timePath + " holds " + std::to_string(extra) +
                       " time records past the last block; repair drops them.");
  }
  return warnings;
}

CTimeRecordCursor DatedRecords(CRecording& recording) {
  // The cursor stops at DatedBlocks, so records past the last block are never read.
  return CTimeRecordCursor(recording.time, recording.recordSize, recording.DatedBlocks());
}

}  // namespace harkdeck
