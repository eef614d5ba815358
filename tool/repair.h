#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tool/recording.h"

namespace harkdeck {

// What a recording needs to be whole again, decided before anything is
// written.
struct CRepairPlan {
  // Why repair must not touch the files, and what to do instead; empty when
  // the plan may be carried out.
  std::string refusal;
  std::int64_t cutAudioBytes = 0;
  std::int64_t audioBytes = 0;
  bool rewriteHeader = false;
  std::int64_t cutTimeBytes = 0;
  std::int64_t blocksWithoutRecord = 0;

  bool WritesSomething() const { return cutAudioBytes > 0 || rewriteHeader || cutTimeBytes > 0; }
};

// A partial last block is cut, the sizes are made to match the audio left,
// and time records past the last block (or a record cut short) are dropped.
// Refused: a wave file without its time file, a header whose sizes are final
// and say the audio ends before the file does (another chunk follows: not a
// recording of ours), and more audio than a header can size.
CRepairPlan PlanRepair(const CRecording& recording);

// One line per step, in words.
std::vector<std::string> DescribeRepair(const CRecording& recording, const CRepairPlan& plan);

// Opens the recording (read-only for a dry run), checks everything, says what
// it does or would do on out and only then does it. False, with the reason on
// err and nothing written, when the files are not a recording of ours, cannot
// be opened or repair is refused; false too when a write fails.
bool RepairRecording(const std::string& wavePath, const std::string& timePath, bool dryRun,
                     std::ostream& out, std::ostream& err);

}  // namespace harkdeck
