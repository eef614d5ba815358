#include "tool/transmissions.h"

#include <ctime>

#include "files/datetime_text.h"
#include "files/wave_header.h"
#include "tool/report_text.h"

namespace harkdeck {

bool ContinuesTransmission(Time64 previous, Time64 next) {
  return next >= previous && next - previous <= 1;
}

std::optional<CTransmission> CTransmissionSplitter::Add(Time64 time) {
  std::optional<CTransmission> finished;
  if (m_current.blocks > 0 && ContinuesTransmission(m_current.end, time)) {
    ++m_current.blocks;
    m_current.end = time;
  } else {
    if (m_current.blocks > 0) finished = m_current;
    m_current = CTransmission{m_nextBlock, 1, time, time};
  }
  ++m_nextBlock;
  return finished;
}

std::optional<CTransmission> CTransmissionSplitter::Finish() {
  if (m_current.blocks == 0) return std::nullopt;
  const CTransmission last = m_current;
  m_current = CTransmission{};
  return last;
}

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
  if (!BreakDownLocalTime(t, f)) return {};
  return {f.tm_year, f.tm_yday, f.tm_hour, f.tm_gmtoff};
}

// The first second in (from, to] whose key is (wanted) or is not (!wanted)
// the given one, where `to` is such a second and `from` is not: one change of
// offset at most lies between.
Time64 FirstWithKey(Time64 from, Time64 to, const CHourKey& key, bool wanted) {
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
  const Time64 nominal = t - (fields.tm_min * 60 + fields.tm_sec) + 3600;
  const CHourKey key = HourKeyOf(t);
  if (HourKeyOf(nominal - 1) == key) return nominal;
  return FirstWithKey(t, nominal - 1, key, false);
}

}  // namespace

Time64 LocalHourStart(Time64 t) {
  std::tm fields{};
  if (!BreakDownLocalTime(t, fields)) return t;
  const Time64 nominal = t - (fields.tm_min * 60 + fields.tm_sec);
  const CHourKey key = HourKeyOf(t);
  if (HourKeyOf(nominal) == key) return nominal;
  return FirstWithKey(nominal, t, key, true);
}

std::optional<CHourTalk> CHourTally::Add(Time64 time) {
  std::optional<CHourTalk> finished;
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
      if (summary.notDateTimes++ == 0) summary.firstNotDateTime = reader.Record();
    }
    if (summary.blocks == 0) {
      summary.first = summary.earliest = summary.latest = time;
      summary.transmissions = 1;
    } else {
      if (time < summary.last) ++summary.stepsBack;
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
