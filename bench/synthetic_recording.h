#pragma once

#include <cstdint>
#include <filesystem>

#include "files/time_value.h"

namespace harkdeck {

// Writes a final recording of `blocks` blocks made with Vox off, dated one
// second per five blocks from start, named as the recorder names it. The
// audio is sparse, and a hole reads as zero bytes, full-scale loud: two
// seconds of written silence end each minute's transmission. False when a
// file could not be written.
bool MakeSyntheticRecording(const std::filesystem::path& folder, Time64 start, std::int64_t blocks);

}  // namespace harkdeck
