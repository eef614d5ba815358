/*
 * Reads a whole RIFF WAVE file at construction, walks its chunks for the format and the data, and
 * converts the PCM with ConvertPcm into the samples Fill hands out. Fill copies them in order and
 * pads with silence once they run out.
 */
#include "platform/sim/wav_file_source.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "files/little_endian.h"
#include "files/wave_format.h"
#include "platform/sim/pcm_converter.h"

namespace harkdeck {

namespace {

std::uint32_t Le32(const std::uint8_t* p) { return GetLittleEndian<std::uint32_t>(p); }
std::uint16_t Le16(const std::uint8_t* p) { return GetLittleEndian<std::uint16_t>(p); }

}  // namespace

CWavFileSource::CWavFileSource(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    throw std::runtime_error(path + " is not a wave file");
  }
  CPcmLayout layout{CPcmSampleFormat::kU8, 0, 0};
  std::uint16_t bits = 0;
  const std::uint8_t* data = nullptr;
  std::size_t dataSize = 0;
  std::size_t at = 12;
  // Chunks have 8-byte headers and odd sizes are padded: a size of 9 moves on 18 bytes. available
  // clamps a truncated last chunk to the bytes present.
  while (at + 8 <= bytes.size()) {
    const std::uint8_t* chunk = bytes.data() + at;
    const std::size_t size = Le32(chunk + 4);
    const std::size_t available = std::min(size, bytes.size() - at - 8);
    // Format tag 1 is plain PCM; any other tag is refused.
    if (std::memcmp(chunk, "fmt ", 4) == 0 && available >= 16) {
      if (Le16(chunk + 8) != 1) throw std::runtime_error(path + " is not PCM");
      layout.channels = Le16(chunk + 10);
      layout.rate = Le32(chunk + 12);
      bits = Le16(chunk + 22);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = chunk + 8;
      // A later data chunk replaces an earlier one.
      dataSize = available;
    }
    at += 8 + size + (size & 1);
  }
  if (data == nullptr || layout.rate == 0 || layout.channels == 0 || (bits != 8 && bits != 16)) {
    throw std::runtime_error(path + ": only 8-bit or 16-bit PCM wave files can be played in");
  }
  layout.format = bits == 8 ? CPcmSampleFormat::kU8 : CPcmSampleFormat::kS16Le;
  // Integer division drops a trailing partial frame.
  m_samples = ConvertPcm(layout, data, dataSize / layout.FrameBytes());
}

void CWavFileSource::Fill(std::uint8_t* block, std::uint32_t count) {
  // With 100 bytes left and count 400, 100 are copied and 300 filled with silence; every later
  // call gives silence only.
  const std::size_t left = m_samples.size() - m_position;
  const std::size_t take = std::min<std::size_t>(count, left);
  std::memcpy(block, m_samples.data() + m_position, take);
  std::memset(block + take, kSilence, count - take);
  m_position += take;
}

}  // namespace harkdeck
