#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "files/byte_file.h"
#include "files/wave_header.h"
#include "tool/room/served_content.h"

namespace harkdeck {

// A wave file as served: its header and the whole blocks on disk, with the
// header's two sizes saying so. A final recording is served as it is; one in
// progress, whose header still holds the provisional sizes, gets the sizes of
// the blocks written so far, so a player plays all of it. A file whose header
// is not ours is served as it is.
struct CServedWave {
  std::uint64_t length = 0;
  bool sizesSet = false;
  std::uint32_t audioBytes = 0;
};

// From the header as read and the file's size; blocks past what a header
// can size are left out.
CServedWave ServedWaveForm(const CWaveHeader& header, std::uint64_t fileSize);

// What /recordings serves of a recording's open wave file (isWave) or time
// file: the wave file in its served form, the time file as whole records.
// wavePath names the wave file, for telling the time records' width.
std::shared_ptr<CServedContent> ServedRecordingFile(std::shared_ptr<CByteFile> file, bool isWave,
                                                    const std::string& wavePath);

}  // namespace harkdeck
