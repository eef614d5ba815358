/*
 * Checks that raw PCM in several layouts becomes the recorder's unsigned 8-bit stream of
 * kBytesPerSecond samples a second. A generated 1000 Hz tone goes through ConvertPcm. The tests
 * then compare the output's length, and its RMS around the silence level of 128, with the tone's
 * amplitude. A chunked test feeds a CPcmConverter uneven pieces and requires the Convert results
 * plus the Finish tail to match the one-shot result byte for byte. A last test checks that a
 * full-scale square wave is clipped rather than wrapped.
 */
#include "platform/sim/pcm_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "files/wave_format.h"

namespace harkdeck::test {
namespace {

// Interleaved frames of a 1000 Hz tone; `levels` gives each channel's
// amplitude as a fraction of full scale.
std::vector<std::uint8_t> Tone(const CPcmLayout& layout, double seconds,
                               const std::vector<double>& levels) {
  std::vector<std::uint8_t> bytes;
  // The frame count truncates: 2 s at 24000 Hz gives 48000 frames.
  const auto frames = static_cast<std::size_t>(seconds * layout.rate);
  for (std::size_t f = 0; f < frames; ++f) {
    const double wave = std::sin(2 * M_PI * 1000.0 * static_cast<double>(f) / layout.rate);
    for (std::size_t c = 0; c < layout.channels; ++c) {
      const double value = levels[c] * wave;
      if (layout.format == CPcmSampleFormat::kU8) {
        // Unsigned 8-bit centres on 128, so a level of 0.5 spans about 65 to 192.
        bytes.push_back(static_cast<std::uint8_t>(std::lround(128 + 127 * value)));
      } else {
        // Signed 16-bit samples are written little-endian, low byte first.
        const auto sample = static_cast<std::int16_t>(std::lround(32767 * value));
        bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
      }
    }
  }
  return bytes;
}

// Root mean square around silence, leaving out the filter's run-in and run-out.
double MiddleRms(const std::vector<std::uint8_t>& samples) {
  // A tenth is dropped at each end: of 1000 samples, 100 on each side, leaving 800 in the mean.
  const std::size_t edge = samples.size() / 10;
  double sum = 0;
  for (std::size_t i = edge; i < samples.size() - edge; ++i) {
    const double d = samples[i] - 128.0;
    sum += d * d;
  }
  return std::sqrt(sum / static_cast<double>(samples.size() - 2 * edge));
}

struct CConversionCase {
  const char* name;
  CPcmLayout layout;
  std::vector<double> levels;
  // Worked: a level of 0.5 gives 128 * 0.5 / 1.414 = 45.25, and a tone on one of two mixed
  // channels halves that to 22.6.
  double rms;  // on the recorder's u8 scale: 128 * amplitude / sqrt(2)
};

void PrintTo(const CConversionCase& c, std::ostream* out) { *out << c.name; }

class PcmConversionTest : public ::testing::TestWithParam<CConversionCase> {};

TEST_P(PcmConversionTest, GivesElevenThousandSamplesASecondAtTheTonesLevel) {
  const CConversionCase& c = GetParam();
  const std::vector<std::uint8_t> input = Tone(c.layout, 2.0, c.levels);
  // ConvertPcm takes a frame count, so the byte size is divided by the layout's frame size.
  const std::vector<std::uint8_t> samples =
      ConvertPcm(c.layout, input.data(), input.size() / c.layout.FrameBytes());
  // Two seconds in must give two seconds out, within four samples.
  EXPECT_NEAR(static_cast<double>(samples.size()), 2.0 * kBytesPerSecond, 4.0);
  // Every case must land on the same scale whatever its input rate, from 8000 Hz u8 up to 192000
  // Hz s16le.
  EXPECT_NEAR(MiddleRms(samples), c.rms, 1.5);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PcmConversionTest,
    ::testing::Values(
        CConversionCase{"s16le_24000_mono", {CPcmSampleFormat::kS16Le, 24000, 1}, {0.5}, 45.25},
        CConversionCase{
            "s16le_24000_stereo", {CPcmSampleFormat::kS16Le, 24000, 2}, {0.5, 0.5}, 45.25},
        // The channels are mixed, not one of them taken.
        CConversionCase{
            "s16le_24000_one_side", {CPcmSampleFormat::kS16Le, 24000, 2}, {0.5, 0.0}, 22.6},
        CConversionCase{"u8_8000_mono", {CPcmSampleFormat::kU8, 8000, 1}, {0.5}, 45.25},
        CConversionCase{"u8_11025_stereo", {CPcmSampleFormat::kU8, 11025, 2}, {0.3, 0.3}, 27.15},
        CConversionCase{"s16le_192000_mono", {CPcmSampleFormat::kS16Le, 192000, 1}, {0.25}, 22.6},
        CConversionCase{"s16le_48000_quiet", {CPcmSampleFormat::kS16Le, 48000, 1}, {0.0}, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PcmConverterTest, ChunksGiveWhatTheWholeGives) {
  const CPcmLayout layout{CPcmSampleFormat::kS16Le, 24000, 2};
  const std::vector<std::uint8_t> input = Tone(layout, 1.0, {0.4, 0.2});
  const std::size_t frames = input.size() / layout.FrameBytes();
  const std::vector<std::uint8_t> whole = ConvertPcm(layout, input.data(), frames);

  CPcmConverter converter(layout, 1000);
  std::vector<std::uint8_t> pieces;
  for (std::size_t at = 0; at < frames;) {
    // Pieces of 1 + at % 997 frames split the stream at irregular points, from 1 to 997 frames;
    // min keeps the last piece inside the input.
    const std::size_t count = std::min<std::size_t>(frames - at, 1 + at % 997);
    const auto& made = converter.Convert(input.data() + at * layout.FrameBytes(), count);
    // The returned reference is appended before the next Convert call.
    pieces.insert(pieces.end(), made.begin(), made.end());
    at += count;
  }
  // Finish gives what the converter still holds, and only with it do the pieces equal the whole
  // conversion.
  const auto& tail = converter.Finish();
  pieces.insert(pieces.end(), tail.begin(), tail.end());
  EXPECT_EQ(pieces, whole);
}

TEST(PcmConverterTest, FullScaleIsClippedNotWrapped) {
  const CPcmLayout layout{CPcmSampleFormat::kS16Le, 11025, 1};
  std::vector<std::uint8_t> input;
  for (int i = 0; i < 4000; ++i) {
    // Runs of 20 samples alternate between the 16-bit extremes.
    const std::int16_t sample = (i / 20) % 2 == 0 ? 32767 : -32768;
    input.push_back(static_cast<std::uint8_t>(sample & 0xFF));
    input.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
  }
  const std::vector<std::uint8_t> samples = ConvertPcm(layout, input.data(), 4000);
  // A square wave rings past full scale after filtering; wrapping would put
  // silence-level values at the peaks.
  for (std::size_t i = 100; i < 3900; ++i) {
    const bool high = (i / 20) % 2 == 0;
    const std::size_t inRun = i % 20;
    // Only positions 5 to 15 of each 20-sample run are checked, away from the transitions; the
    // first and last 100 samples are skipped for the filter's edges.
    if (inRun < 5 || inRun > 15) continue;
    // A high run must come out above 200, and a low run at or below it.
    EXPECT_EQ(samples[i] > 200, high) << "sample " << i << " = " << int(samples[i]);
  }
}

}  // namespace
}  // namespace harkdeck::test
