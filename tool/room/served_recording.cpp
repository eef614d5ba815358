#include "tool/room/served_recording.h"

#include <unistd.h>

#include "files/little_endian.h"
#include "files/time_file.h"
#include "files/wave_format.h"

namespace harkdeck {

namespace {

// Where the two sizes stand in the header.
constexpr std::size_t kRiffSizeAt = 4;
constexpr std::size_t kAudioBytesAt = 42;

}  // namespace

CServedWave ServedWaveForm(const CWaveHeader& header, std::uint64_t fileSize) {
  if (header.fault != CHeaderFault::kNone || fileSize < kWaveHeaderBytes) return {fileSize};
  constexpr std::uint64_t kMostBlocks = kMostAudioBytes / kBlockBytes;
  const std::uint64_t blocks = std::min((fileSize - kWaveHeaderBytes) / kBlockBytes, kMostBlocks);
  const auto audioBytes = static_cast<std::uint32_t>(blocks * kBlockBytes);
  return {static_cast<std::uint64_t>(kWaveHeaderBytes) + audioBytes, true,
          audioBytes + kRiffSizeOverAudio, audioBytes};
}

void SetWaveSizes(unsigned char* header, std::uint32_t audioBytes) {
  PutLittleEndian(audioBytes + kRiffSizeOverAudio, header + kRiffSizeAt);
  PutLittleEndian(audioBytes, header + kAudioBytesAt);
}

std::shared_ptr<CServedContent> ServedRecordingFile(std::shared_ptr<CByteFile> file, bool isWave,
                                                    const std::string& wavePath) {
  auto content = std::make_shared<CServedContent>();
  const auto size = static_cast<std::uint64_t>(std::max<std::int64_t>(file->Length(), 0));
  if (!isWave) {
    const std::uint64_t waveBytes = FileSize(wavePath).value_or(0);
    const auto recordSize =
        static_cast<std::uint64_t>(TimeRecordSizeOf(*file, wavePath, waveBytes));
    content->AddFileRun(file, 0, size - size % recordSize);
    return content;
  }
  const CServedWave served = ServedWaveForm(ReadWaveHeader(*file), size);
  if (!served.sizesSet) {
    content->AddFileRun(file, 0, served.length);
    return content;
  }
  std::string header(kWaveHeaderBytes, '\0');
  if (::pread(file->Fd(), header.data(), header.size(), 0) != kWaveHeaderBytes) return nullptr;
  SetWaveSizes(reinterpret_cast<unsigned char*>(header.data()), served.audioBytes);
  content->AddBytes(std::move(header));
  content->AddFileRun(file, kWaveHeaderBytes, served.length - kWaveHeaderBytes);
  return content;
}

}  // namespace harkdeck
