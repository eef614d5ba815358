#include "files/time_file.h"

#include <algorithm>

#include "files/little_endian.h"
#include "files/wave_format.h"

namespace harkdeck {

int TimeRecordSizeFor(std::uint64_t waveBytes, std::uint64_t timeBytes) {
  // The quotients expected are at most about 281 for 8-byte records and at
  // least about 551 for 4-byte ones. An empty time file divides to infinity
  // (4-byte form), or to nothing beside an empty wave file (8-byte form).
  if (timeBytes == 0) return waveBytes > 0 ? kShortTimeRecordBytes : kLongTimeRecordBytes;
  const double quotient = static_cast<double>(waveBytes) / static_cast<double>(timeBytes);
  return quotient > 412.0 ? kShortTimeRecordBytes : kLongTimeRecordBytes;
}

bool WriteTimeRecord(CByteFile& file, Time64 time) {
  unsigned char bytes[kLongTimeRecordBytes];
  PutLittleEndian(time, bytes);
  return file.Write(bytes, sizeof bytes);
}

CTimeRecordCursor::CTimeRecordCursor(CByteFile& file, int recordSize, std::int64_t records,
                                     std::size_t pieceBytes)
    : m_file(file),
      m_recordSize(recordSize),
      m_endOffset(records == kAllRecords ? -1 : records * recordSize),
      m_piece(std::max(pieceBytes, static_cast<std::size_t>(recordSize))) {}

bool CTimeRecordCursor::NextFromFile(Time64& time) {
  if (m_endOffset >= 0 && m_offset + m_recordSize > m_endOffset) return false;
  const bool held = m_offset >= m_pieceStart &&
                    m_offset + m_recordSize <= m_pieceStart + static_cast<std::int64_t>(m_held);
  if (!held && !Fill()) {
    m_failed = m_endOffset >= 0;
    return false;
  }
  time = DecodeTimeRecord(m_piece.data() + (m_offset - m_pieceStart), m_recordSize);
  m_offset += m_recordSize;
  return true;
}

bool CTimeRecordCursor::Fill() {
  m_pieceStart = m_offset;
  m_held = 0;
  std::size_t wanted = m_piece.size();
  if (m_endOffset >= 0) {
    wanted = std::min(wanted, static_cast<std::size_t>(m_endOffset - m_offset));
  }
  if (m_file.Seek(m_offset, CByteFile::COrigin::kBegin) < 0) return false;
  m_held = m_file.Read(m_piece.data(), wanted);
  return m_held >= static_cast<std::size_t>(m_recordSize);
}

std::int64_t WaveBytesForSeconds(std::int64_t seconds) { return seconds * kBytesPerSecond; }

std::int64_t TimeBytesForSeconds(std::int64_t seconds, int recordSize) {
  return seconds * kBlocksPerSecond * recordSize;
}

bool SeekRecordingBySeconds(CByteFile& waveFile, CByteFile& timeFile, std::int64_t seconds,
                            int recordSize) {
  const bool waveMoved =
      waveFile.Seek(WaveBytesForSeconds(seconds), CByteFile::COrigin::kCurrent) >= 0;
  const bool timeMoved =
      timeFile.Seek(TimeBytesForSeconds(seconds, recordSize), CByteFile::COrigin::kCurrent) >= 0;
  return waveMoved && timeMoved;
}

}  // namespace harkdeck
