/*
 * Decides what /recordings sends of a recording's wave or time file, cut to whole units so a file
 * still growing is served consistently. A wave file whose header reads without fault is served as
 * a freshly built header whose sizes match the whole blocks on disk, followed by those blocks from
 * the file. Any other wave file goes out as it is. A time file is cut to whole records.
 */
#include "tool/room/served_recording.h"

#include "files/time_file.h"
#include "files/wave_format.h"

namespace harkdeck {

CServedWave ServedWaveForm(const CWaveHeader& header, std::uint64_t fileSize) {
  if (header.fault != CHeaderFault::kNone || fileSize < kWaveHeaderBytes) return {fileSize};
  constexpr std::uint64_t kMostBlocks = kMostAudioBytes / kBlockBytes;
  // A partial trailing block is left out, and the count is capped at kMostAudioBytes rounded down
  // to whole blocks; a file of header plus 2.5 blocks serves 2.
  const std::uint64_t blocks = std::min((fileSize - kWaveHeaderBytes) / kBlockBytes, kMostBlocks);
  const auto audioBytes = static_cast<std::uint32_t>(blocks * kBlockBytes);
  return {static_cast<std::uint64_t>(kWaveHeaderBytes) + audioBytes, true, audioBytes};
}

std::shared_ptr<CServedContent> ServedRecordingFile(std::shared_ptr<CByteFile> file, bool isWave,
                                                    const std::string& wavePath) {
  auto content = std::make_shared<CServedContent>();
  // A negative length reads as 0.
  const auto size = static_cast<std::uint64_t>(std::max<std::int64_t>(file->Length(), 0));
  if (!isWave) {
    const std::uint64_t waveBytes = FileSize(wavePath).value_or(0);
    const auto recordSize =
        static_cast<std::uint64_t>(TimeRecordSizeOf(*file, wavePath, waveBytes));
    // The trailing partial record is dropped: 100 bytes of 16-byte records serve 96.
    content->AddFileRun(file, 0, size - size % recordSize);
    return content;
  }
  const CServedWave served = ServedWaveForm(ReadWaveHeader(*file), size);
  if (!served.sizesSet) {
    content->AddFileRun(file, 0, served.length);
    return content;
  }
  // A header of ours differs from the one written only in its two sizes.
  const auto header = WaveHeaderBytes(served.audioBytes);
  content->AddBytes(std::string(header.begin(), header.end()));
  // The file's own audio starts after its header, which the built header above replaces.
  content->AddFileRun(file, kWaveHeaderBytes, served.length - kWaveHeaderBytes);
  return content;
}

}  // namespace harkdeck
