#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/byte_file.h"
#include "files/little_endian.h"
#include "files/time_value.h"

namespace harkdeck {

inline constexpr int kLongTimeRecordBytes = 8;
inline constexpr int kShortTimeRecordBytes = 4;

// Record width of a time file from what it holds. Records of the right width
// are date-times that step forward by about a block (0 or 1 s, never back by
// more than a day); the wrong width reads the zero high half of 8-byte
// records as 1970 every other record, or joins two 4-byte records into no
// date-time at all. When both widths pass or both fail, the one whose first
// record falls on the begin time in the wave file's name (MMDDhhmmss[-N].wav,
// local time, any year) is taken; when that does not tell either (an empty or
// unreadable time file), the sizes of the two files decide. Reads from the
// start of the file and leaves it at offset 0.
int TimeRecordSizeOf(CByteFile& timeFile, const std::string& wavePath, std::uint64_t waveBytes);

// The last resort of TimeRecordSizeOf, from the sizes of the two files alone:
// a wave file more than 412 times the size of its time file (an empty time
// file beside a non-empty wave file included) has the older 4-byte records,
// any other 8-byte.
int TimeRecordSizeFor(std::uint64_t waveBytes, std::uint64_t timeBytes);

// Appends one 8-byte record. True only when all of it was written.
bool WriteTimeRecord(CByteFile& file, Time64 time);

// The record at bytes: 8 bytes, or 4 widened with their sign.
inline Time64 DecodeTimeRecord(const unsigned char* bytes, int recordSize) {
  return recordSize == kShortTimeRecordBytes ? GetLittleEndian<std::int32_t>(bytes)
                                             : GetLittleEndian<Time64>(bytes);
}

// Time records read from a time file through a buffer, in order or at any
// offset. A record cut short by the end of the file counts as past the end.
class CTimeRecordCursor {
 public:
  static constexpr std::int64_t kAllRecords = -1;
  // A probe a second across a recording of a hundred hours: a seek and a read
  // for each held the window for seconds.
  static constexpr std::size_t kPieceBytes = 64 * 1024;

  // Reads from offset 0 and no further than the first `records` records; a
  // piece smaller than kPieceBytes suits a reader that shares the file's
  // position with others, since the file stands after the last piece read.
  CTimeRecordCursor(CByteFile& file, int recordSize, std::int64_t records = kAllRecords,
                    std::size_t pieceBytes = kPieceBytes);

  // The record at the cursor, which then moves past it; false past the end
  // or when the read fails.
  // Inline: a seek probes hundreds of thousands of records from one piece.
  bool Next(Time64& time) {
    const bool held = m_offset >= m_pieceStart &&
                      m_offset + m_recordSize <= m_pieceStart + static_cast<std::int64_t>(m_held);
    if (!held || m_endOffset >= 0) return NextFromFile(time);
    time = DecodeTimeRecord(m_piece.data() + (m_offset - m_pieceStart), m_recordSize);
    m_offset += m_recordSize;
    return true;
  }
  // The record at a byte offset; Next goes on after it.
  bool ReadAt(std::int64_t offset, Time64& time) {
    m_offset = offset;
    return Next(time);
  }
  // Byte offset of the record Next reads.
  std::int64_t Offset() const { return m_offset; }
  // The record Next returned last, counted from the file's start.
  std::int64_t Record() const { return m_offset / m_recordSize - 1; }
  // The file ended or failed before the records a limited cursor was to read.
  bool Failed() const { return m_failed; }

 private:
  bool NextFromFile(Time64& time);
  bool Fill();

  CByteFile& m_file;
  int m_recordSize;
  std::int64_t m_endOffset;
  std::vector<unsigned char> m_piece;
  std::int64_t m_pieceStart = 0;
  std::size_t m_held = 0;
  std::int64_t m_offset = 0;
  bool m_failed = false;
};

// The wave file stands at 46 + k * 2205 exactly when the time file stands at
// k * recordSize; a move of some seconds keeps that by moving the two by these.
std::int64_t WaveBytesForSeconds(std::int64_t seconds);
std::int64_t TimeBytesForSeconds(std::int64_t seconds, int recordSize);

// Moves both files by the given seconds (negative: back) from where they stand.
// False when either seek failed.
bool SeekRecordingBySeconds(CByteFile& waveFile, CByteFile& timeFile, std::int64_t seconds,
                            int recordSize);

}  // namespace harkdeck
