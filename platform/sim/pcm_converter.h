#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pcm_layout.h"

struct soxr;

namespace harkdeck {

// Turns raw PCM into what the recorder captures, unsigned 8-bit mono at
// 11025 Hz: the channels are mixed to mono first, then resampled by libsoxr.
// Every buffer is sized at construction, so converting a chunk of at most
// `maxFrames` frames does not allocate.
class CPcmConverter {
 public:
  // Throws std::runtime_error when the resampler cannot be made.
  CPcmConverter(const CPcmLayout& layout, std::size_t maxFrames);
  ~CPcmConverter();
  CPcmConverter(const CPcmConverter&) = delete;
  CPcmConverter& operator=(const CPcmConverter&) = delete;

  // Converts whole frames (at most maxFrames) and gives the samples made so
  // far; the filter holds a few back until more input or Finish.
  const std::vector<std::uint8_t>& Convert(const std::uint8_t* frames, std::size_t count);
  // The samples the filter still holds once the input has ended.
  const std::vector<std::uint8_t>& Finish();
  // Ready for a new input after Finish.
  void Restart();

 private:
  // Room enough for what `frames` input frames can give.
  std::size_t MostOutput(std::size_t frames) const;
  const std::vector<std::uint8_t>& Resample(const float* in, std::size_t count);

  CPcmLayout m_layout;
  soxr* m_resampler = nullptr;
  std::vector<float> m_mono;
  std::vector<float> m_resampled;
  std::vector<std::uint8_t> m_out;
};

// A whole recording converted at once, for a file read in full.
std::vector<std::uint8_t> ConvertPcm(const CPcmLayout& layout, const std::uint8_t* frames,
                                     std::size_t count);

}  // namespace harkdeck
