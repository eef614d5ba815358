#include "files/block_level.h"

#include <algorithm>
#include <cmath>

#include "files/wave_format.h"

namespace harkdeck {

double BlockLevel(const std::uint8_t* block, std::uint32_t count) {
  if (count == 0) return 0.0;
  // Exact: at most 16384 per byte, so no rounding before the division. The
  // inner sums stay in 32 bits, which packs twice the bytes into each vector
  // step; the tool measures every block of a day's recording.
  constexpr std::uint32_t kBytesPerSum = 1U << 16;
  std::uint64_t sum = 0;
  for (std::uint32_t at = 0; at < count;) {
    const std::uint32_t end = at + std::min(count - at, kBytesPerSum);
    std::uint32_t part = 0;
    for (; at < end; ++at) {
      const int step = static_cast<int>(block[at]) - kSilence;
      part += static_cast<std::uint32_t>(step * step);
    }
    sum += part;
  }
  const double rms = std::sqrt(static_cast<double>(sum) / count);
  double clamped = rms;
  if (rms > 100.0) {
    clamped = 100.0;
  } else if (rms < 1.0) {
    clamped = 1.0;
  }
  return 21.7 * std::log(clamped);
}

int MeterPosition(double level) { return static_cast<int>(std::trunc(level)); }

}  // namespace harkdeck
