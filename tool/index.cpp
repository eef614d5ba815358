/*
 * Writes an index of a recording's transmissions as text, CSV, JSON or tab-separated labels.
 * `WriteIndex` first summarises the time records and refuses audio that has none, then hands the
 * work to one writer per format. Each writer walks the transmissions with `ForEachTransmission`.
 * The text and JSON writers also go through `ForEachTransmissionTallied`, which follows each
 * transmission's blocks with a second time cursor to total talk per local hour. Text reads the
 * recording twice, because its count is printed above the list.
 */
#include "tool/index.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "files/datetime_text.h"
#include "files/wave_header.h"
#include "tool/json_writer.h"
#include "tool/report_text.h"
#include "tool/transmissions.h"

namespace harkdeck {

namespace {

// Calls each for every transmission and tallies their blocks per local hour
// into hours, in one reading of the audio. The rows are few (one per clock
// hour and offset of a recording), so they are kept for the caller to print.
bool ForEachTransmissionTallied(CRecording& recording, int threshold,
                                const std::function<void(const CTransmission&)>& each,
                                std::vector<CHourTalk>& hours, std::string& error) {
  // A cursor of its own: the transmissions' cursor reads ahead of their blocks.
  CTimeRecordCursor times = DatedRecords(recording);
  // The tally merges consecutive blocks of the same hour and hands back a row only when the hour
  // changes.
  CHourTally tally;
  bool read = true;
  const bool scanned = ForEachTransmission(
      recording, threshold,
      [&](const CTransmission& t) {
        each(t);
        // The block callback always returns true, so only a failure to read the time file ends a
        // transmission's walk early; `read` keeps that outcome.
        read = ForEachTransmissionBlock(times, recording.recordSize, t,
                                        [&](std::int64_t, Time64 time) {
                                          if (const auto done = tally.Add(time)) {
                                            hours.push_back(*done);
                                          }
                                          return true;
                                        });
        return read;
      },
      error);
  // A scan failure is reported first, with the error the scan itself set.
  if (!scanned) return false;
  if (!read) {
    error = recording.timePath + " could not be read to the end.";
    return false;
  }
  // The hour still open after the last block gives the final row.
  if (const auto last = tally.Finish()) hours.push_back(*last);
  return true;
}

std::int64_t TalkBlocks(const std::vector<CHourTalk>& hours) {
  std::int64_t blocks = 0;
  // Each block of a transmission is tallied once, so the rows add up to the talk time.
  for (const CHourTalk& hour : hours) blocks += hour.blocks;
  return blocks;
}

nlohmann::ordered_json JsonDateTime(const CRecordSummary& summary, Time64 t) {
  // With no dated block, `earliest` and `latest` carry no time, so JSON gets null.
  return summary.blocks > 0 ? nlohmann::ordered_json(DateTimeText(t)) : nullptr;
}

std::string Padded(std::string text, std::size_t width) {
  // Text already as wide as the width or wider is left unchanged.
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

bool WriteText(CRecording& recording, const CRecordSummary& summary, int threshold,
               std::ostream& out, std::string& error) {
  // The count heads the list, so it takes a reading of its own, which
  // tallies the hours as well.
  std::int64_t count = 0;
  std::vector<CHourTalk> hours;
  // This first pass counts the transmissions and tallies the hours; the list below needs a second
  // pass.
  if (!ForEachTransmissionTallied(
          recording, threshold, [&](const CTransmission&) { ++count; }, hours, error)) {
    return false;
  }
  out << std::filesystem::path(recording.wavePath).filename().string() << ": " << count
      << " transmission" << (count == 1 ? "" : "s") << "\n\n";
  out << "     #  start                end                  seconds   wave offset\n";
  std::int64_t number = 0;
  const bool read = ForEachTransmission(
      recording, threshold,
      [&](const CTransmission& t) {
        char head[32];
        // The number is right-aligned in six columns and followed by two spaces, matching the `#`
        // column of the header.
        std::snprintf(head, sizeof head, "%6" PRId64 "  ", ++number);
        // Padding the seconds to eight characters keeps the wave offset under its heading.
        out << head << DateTimeText(t.start) << "  " << DateTimeText(t.end) << "  "
            << Padded(BlockSecondsText(t.blocks), 8) << "  " << BlockWaveOffset(t.firstBlock)
            << '\n';
        return true;
      },
      error);
  if (!read) return false;
  out << "\nTalk time per hour\n";
  for (const CHourTalk& hour : hours) {
    out << "  " << HourText(hour.hourStart) << "  " << BlockSecondsText(hour.blocks) << " s\n";
  }
  const std::int64_t talkBlocks = TalkBlocks(hours);
  if (summary.blocks > 0) {
    out << "\nRecorded from " << DateTimeText(summary.earliest) << " to "
        << DateTimeText(summary.latest) << " (" << FormatDuration(summary.latest - summary.earliest)
        << ")\n";
  } else {
    out << "\nNo block has a time record\n";
  }
  out << "Audio kept " << BlockSecondsText(summary.blocks) << " s ("
      << FormatDuration(summary.blocks / kBlocksPerSecond) << ")\n";
  out << "Talk time " << BlockSecondsText(talkBlocks) << " s ("
      << FormatDuration(talkBlocks / kBlocksPerSecond) << ") above level " << threshold << '\n';
  // The line appears only when the summary counted a clock step back.
  if (summary.stepsBack > 0) {
    out << "The clock went back " << summary.stepsBack << " time"
        << (summary.stepsBack == 1 ? "" : "s") << " during the recording\n";
  }
  return true;
}

bool WriteCsv(CRecording& recording, int threshold, std::ostream& out, std::string& error) {
  // The header names the ten fields that each row below writes, in the same order.
  out << "number,start,end,start_time,end_time,seconds,first_block,blocks,wave_offset,"
         "audio_start\n";
  std::int64_t number = 0;
  return ForEachTransmission(
      recording, threshold,
      [&](const CTransmission& t) {
        // Start and end are given both as date-time text and as raw `Time64` values; `audio_start`
        // is the first block's position in seconds.
        out << ++number << ',' << DateTimeText(t.start) << ',' << DateTimeText(t.end) << ','
            << t.start << ',' << t.end << ',' << BlockSecondsText(t.blocks) << ',' << t.firstBlock
            << ',' << t.blocks << ',' << BlockWaveOffset(t.firstBlock) << ','
            << BlockSecondsText(t.firstBlock) << '\n';
        return true;
      },
      error);
}

bool WriteJson(CRecording& recording, const CRecordSummary& summary, int threshold,
               std::ostream& out, std::string& error) {
  CJsonWriter json(out);
  json.BeginObject();
  json.Member("wave_file", recording.wavePath);
  json.Member("time_file", recording.timePath);
  json.Member("record_bytes", recording.recordSize);
  json.Member("blocks", summary.blocks);
  json.Member("audio_seconds", BlockSeconds(summary.blocks));
  json.Member("earliest", JsonDateTime(summary, summary.earliest));
  json.Member("latest", JsonDateTime(summary, summary.latest));
  json.Member("span_seconds", summary.latest - summary.earliest);
  json.Member("clock_steps_back", summary.stepsBack);
  json.Member("level", threshold);
  // The array is ended before `read` is checked, so it is closed even when the scan fails.
  json.BeginArray("transmissions");
  std::vector<CHourTalk> hours;
  const bool read = ForEachTransmissionTallied(
      recording, threshold, [&](const CTransmission& t) { json.Element(t); }, hours, error);
  json.EndArray();
  if (!read) return false;
  json.BeginArray("talk_per_hour");
  for (const CHourTalk& hour : hours) json.Element(hour);
  json.EndArray();
  json.Member("talk_seconds", BlockSeconds(TalkBlocks(hours)));
  json.EndObject();
  return true;
}

bool WriteLabels(CRecording& recording, int threshold, std::ostream& out, std::string& error) {
  return ForEachTransmission(
      recording, threshold,
      [&](const CTransmission& t) {
        // The start and end are label seconds at the first block and just past the last,
        // tab-separated, followed by the start's date-time as the label.
        out << LabelSecondsText(t.firstBlock) << '\t' << LabelSecondsText(t.firstBlock + t.blocks)
            << '\t' << DateTimeText(t.start) << '\n';
        return true;
      },
      error);
}

}  // namespace

bool WriteIndex(CRecording& recording, CIndexFormat format, int threshold, std::ostream& out,
                std::string& error) {
  CRecordSummary summary;
  if (!SummariseRecords(recording, summary, error)) return false;
  // Only audio without a single time record is refused; an empty recording passes and gets an
  // empty index.
  if (summary.blocks == 0 && recording.Blocks() > 0) {
    error =
        "No block of " + recording.wavePath + " has a time record in " + recording.timePath + ".";
    return false;
  }
  switch (format) {
    case CIndexFormat::kText:
      return WriteText(recording, summary, threshold, out, error);
    case CIndexFormat::kCsv:
      return WriteCsv(recording, threshold, out, error);
    case CIndexFormat::kJson:
      return WriteJson(recording, summary, threshold, out, error);
    case CIndexFormat::kLabels:
      return WriteLabels(recording, threshold, out, error);
  }
  // Reached only when `format` holds none of the listed values.
  return false;
}

}  // namespace harkdeck
