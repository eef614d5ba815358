#include "playback/recorded_time.h"

#include "files/time_file.h"

namespace harkdeck {

void ReadTimeRecord(CByteFile& file, int recordSize, Time64& recordedTime) {
  // One record where the file stands: skips and seeks move that position
  // between reads, so nothing is read ahead.
  unsigned char bytes[kLongTimeRecordBytes];
  const auto wanted = static_cast<std::size_t>(recordSize);
  if (file.Read(bytes, wanted) == wanted) {
    recordedTime = DecodeTimeRecord(bytes, recordSize);
  } else if (recordSize == kShortTimeRecordBytes) {
    recordedTime = 0;
  }
}

}  // namespace harkdeck
