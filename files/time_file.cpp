#include "files/time_file.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <stdexcept>

#include "files/datetime_text.h"
#include "files/little_endian.h"
#include "files/recording_names.h"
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

namespace {

// Records looked at: enough to see steps between blocks, few enough to read
// in one go.
constexpr std::size_t kProbeBytes = 64 * kLongTimeRecordBytes;
// A clock set back (daylight saving, a correction) steps back by hours; the
// high half of an 8-byte record read as a record of its own steps back by
// decades.
constexpr Time64 kLongestStepBack = 86400;
// A Vox recording's first block may come well after its begin time.
constexpr Time64 kLatestFirstBlock = 86400;
constexpr Time64 kEarliestFirstBlock = -60;

// The records of one width in bytes pass when there is one at least, each is
// a date-time and none steps back by more than a clock does.
bool PassesAs(const std::vector<unsigned char>& bytes, int recordSize) {
  const std::size_t records = bytes.size() / static_cast<std::size_t>(recordSize);
  if (records == 0) return false;
  Time64 previous = 0;
  for (std::size_t i = 0; i < records; ++i) {
    const Time64 t = DecodeTimeRecord(bytes.data() + i * recordSize, recordSize);
    if (!IsDateTime(t) || (i > 0 && previous - t > kLongestStepBack)) return false;
    previous = t;
  }
  return true;
}

// The first record, of a width that holds one, lies at or shortly after the name's begin time in
// the year of the record or the one before it (a recording begun on New Year's Eve).
bool FirstRecordFitsName(const std::vector<unsigned char>& bytes, int recordSize,
                         const CDateTimeFields& begin) {
  if (bytes.size() < static_cast<std::size_t>(recordSize)) return false;
  const Time64 first = DecodeTimeRecord(bytes.data(), recordSize);
  std::tm fields{};
  if (!BreakDownLocalTime(first, fields)) return false;
  for (const int year : {fields.tm_year + 1900, fields.tm_year + 1899}) {
    try {
      const Time64 named =
          LocalTimeFromFields(year, begin.month, begin.day, begin.hour, begin.minute, begin.second);
      const Time64 after = first - named;
      if (after >= kEarliestFirstBlock && after <= kLatestFirstBlock) return true;
    } catch (const std::invalid_argument&) {
    }
  }
  return false;
}

}  // namespace

int TimeRecordSizeOf(CByteFile& timeFile, const std::string& wavePath, std::uint64_t waveBytes) {
  const std::int64_t timeBytes = timeFile.Length();
  std::vector<unsigned char> bytes(kProbeBytes);
  std::size_t held = 0;
  if (timeBytes > 0 && timeFile.Seek(0, CByteFile::COrigin::kBegin) == 0) {
    held = timeFile.Read(bytes.data(), bytes.size());
  }
  timeFile.Seek(0, CByteFile::COrigin::kBegin);
  bytes.resize(held);
  const bool passesLong = PassesAs(bytes, kLongTimeRecordBytes);
  const bool passesShort = PassesAs(bytes, kShortTimeRecordBytes);
  if (passesLong != passesShort) return passesLong ? kLongTimeRecordBytes : kShortTimeRecordBytes;
  const auto begin = BeginFieldsOfName(wavePath);
  if (begin && !bytes.empty()) {
    const bool fitsLong = FirstRecordFitsName(bytes, kLongTimeRecordBytes, *begin);
    const bool fitsShort = FirstRecordFitsName(bytes, kShortTimeRecordBytes, *begin);
    if (fitsLong != fitsShort) return fitsLong ? kLongTimeRecordBytes : kShortTimeRecordBytes;
  }
  return TimeRecordSizeFor(waveBytes,
                           static_cast<std::uint64_t>(std::max<std::int64_t>(timeBytes, 0)));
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
