#pragma once

#include <cstddef>
#include <cstdint>

namespace harkdeck {

enum class CPcmSampleFormat { kU8, kS16Le };

// Raw PCM as another program sends it: interleaved frames, little-endian.
struct CPcmLayout {
  CPcmSampleFormat format = CPcmSampleFormat::kS16Le;
  std::uint32_t rate = 11025;
  std::uint16_t channels = 1;

  std::size_t FrameBytes() const {
    return static_cast<std::size_t>(channels) * (format == CPcmSampleFormat::kU8 ? 1 : 2);
  }
};

}  // namespace harkdeck
