#pragma once

#include <cstdint>

namespace harkdeck {

// Loudness of a block on the meter's log scale, 0.0 to 21.7 * ln 100 (99.93):
// 21.7 ln of the RMS amplitude in sample steps, the amplitude held to 1..100.
// An empty block is silent.
double BlockLevel(const std::uint8_t* block, std::uint32_t count);

// The gate's threshold until the user sets one: a block above level 30, an
// RMS of 4 sample steps, is sound. Speech gives blocks up to RMS 18 (under 4
// only in its pauses, which the hang keeps), a quiet scanner nothing or a
// little hiss of RMS 1 to 3, so the words pass and a quiet channel does not.
inline constexpr int kDefaultVoxThreshold = 30;

// What the gate's hang is set to by a block above the threshold. It counts
// down by one with each block below, and a block is kept while it stays above
// zero: the first four blocks after the last loud one (0.8 s) are kept, the
// fifth is not.
inline constexpr int kVoxHangBlocks = 5;

// The level meter's position for a level: truncated toward zero.
int MeterPosition(double level);

}  // namespace harkdeck
