/*
 * Cuts the dated blocks of a recording into transmissions and tallies talk per local clock hour.
 * ForEachTransmission pairs each time record with its audio block, decides loudness from the
 * block's level and feeds both to CTransmissionSplitter. The splitter hands back each transmission
 * when a later block closes it. CHourTally groups records into rows that end where the local hour
 * or its offset from UTC changes, using LocalHourStart and LocalHourEnd. Those two search by
 * halving for a change of offset inside an hour. SummariseRecords reads the records once for
 * counts and extremes, and the to_json overloads give the JSON form.
 */
#include "tool/transmissions.h"

#include <ctime>

#include "files/block_level.h"
#include "files/datetime_text.h"
#include "files/wave_block_cursor.h"
#include "files/wave_header.h"
#include "tool/report_text.h"

namespace harkdeck {

bool ContinuesTransmission(Time64 previous, Time64 next) {
  // Example: after 100, a record of 100 or 101 continues; 102 or 99 does not.
  return next >= previous && next - previous <= 1;
}

bool IsLoudBlock(double level, int threshold) {
  // Strictly above: a level equal to the threshold is quiet.
  return threshold == 0 || level > static_cast<double>(threshold);
}

std::optional<CTransmission> CTransmissionSplitter::Add(Time64 time, bool loud) {
  std::optional<CTransmission> finished;
  CTransmission& current = m_state.current;
  // Every block added takes the next index, in a transmission or not, so firstBlock counts from
  // the splitter's start or its restored state.
  const std::int64_t block = m_state.nextBlock++;
  if (current.blocks > 0) {
    // The hang is spent when kHangBlocks quiet blocks already follow the last loud one. The next
    // quiet block ends the transmission and belongs to none. A gap in time ends it whatever the
    // block is.
    if (!ContinuesTransmission(current.end, time) ||
        (!loud && m_state.quietBlocks == kHangBlocks)) {
      finished = Finish();
    } else {
      ++current.blocks;
      current.end = time;
      m_state.quietBlocks = loud ? 0 : m_state.quietBlocks + 1;
      return finished;
    }
  }
  // After a finish, the closing block opens a new transmission if it is loud, so a loud block
  // after a gap starts the next one at once.
  if (loud) {
    current = CTransmission{block, 1, time, time};
    m_state.quietBlocks = 0;
  }
  return finished;
}

std::optional<CTransmission> CTransmissionSplitter::Finish() {
  const std::optional<CTransmission> last = Open();
  // Clearing current makes a second Finish return nothing.
  m_state.current = CTransmission{};
  return last;
}

std::optional<CTransmission> CTransmissionSplitter::Open() const {
  if (m_state.current.blocks == 0) return std::nullopt;
  return m_state.current;
}

bool ForEachTransmission(CRecording& recording, int threshold,
                         const std::function<bool(const CTransmission&)>& each,
                         std::string& error) {
  CTimeRecordCursor times = DatedRecords(recording);
  CWaveBlockCursor audio(recording.wave, recording.DatedBlocks());
  CTransmissionSplitter splitter;
  Time64 time = 0;
  while (times.Next(time)) {
    const std::uint8_t* block = audio.Next();
    if (block == nullptr) break;
    // Threshold 0 needs no level: every block is loud.
    const bool loud = threshold == 0 || IsLoudBlock(BlockLevel(block, kBlockBytes), threshold);
    // each returning false stops at once with true. Read failures are then not checked, and the
    // open transmission is not reported.
    if (const auto done = splitter.Add(time, loud); done && !each(*done)) return true;
  }
  if (times.Failed()) {
    error = recording.timePath + " could not be read to the end.";
    return false;
  }
  if (audio.Failed()) {
    error = recording.wavePath + " could not be read to the end.";
    return false;
  }
  // The open transmission closes at the last paired block, whichever file ran out first.
  if (const auto last = splitter.Finish()) each(*last);
  return true;
}

bool ForEachTransmissionBlock(CTimeRecordCursor& times, int recordSize,
                              const CTransmission& transmission,
                              const std::function<bool(std::int64_t, Time64)>& each) {
  Time64 time = 0;
  for (std::int64_t block = transmission.firstBlock;
       block < transmission.firstBlock + transmission.blocks; ++block) {
    // Only the first record is read by position, block * recordSize; the rest follow in sequence
    // from there.
    const bool read = block == transmission.firstBlock ? times.ReadAt(block * recordSize, time)
                                                       : times.Next(time);
    if (!read) return false;
    if (!each(block, time)) return true;
  }
  return true;
}

// Blocks lie back to back right after a header of kWaveHeaderBytes, each kBlockBytes long.
std::int64_t BlockWaveOffset(std::int64_t block) { return kWaveHeaderBytes + block * kBlockBytes; }

void to_json(nlohmann::ordered_json& json, const CTransmission& t) {
  json = {{"start", DateTimeText(t.start)},
          {"end", DateTimeText(t.end)},
          {"start_time", t.start},
          {"end_time", t.end},
          {"seconds", BlockSeconds(t.blocks)},
          {"first_block", t.firstBlock},
          {"blocks", t.blocks},
          {"wave_offset", BlockWaveOffset(t.firstBlock)},
          {"audio_start", BlockSeconds(t.firstBlock)}};
}

void to_json(nlohmann::ordered_json& json, const CHourTalk& hour) {
  json = {{"hour", HourText(hour.hourStart)},
          {"hour_time", hour.hourStart},
          {"seconds", BlockSeconds(hour.blocks)}};
}

namespace {

// What tells one row of the hourly tally from the next.
struct CHourKey {
  int year = -1;
  int yearDay = 0;
  int hour = 0;
  long offset = 0;

  bool operator==(const CHourKey&) const = default;
};

CHourKey HourKeyOf(Time64 t) {
  std::tm f{};
  // A failed breakdown gives the default key, with year -1.
  if (!BreakDownLocalTime(t, f)) return {};
  return {f.tm_year, f.tm_yday, f.tm_hour, f.tm_gmtoff};
}

// The first second in (from, to] whose key is (wanted) or is not (!wanted)
// the given one, where `to` is such a second and `from` is not: one change of
// offset at most lies between.
Time64 FirstWithKey(Time64 from, Time64 to, const CHourKey& key, bool wanted) {
  // Halving keeps `to` on the wanted side and `from` off it until they are one second apart.
  while (to - from > 1) {
    const Time64 middle = from + (to - from) / 2;
    ((HourKeyOf(middle) == key) == wanted ? to : from) = middle;
  }
  return to;
}

// The second after the last one of the local clock hour holding t.
Time64 LocalHourEnd(Time64 t) {
  std::tm fields{};
  if (!BreakDownLocalTime(t, fields)) return t + 1;
  // nominal is the next :00 if the offset holds: t at 12:34:56 gives t - 2096 + 3600, which is
  // 13:00:00.
  const Time64 nominal = t - (fields.tm_min * 60 + fields.tm_sec) + 3600;
  const CHourKey key = HourKeyOf(t);
  if (HourKeyOf(nominal - 1) == key) return nominal;
  // The offset changed within the hour, so the hour ends at the first second after t with another
  // key.
  return FirstWithKey(t, nominal - 1, key, false);
}

}  // namespace

Time64 LocalHourStart(Time64 t) {
  std::tm fields{};
  if (!BreakDownLocalTime(t, fields)) return t;
  const Time64 nominal = t - (fields.tm_min * 60 + fields.tm_sec);
  const CHourKey key = HourKeyOf(t);
  // When the offset changed since the clock's :00, the hour starts at the first second after
  // nominal that has t's key.
  if (HourKeyOf(nominal) == key) return nominal;
  return FirstWithKey(nominal, t, key, true);
}

std::optional<CHourTalk> CHourTally::Add(Time64 time) {
  std::optional<CHourTalk> finished;
  // A time in [hourStart, rowEnd) adds to the row. A later hour, or a step back before hourStart,
  // closes the row and opens another.
  if (m_current.blocks > 0 && time >= m_current.hourStart && time < m_rowEnd) {
    ++m_current.blocks;
    return finished;
  }
  if (m_current.blocks > 0) finished = m_current;
  m_current = CHourTalk{LocalHourStart(time), 1};
  m_rowEnd = LocalHourEnd(time);
  return finished;
}

std::optional<CHourTalk> CHourTally::Finish() {
  if (m_current.blocks == 0) return std::nullopt;
  const CHourTalk last = m_current;
  m_current = CHourTalk{};
  return last;
}

bool SummariseRecords(CRecording& recording, CRecordSummary& summary, std::string& error) {
  summary = CRecordSummary{};
  CTimeRecordCursor reader = DatedRecords(recording);
  Time64 time = 0;
  while (reader.Next(time)) {
    if (!IsDateTime(time)) {
      // Bad records are still counted and folded into the extremes, so the message gives their
      // full number.
      if (summary.notDateTimes++ == 0) summary.firstNotDateTime = reader.Record();
    }
    if (summary.blocks == 0) {
      summary.first = summary.earliest = summary.latest = time;
      summary.transmissions = 1;
    } else {
      if (time < summary.last) ++summary.stepsBack;
      // transmissions here counts runs of records without a gap or step back, whatever the
      // loudness.
      if (!ContinuesTransmission(summary.last, time)) ++summary.transmissions;
      if (time < summary.earliest) summary.earliest = time;
      if (time > summary.latest) summary.latest = time;
    }
    summary.last = time;
    ++summary.blocks;
  }
  if (reader.Failed()) {
    error = recording.timePath + " cannot be read.";
    return false;
  }
  if (summary.notDateTimes > 0) {
    error = recording.timePath + " holds " + std::to_string(summary.notDateTimes) +
            " time records that are no date-time, the first for block " +
            std::to_string(summary.firstNotDateTime) +
            ": it is damaged or belongs to another file.";
    return false;
  }
  return true;
}

}  // namespace harkdeck
