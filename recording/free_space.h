#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "files/time_value.h"

namespace harkdeck {

// Bytes a recording of spanSeconds takes with Vox off: its audio and a time
// record for every block, with the header.
std::uint64_t RecordingBytes(Time64 spanSeconds);

// What the free space of the recordings folder's file system holds for a
// user (f_bavail * f_frsize), or nothing when it cannot be read.
std::optional<std::uint64_t> FreeBytesIn(const std::string& folder);

// "Only 1.2 GB free: this recording may not fit.", or nothing when the free
// space holds a recording of spanSeconds.
std::optional<std::string> FreeSpaceWarning(std::uint64_t freeBytes, Time64 spanSeconds);

}  // namespace harkdeck
