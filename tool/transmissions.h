#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "files/block_level.h"
#include "files/time_file.h"
#include "files/time_value.h"
#include "tool/recording.h"

namespace harkdeck {

// A run of blocks from a loud block to the last loud block after it and the
// hang, whose time records step by at most one second.
struct CTransmission {
  std::int64_t firstBlock = 0;
  std::int64_t blocks = 0;
  Time64 start = 0;
  Time64 end = 0;

  bool operator==(const CTransmission&) const = default;
};

// A block stamped next belongs to the transmission of the block before it,
// stamped previous. Records repeat about five times a second, so a step of
// 0 or 1 s is the same transmission; a longer step is a stretch the gate left
// out, and a step back is a clock that was set back.
bool ContinuesTransmission(Time64 previous, Time64 next);

// A block is loud above the threshold, as it opens the recorder's gate;
// threshold 0 makes every block loud, so only gaps in time end transmissions.
bool IsLoudBlock(double level, int threshold);

// Quiet blocks that stay in a transmission after its last loud block: those
// the gate keeps while its hang counts down from kVoxHangBlocks.
inline constexpr std::int64_t kHangBlocks = kVoxHangBlocks - 1;

// Cuts consecutive blocks, fed one at a time with their time record and
// whether they are loud, into transmissions. A transmission starts at a loud
// block and ends after the hang that follows its last loud block, at a gap in
// time, or at the last block.
class CTransmissionSplitter {
 public:
  // Where the splitter stands: kept, it goes on later with the blocks after.
  struct CState {
    CTransmission current;
    // Quiet blocks at the end of current.
    std::int64_t quietBlocks = 0;
    std::int64_t nextBlock = 0;

    bool operator==(const CState&) const = default;
  };

  CTransmissionSplitter() = default;
  explicit CTransmissionSplitter(const CState& state) : m_state(state) {}

  // The transmission that this block ends, if it ends one.
  std::optional<CTransmission> Add(Time64 time, bool loud);
  // The last transmission, if one is open.
  std::optional<CTransmission> Finish();
  // The transmission open after the last block added, if any: it holds that
  // block, which is therefore in a transmission whatever follows.
  std::optional<CTransmission> Open() const;
  const CState& State() const { return m_state; }

 private:
  CState m_state;
};

// Calls each with every transmission of the dated blocks in order, blocks
// whose level is above threshold being loud; each returns false to stop.
// False with a message when a file could not be read to the end.
bool ForEachTransmission(CRecording& recording, int threshold,
                         const std::function<bool(const CTransmission&)>& each, std::string& error);

// Calls each with every block of a transmission and its time record, read
// through times; each returns false to stop. False when the records could not
// be read.
bool ForEachTransmissionBlock(CTimeRecordCursor& times, int recordSize,
                              const CTransmission& transmission,
                              const std::function<bool(std::int64_t, Time64)>& each);

// The byte of the wave file at which a block starts.
std::int64_t BlockWaveOffset(std::int64_t block);

// start, end, their time values, seconds, first_block, blocks, wave_offset,
// audio_start.
void to_json(nlohmann::ordered_json& json, const CTransmission& transmission);

// Audio kept per local clock hour.
struct CHourTalk {
  // The first second of the hour that the local clock shows: an hour that
  // daylight saving starts or ends within begins or ends at the change.
  Time64 hourStart = 0;
  std::int64_t blocks = 0;

  bool operator==(const CHourTalk&) const = default;
};

// hour, hour_time, seconds.
void to_json(nlohmann::ordered_json& json, const CHourTalk& hour);

// The first second of the local clock hour that holds t, a date-time, at
// t's offset from UTC: an hour of a half-hour zone starts at its own :00, and
// the repeated hour at the end of daylight saving is two hours.
Time64 LocalHourStart(Time64 t);

// Counts the blocks of consecutive records per local hour. A row ends when
// the hour or the offset from UTC changes, so a clock set back into an hour
// already counted gives that hour a second row.
class CHourTally {
 public:
  std::optional<CHourTalk> Add(Time64 time);
  std::optional<CHourTalk> Finish();

 private:
  CHourTalk m_current;
  // Every second from m_current.hourStart to this one, not included, lies in
  // the current row.
  Time64 m_rowEnd = 0;
};

// What one reading of the time records finds.
struct CRecordSummary {
  std::int64_t blocks = 0;
  Time64 first = 0;
  Time64 last = 0;
  Time64 earliest = 0;
  Time64 latest = 0;
  std::int64_t transmissions = 0;
  std::int64_t stepsBack = 0;
  std::int64_t notDateTimes = 0;
  std::int64_t firstNotDateTime = -1;
};

// Reads the records of the dated blocks once. False with a message when the
// time file cannot be read or holds records that are no date-time, which a
// time file of another recording or of the other width would.
bool SummariseRecords(CRecording& recording, CRecordSummary& summary, std::string& error);

}  // namespace harkdeck
