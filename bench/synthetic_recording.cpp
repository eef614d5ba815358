/*
 * Writes a wave file and a time file. The wave gets its header and is truncated to full length,
 * which leaves the audio as a hole, and then kSilence is written over the last
 * kQuietBlocksPerMinute blocks of each whole minute. The time file holds one 8-byte little-endian
 * stamp per block. The first open, header, truncate, seek or write that fails returns false.
 */
#include "bench/synthetic_recording.h"

#include <vector>

#include "files/byte_file.h"
#include "files/little_endian.h"
#include "files/recording_names.h"
#include "files/wave_format.h"
#include "files/wave_header.h"

namespace harkdeck {

bool MakeSyntheticRecording(const std::filesystem::path& folder, Time64 start,
                            std::int64_t blocks) {
  constexpr std::int64_t kMinuteBlocks = 60 * kBlocksPerSecond;
  constexpr int kQuietBlocksPerMinute = 2 * kBlocksPerSecond;
  CByteFile wave;
  CByteFile time;
  if (!wave.Open((folder / WaveFileName(start)).string(), CByteFile::CMode::kCreateWrite) ||
      !time.Open((folder / TimeFileName(start)).string(), CByteFile::CMode::kCreateWrite) ||
      !WriteWaveHeader(wave, static_cast<std::uint32_t>(blocks * kBlockBytes)) ||
      !wave.Truncate(kWaveHeaderBytes + blocks * kBlockBytes)) {
    return false;
  }
  const std::vector<std::uint8_t> quiet(kQuietBlocksPerMinute * kBlockBytes, kSilence);
  for (std::int64_t minute = 0; minute < blocks / kMinuteBlocks; ++minute) {
    // For example, minute 0 overwrites blocks kMinuteBlocks - kQuietBlocksPerMinute through
    // kMinuteBlocks - 1. A trailing part of a minute gets no silence, because the loop's division
    // truncates.
    const std::int64_t block = (minute + 1) * kMinuteBlocks - kQuietBlocksPerMinute;
    if (wave.Seek(kWaveHeaderBytes + block * kBlockBytes, CByteFile::COrigin::kBegin) < 0 ||
        !wave.Write(quiet.data(), quiet.size()))
      return false;
  }
  std::vector<unsigned char> records(static_cast<std::size_t>(blocks) * 8);
  for (std::int64_t k = 0; k < blocks; ++k) {
    PutLittleEndian<Time64>(start + k / kBlocksPerSecond, records.data() + k * 8);
  }
  return time.Write(records.data(), records.size());
}

}  // namespace harkdeck
