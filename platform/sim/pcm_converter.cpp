#include "platform/sim/pcm_converter.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "files/little_endian.h"
#include "files/wave_format.h"

namespace harkdeck {

namespace {

// Full scale of either format as -1..1, so a tone keeps its level.
float SampleValue(const std::uint8_t* sample, CPcmSampleFormat format) {
  switch (format) {
    case CPcmSampleFormat::kU8:
      return static_cast<float>(static_cast<int>(*sample) - 128) / 128.0f;
    case CPcmSampleFormat::kS16Le:
      return static_cast<float>(static_cast<std::int16_t>(GetLittleEndian<std::uint16_t>(sample))) /
             32768.0f;
  }
  return 0.0f;
}

std::uint8_t ToU8(float value) {
  const long step = std::lround(value * 128.0f);
  return static_cast<std::uint8_t>(std::clamp(128L + step, 0L, 255L));
}

}  // namespace

CPcmConverter::CPcmConverter(const CPcmLayout& layout, std::size_t maxFrames)
    : m_layout(layout), m_mono(maxFrames) {
  soxr_error_t error = nullptr;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  // Medium quality: a band of 0.2 s blocks of speech from a scanner needs no
  // more, and it costs far less than the default.
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
  m_resampler = soxr_create(layout.rate, kBytesPerSecond, 1, &error, &io, &quality, nullptr);
  if (error != nullptr) {
    throw std::runtime_error(std::string("cannot make the resampler: ") + error);
  }
  const std::size_t most = MostOutput(maxFrames);
  m_resampled.resize(most);
  m_out.reserve(most);
}

CPcmConverter::~CPcmConverter() { soxr_delete(m_resampler); }

std::size_t CPcmConverter::MostOutput(std::size_t frames) const {
  // The filter's delay comes out at Finish; a margin covers it and rounding.
  return frames * kBytesPerSecond / m_layout.rate + 1024;
}

const std::vector<std::uint8_t>& CPcmConverter::Convert(const std::uint8_t* frames,
                                                        std::size_t count) {
  count = std::min(count, m_mono.size());
  const std::size_t frameBytes = m_layout.FrameBytes();
  const std::size_t sampleBytes = frameBytes / m_layout.channels;
  for (std::size_t f = 0; f < count; ++f) {
    float sum = 0.0f;
    for (std::size_t c = 0; c < m_layout.channels; ++c) {
      sum += SampleValue(frames + f * frameBytes + c * sampleBytes, m_layout.format);
    }
    m_mono[f] = sum / static_cast<float>(m_layout.channels);
  }
  return Resample(m_mono.data(), count);
}

const std::vector<std::uint8_t>& CPcmConverter::Finish() { return Resample(nullptr, 0); }

void CPcmConverter::Restart() { soxr_clear(m_resampler); }

const std::vector<std::uint8_t>& CPcmConverter::Resample(const float* in, std::size_t count) {
  m_out.clear();
  std::size_t used = 0;
  // A null input tells the resampler the input has ended; it then gives out
  // what it held back, which may take more than one call.
  for (;;) {
    std::size_t taken = 0;
    std::size_t made = 0;
    soxr_process(m_resampler, in == nullptr ? nullptr : in + used, count - used, &taken,
                 m_resampled.data(), m_resampled.size(), &made);
    used += taken;
    for (std::size_t i = 0; i < made; ++i) m_out.push_back(ToU8(m_resampled[i]));
    if (made == 0 && used == count) break;
  }
  return m_out;
}

std::vector<std::uint8_t> ConvertPcm(const CPcmLayout& layout, const std::uint8_t* frames,
                                     std::size_t count) {
  constexpr std::size_t kChunk = 16384;
  CPcmConverter converter(layout, kChunk);
  std::vector<std::uint8_t> samples;
  samples.reserve(count * kBytesPerSecond / layout.rate + 1);
  for (std::size_t at = 0; at < count; at += kChunk) {
    const auto& made =
        converter.Convert(frames + at * layout.FrameBytes(), std::min(kChunk, count - at));
    samples.insert(samples.end(), made.begin(), made.end());
  }
  const auto& tail = converter.Finish();
  samples.insert(samples.end(), tail.begin(), tail.end());
  return samples;
}

}  // namespace harkdeck
