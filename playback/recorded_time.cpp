#include "playback/recorded_time.h"

#include "files/time_file.h"

namespace harkdeck {

void ReadTimeRecord(CByteFile& file, int recordSize, Time64& recordedTime) {
  // One record a piece: skips and seeks move the file's position between
  // reads, and the next read starts from wherever they left it.
  CTimeRecordCursor cursor(file, recordSize, CTimeRecordCursor::kAllRecords,
                           static_cast<std::size_t>(recordSize));
  Time64 time = 0;
  if (cursor.ReadAt(file.Position(), time)) {
    recordedTime = time;
  } else if (recordSize == kShortTimeRecordBytes) {
    recordedTime = 0;
  }
}

}  // namespace harkdeck
