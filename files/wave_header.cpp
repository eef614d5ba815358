/*
 * Builds and checks the 46-byte header of the recorder's wave files: the RIFF tag and size, an
 * 18-byte format chunk for 8-bit mono PCM at 11025 samples/s, and the data chunk's size.
 * WaveHeaderBytes lays the fields at fixed offsets in little-endian order. ReadWaveHeader reads
 * the same offsets back and checks the tags and format in a fixed order, so the first mismatch
 * becomes the header's fault. WaveHeaderFaultText turns that fault into words, and CheckWaveHeader
 * reduces it to pass or fail.
 */
#include "files/wave_header.h"

#include <cstring>

#include "files/little_endian.h"

namespace harkdeck {

namespace {

constexpr std::uint32_t kFormatBlockBytes = 18;

// The fields at offsets 0, 2, 4, 8, 12, 14 and 16 fill exactly kFormatBlockBytes, which is 18.
void PutFormatRecord(const CWaveFormat& format, unsigned char* out) {
  PutLittleEndian(format.formatTag, out);
  PutLittleEndian(format.channels, out + 2);
  PutLittleEndian(format.samplesPerSec, out + 4);
  PutLittleEndian(format.avgBytesPerSec, out + 8);
  PutLittleEndian(format.blockAlign, out + 12);
  PutLittleEndian(format.bitsPerSample, out + 14);
  PutLittleEndian(format.extraSize, out + 16);
}

CWaveFormat GetFormatRecord(const unsigned char* in) {
  CWaveFormat format;
  format.formatTag = GetLittleEndian<std::uint16_t>(in);
  format.channels = GetLittleEndian<std::uint16_t>(in + 2);
  format.samplesPerSec = GetLittleEndian<std::uint32_t>(in + 4);
  format.avgBytesPerSec = GetLittleEndian<std::uint32_t>(in + 8);
  format.blockAlign = GetLittleEndian<std::uint16_t>(in + 12);
  format.bitsPerSample = GetLittleEndian<std::uint16_t>(in + 14);
  format.extraSize = GetLittleEndian<std::uint16_t>(in + 16);
  return format;
}

bool IsTag(const unsigned char* field, const char* tag) { return std::memcmp(field, tag, 4) == 0; }

// extraSize is not compared, so a nonzero extra size still counts as this recorder's format.
bool IsOurFormat(const CWaveFormat& format) {
  const CWaveFormat ours;
  return format.formatTag == ours.formatTag && format.channels == ours.channels &&
         format.samplesPerSec == ours.samplesPerSec &&
         format.avgBytesPerSec == ours.avgBytesPerSec && format.blockAlign == ours.blockAlign &&
         format.bitsPerSample == ours.bitsPerSample;
}

std::string FormatText(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                       std::uint16_t bits) {
  return "format tag " + std::to_string(tag) + ", " + std::to_string(channels) + " channel(s), " +
         std::to_string(rate) + " Hz, " + std::to_string(bits) + " bits";
}

}  // namespace

std::array<unsigned char, kWaveHeaderBytes> WaveHeaderBytes(std::uint32_t audioBytes) {
  std::array<unsigned char, kWaveHeaderBytes> bytes{};
  unsigned char* out = bytes.data();
  std::memcpy(out, "RIFF", 4);
  // The RIFF size field counts everything after itself, hence audioBytes plus kRiffSizeOverAudio.
  PutLittleEndian(audioBytes + kRiffSizeOverAudio, out + 4);
  // The WAVE form type and the "fmt " chunk tag are written as one 8-byte run, the space included.
  std::memcpy(out + 8, "WAVEfmt ", 8);
  PutLittleEndian(kFormatBlockBytes, out + 16);
  PutFormatRecord(CWaveFormat{}, out + 20);
  std::memcpy(out + 38, "data", 4);
  PutLittleEndian(audioBytes, out + 42);
  return bytes;
}

bool WriteWaveHeader(CByteFile& file, std::uint32_t audioBytes) {
  const auto bytes = WaveHeaderBytes(audioBytes);
  return file.Write(bytes.data(), bytes.size());
}

CWaveHeader ReadWaveHeader(CByteFile& file) {
  // One read of the whole header: bytes the file is too short for stay zero
  // and so fail their comparison.
  unsigned char bytes[kWaveHeaderBytes] = {};
  // Reads from offset 0 wherever the file stood.
  file.Seek(0, CByteFile::COrigin::kBegin);
  CWaveHeader header;
  header.bytesRead = static_cast<std::int64_t>(file.Read(bytes, sizeof bytes));
  // The fields are decoded before any check, so a faulty header still carries the values that the
  // kFormatLength and kForeignFormat texts print.
  header.riffSize = GetLittleEndian<std::uint32_t>(bytes + 4);
  header.formatLength = GetLittleEndian<std::uint32_t>(bytes + 16);
  header.format = GetFormatRecord(bytes + 20);
  header.audioBytesField = GetLittleEndian<std::uint32_t>(bytes + 42);

  // Only the first failing check is recorded. A file too short for all 46 bytes fails here before
  // any tag is looked at.
  if (header.bytesRead < kWaveHeaderBytes) {
    header.fault = CHeaderFault::kTooShort;
  } else if (!IsTag(bytes, "RIFF") || !IsTag(bytes + 8, "WAVE")) {
    header.fault = CHeaderFault::kNotRiffWave;
  } else if (!IsTag(bytes + 12, "fmt ")) {
    header.fault = CHeaderFault::kNoFormatChunk;
  } else if (header.formatLength != kFormatBlockBytes) {
    header.fault = CHeaderFault::kFormatLength;
  } else if (!IsOurFormat(header.format)) {
    header.fault = CHeaderFault::kForeignFormat;
  } else if (!IsTag(bytes + 38, "data")) {
    header.fault = CHeaderFault::kNoDataChunk;
  }
  return header;
}

// kNone gives an empty string.
std::string WaveHeaderFaultText(const CWaveHeader& header) {
  const CWaveFormat& format = header.format;
  const CWaveFormat ours;
  switch (header.fault) {
    case CHeaderFault::kNone:
      return {};
    case CHeaderFault::kTooShort:
      return "it is " + std::to_string(header.bytesRead) +
             " bytes long, too short for a wave header";
    case CHeaderFault::kNotRiffWave:
      return "it is not a RIFF/WAVE file";
    case CHeaderFault::kNoFormatChunk:
      return "its first chunk is not a format chunk";
    case CHeaderFault::kFormatLength:
      return "its format chunk is " + std::to_string(header.formatLength) +
             " bytes long, not 18 (a wave file from another program)";
    case CHeaderFault::kForeignFormat:
      return "its audio is " +
             FormatText(format.formatTag, format.channels, format.samplesPerSec,
                        format.bitsPerSample) +
             " (" + std::to_string(format.avgBytesPerSec) + " bytes/s, alignment " +
             std::to_string(format.blockAlign) + "), not " +
             FormatText(ours.formatTag, ours.channels, ours.samplesPerSec, ours.bitsPerSample);
    case CHeaderFault::kNoDataChunk:
      return "its audio does not follow the format chunk directly";
  }
  // Reached only for a value outside the listed faults.
  return {};
}

bool CheckWaveHeader(CByteFile& file, CWaveFormat* formatRead) {
  const CWaveHeader header = ReadWaveHeader(file);
  // The format is handed out even when the check fails, so a caller can show what was found.
  if (formatRead != nullptr) *formatRead = header.format;
  return header.fault == CHeaderFault::kNone;
}

}  // namespace harkdeck
