#pragma once

#include <cstdint>

namespace harkdeck {

// The recorder is always in exactly one of these.
enum class CRecorderState {
  // Nothing runs; the tick keeps the begin and end times from lying in the past.
  kIdle,
  // Waiting for the begin time to pass, then the tick starts recording.
  kArmed,
  // The input device fills the ring and the tick writes its blocks until the end time.
  kRecording,
  // The output device plays a recording and the tick refills it from the files.
  kPlaying,
};

// What the second read-out shows, in the order the mode key steps through them.
enum class CDisplayMode : std::int32_t {
  // The date-time at which an armed recording begins.
  kBegin = 0,
  // The date-time at which the recording ends.
  kEnd = 1,
  // The time from begin to end.
  kDuration = 2,
  // The time left until the recording begins, or while recording until it ends.
  kCountdown = 3,
  // During playback, the date-time at which the block being heard was recorded.
  kRecorded = 4,
};

// The state the three flags stand for. Flags hold 0 or 1 and at most one is
// set; a flag holding another number counts as clear here, and a handler that
// flips a flag checks it for 0 before it sets it.
constexpr CRecorderState RecorderStateOf(std::int32_t armed, std::int32_t recording,
                                         std::int32_t playing) {
  if (recording == 1) return CRecorderState::kRecording;
  if (playing == 1) return CRecorderState::kPlaying;
  if (armed == 1) return CRecorderState::kArmed;
  return CRecorderState::kIdle;
}

}  // namespace harkdeck
