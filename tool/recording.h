#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/byte_file.h"
#include "files/time_file.h"
#include "files/time_value.h"
#include "files/wave_format.h"
#include "files/wave_header.h"

namespace harkdeck {

enum class CTimeFileNeed { kRequired, kOptional };

// A recording as the tool sees it: the wave file, checked to be one of ours,
// and its time file, with the sizes that say how much of each is usable.
struct CRecording {
  std::string wavePath;
  std::string timePath;
  CByteFile wave;
  CByteFile time;
  bool hasTimeFile = false;

  std::uint32_t riffSize = 0;
  std::uint32_t audioBytesField = 0;
  CWaveFormat format;
  std::int64_t waveBytes = 0;
  std::int64_t timeBytes = 0;
  int recordSize = 8;

  std::int64_t AudioBytes() const { return waveBytes - kWaveHeaderBytes; }
  // Whole blocks; a partial last block is left out of everything but repair.
  std::int64_t Blocks() const { return AudioBytes() / kBlockBytes; }
  std::int64_t PartialBlockBytes() const { return AudioBytes() % kBlockBytes; }
  std::int64_t Records() const { return hasTimeFile ? timeBytes / recordSize : 0; }
  // Blocks that have a time record: the only ones whose time is known.
  std::int64_t DatedBlocks() const;
};

// Opens the wave file and the time file (timePath, or the one named after
// the wave file when empty) and checks the header. False, with a message that
// names the file and what is wrong with it, when the wave file is not a
// recording of ours or a file cannot be opened; a missing time file is an
// error only when it is required.
bool OpenRecording(const std::string& wavePath, const std::string& timePath, CByteFile::CMode mode,
                   CTimeFileNeed need, CRecording& recording, std::string& error);

// What is amiss but still lets the recording be read: a partial last block,
// blocks without a time record, records past the last block.
std::vector<std::string> RecordingWarnings(const CRecording& recording);

// The time records of the dated blocks in order, from the file's start.
CTimeRecordCursor DatedRecords(CRecording& recording);

}  // namespace harkdeck
