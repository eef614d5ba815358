#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/time_file.h"
#include "files/time_value.h"
#include "tool/recording.h"
#include "tool/transmissions.h"

namespace harkdeck {

// The blocks dated in one minute of Unix time and, of them, those in a
// transmission.
struct CMinuteTalk {
  Time64 minuteTime = 0;
  std::int64_t recorded = 0;
  std::int64_t talk = 0;

  bool operator==(const CMinuteTalk&) const = default;
};

// What the listening room shows of a recording, from one reading of its dated
// blocks. It keeps where the splitter stands, so a recording that has grown
// since is brought up to date by reading only its new blocks.
struct CRecordingSummary {
  std::string name;
  int recordBytes = kLongTimeRecordBytes;
  std::int64_t blocks = 0;
  Time64 first = 0;
  Time64 last = 0;
  // A clock set back makes these differ from first and last.
  Time64 earliest = 0;
  Time64 latest = 0;
  // The transmissions ended so far; one still open is in splitter.
  std::vector<CTransmission> transmissions;
  // In the order of the blocks: a clock set back gives a minute a second row.
  std::vector<CMinuteTalk> minutes;
  CTransmissionSplitter::CState splitter;

  // Every transmission, one still open at the last block included.
  std::vector<CTransmission> AllTransmissions() const;

  bool operator==(const CRecordingSummary&) const = default;
};

// The Unix second at which the minute holding t starts.
Time64 MinuteStart(Time64 t);

// Reads the dated blocks of recording past summary.blocks, blocks above level
// being loud, into summary. The blocks read, or -1 with a message in error
// when a file could not be read.
std::int64_t ExtendSummary(CRecording& recording, int level, CRecordingSummary& summary,
                           std::string& error);

}  // namespace harkdeck
