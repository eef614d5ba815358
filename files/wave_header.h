#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "files/byte_file.h"
#include "files/wave_format.h"

namespace harkdeck {

inline constexpr std::int64_t kWaveHeaderBytes = 46;
// Audio length written while recording: 25 blocks. A recording that never
// ended keeps it; playback reads to the physical end of the file anyway.
inline constexpr std::uint32_t kProvisionalAudioBytes = 55125;
// The RIFF size is the audio length plus the header bytes after the size.
inline constexpr std::uint32_t kRiffSizeOverAudio = 38;
// The most audio a recording holds: more and its RIFF size would not fit the
// header's 32 bits.
inline constexpr std::int64_t kMostAudioBytes = 0xFFFFFFFFLL - kRiffSizeOverAudio;

// Why a file is not a recording of ours: the first fault in header order.
enum class CHeaderFault {
  kNone,
  kTooShort,
  kNotRiffWave,
  kNoFormatChunk,
  kFormatLength,
  kForeignFormat,
  kNoDataChunk,
};

// Every field of the 46-byte header as read; a field the file is too short
// for reads as zero.
struct CWaveHeader {
  std::int64_t bytesRead = 0;
  std::uint32_t riffSize = 0;
  std::uint32_t formatLength = 0;
  CWaveFormat format;
  std::uint32_t audioBytesField = 0;
  CHeaderFault fault = CHeaderFault::kNone;
};

// The 46 header bytes of a recording holding audioBytes of audio.
std::array<unsigned char, kWaveHeaderBytes> WaveHeaderBytes(std::uint32_t audioBytes);

// Writes the 46 header bytes at the file's current position. True only when
// every byte was written.
bool WriteWaveHeader(CByteFile& file, std::uint32_t audioBytes);

// Reads every header field from offset 0, even after a fault, so a file long
// enough is left at offset 46, the start of the audio. Only the layout this
// program writes has no fault; the two sizes and the extra-bytes field are not
// checked, but a file shorter than 46 bytes is refused.
CWaveHeader ReadWaveHeader(CByteFile& file);

// Why the header was refused, as the end of a sentence ("it is not a RIFF/WAVE
// file"); empty for a header without a fault.
std::string WaveHeaderFaultText(const CWaveHeader& header);

// True when ReadWaveHeader finds no fault. The format record read is stored
// in *formatRead when given, whatever the outcome.
bool CheckWaveHeader(CByteFile& file, CWaveFormat* formatRead = nullptr);

}  // namespace harkdeck
