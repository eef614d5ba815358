#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/time_value.h"
#include "tool/export.h"
#include "tool/recording.h"
#include "tool/room/served_content.h"

namespace harkdeck {

// The most a clip spans.
inline constexpr Time64 kMostClipSeconds = 24 * 60 * 60;

// Consecutive blocks of one recording that a clip takes.
struct CClipRun {
  std::shared_ptr<CRecording> recording;
  std::int64_t firstBlock = 0;
  std::int64_t blocks = 0;
};

// The blocks a clip takes, counted before anything is sent, so its header and
// length are known up front.
struct CClipPlan {
  // Only a clip's time file needs the records: a day of them is 3.5 MB held
  // for each answer.
  bool keepTimes = true;
  std::vector<CClipRun> runs;
  // One for each block taken, in the clip's order, when kept.
  std::vector<Time64> times;
  std::int64_t blocks = 0;

  std::int64_t Blocks() const { return blocks; }
};

// Why [from, to) cannot be a clip, as a sentence; nothing when it can.
std::optional<std::string> ClipRangeFault(Time64 from, Time64 to);

// Adds every dated block of the recording whose record lies in range, in the
// file's order, as far as the files stand now. False, with the reason in
// error, when its time file cannot be read to the end.
bool AddToClipPlan(std::shared_ptr<CRecording> recording, const CExportRange& range,
                   CClipPlan& plan, std::string& error);

// The clip's wave file: a header with the sizes of all the blocks planned,
// then the blocks. Nothing when no block is planned or the blocks are more
// than a header can size.
std::shared_ptr<CServedContent> ClipWave(const CClipPlan& plan);
// The clip's time file: a record of 8 bytes for each block planned.
std::shared_ptr<CServedContent> ClipTimes(const CClipPlan& plan);

// "LABEL-YYYYMMDD-hhmmss.wav" from the local date-time of from; characters
// that a download's name cannot carry become '_'.
std::string ClipFileName(const std::string& label, Time64 from, const std::string& extension);

}  // namespace harkdeck
