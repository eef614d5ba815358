/*
 * Keeps a recording's summary current one slice at a time. ExtendSummary reads only the blocks
 * past summary.blocks and restores the splitter from its saved state. It feeds each block's time
 * and loudness to the splitter, records ended transmissions and per-minute counts, and saves the
 * splitter's state back. AllTransmissions asks a copy of the splitter for a still-open
 * transmission, so the summary itself is not changed.
 */
#include "tool/room/recording_summary.h"

#include <algorithm>

#include "files/block_level.h"
#include "files/wave_block_cursor.h"
#include "files/wave_format.h"

namespace harkdeck {

std::vector<CTransmission> CRecordingSummary::AllTransmissions() const {
  std::vector<CTransmission> all = transmissions;
  if (const auto open = CTransmissionSplitter(splitter).Open()) all.push_back(*open);
  return all;
}

// Rounds down, negative times included: 125 gives 120, and -1 gives -1 - ((-1 + 60) % 60) = -60.
Time64 MinuteStart(Time64 t) { return t - ((t % 60) + 60) % 60; }

std::int64_t ExtendSummary(CRecording& recording, int level, CRecordingSummary& summary,
                           std::string& error) {
  const std::int64_t from = summary.blocks;
  const std::int64_t to = recording.DatedBlocks();
  if (to <= from) return 0;
  // Both cursors stop at to, the dated block count taken at the start, so blocks written meanwhile
  // wait for the next call.
  CTimeRecordCursor times(recording.time, recording.recordSize, to);
  CWaveBlockCursor audio(recording.wave, to, from);
  CTransmissionSplitter splitter(summary.splitter);
  Time64 time = 0;
  bool read = times.ReadAt(from * recording.recordSize, time);
  for (; read; read = times.Next(time)) {
    const std::uint8_t* block = audio.Next();
    if (block == nullptr) break;
    // Level 0 counts every block as loud.
    const bool loud = level == 0 || IsLoudBlock(BlockLevel(block, kBlockBytes), level);
    if (const auto done = splitter.Add(time, loud)) summary.transmissions.push_back(*done);
    const bool talk = splitter.Open().has_value();

    // The first block ever read sets all four times; after it, first stays put, last follows the
    // file's order, and earliest and latest hold the extremes.
    if (summary.blocks == 0) {
      summary.first = summary.earliest = summary.latest = time;
    } else {
      summary.earliest = std::min(summary.earliest, time);
      summary.latest = std::max(summary.latest, time);
    }
    summary.last = time;
    ++summary.blocks;
    const Time64 minute = MinuteStart(time);
    // A row is opened only when the minute differs from the last row's, so a clock set back into
    // an earlier minute gives that minute a second row.
    if (summary.minutes.empty() || summary.minutes.back().minuteTime != minute) {
      summary.minutes.push_back({minute, 0, 0});
    }
    ++summary.minutes.back().recorded;
    if (talk) ++summary.minutes.back().talk;
  }
  // The splitter's state is stored so the next call carries on from the last block read.
  summary.splitter = splitter.State();
  // summary.blocks falls short of to when the loop stopped early, for example when the audio ended
  // before the last dated block.
  if (times.Failed() || audio.Failed() || summary.blocks < to) {
    error = recording.wavePath + " could not be read to its last dated block.";
    return -1;
  }
  return to - from;
}

}  // namespace harkdeck
