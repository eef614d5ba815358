#pragma once

#include "files/byte_file.h"
#include "files/time_value.h"

namespace harkdeck {

// The player's read of the record at the time file's position into the shown
// time. Past the end of the file (a record cut short included) an 8-byte read
// leaves recordedTime alone and a 4-byte read sets it to 0.
void ReadTimeRecord(CByteFile& file, int recordSize, Time64& recordedTime);

}  // namespace harkdeck
