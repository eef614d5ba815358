/*
 * Tests the time-file helpers that pair each block of a wave recording with a time record. They
 * choose 8- or 4-byte records from the two files' sizes, write and read single records, walk a
 * file with CTimeRecordCursor, and seek the wave and time files together by seconds. Files are
 * made in a CTempFolder and opened through CByteFile. Records are little-endian, 4-byte ones are
 * read back sign-extended to Time64, and a record cut short by the end of the file counts as
 * absent.
 */
#include "files/time_file.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "files/little_endian.h"
#include "files/wave_header.h"
#include "playback/recorded_time.h"
#include "tests/unit/temp_folder.h"

namespace harkdeck {
namespace {

// The four little-endian bytes of a 32-bit value, as a string for building 4-byte time files.
std::string Int32Bytes(std::int32_t value) {
  unsigned char bytes[4];
  PutLittleEndian(value, bytes);
  return std::string(reinterpret_cast<char*>(bytes), 4);
}

struct CWidthCase {
  std::uint64_t waveBytes;
  std::uint64_t timeBytes;
  int recordSize;
};

void PrintTo(const CWidthCase& c, std::ostream* out) {
  *out << c.waveBytes << " / " << c.timeBytes;
}

class TimeRecordWidthTest : public ::testing::TestWithParam<CWidthCase> {};

TEST_P(TimeRecordWidthTest, ChosenFromTheSizeQuotient) {
  const CWidthCase& c = GetParam();
  EXPECT_EQ(TimeRecordSizeFor(c.waveBytes, c.timeBytes), c.recordSize)
      << c.waveBytes << " / " << c.timeBytes;
}

// Traced: 4 is expected only when the wave bytes exceed 412 times the time bytes. So 4120 against
// 10 gives 8 but 4121 gives 4, though both divide to 412 in whole numbers. One 2251-byte block
// against 8 bytes is about 281, and against 4 about 563. Any wave bytes against an empty time file
// give 4, and 0 against 0 gives 8.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TimeRecordWidthTest,
    ::testing::Values(CWidthCase{46 + 2205, 8, 8},  // one block, 8-byte records
                      CWidthCase{46 + 2205, 4, 4},  // one block, 4-byte records
                      CWidthCase{46 + 2205 * 1000, 8000, 8}, CWidthCase{46 + 2205 * 1000, 4000, 4},
                      CWidthCase{4120, 10, 8},  // exactly 412 is the 8-byte form
                      CWidthCase{4121, 10, 4},  // just above it
                      CWidthCase{46, 0, 4},     // empty time file: infinite quotient
                      CWidthCase{0, 0, 8},      // nothing to go by
                      CWidthCase{0, 8, 8}, CWidthCase{46, 8, 8},
                      CWidthCase{std::numeric_limits<std::uint64_t>::max(), 1, 4}));

class TimeFileTest : public ::testing::Test {
 protected:
  CTempFolder folder;
  CByteFile file;
};

TEST_F(TimeFileTest, WrittenRecordsReadBackInOrderAsEightByteLittleEndian) {
  ASSERT_TRUE(file.Open(folder.Path("a.tim"), CByteFile::CMode::kCreateWrite));
  // Repeated values, a negative one and values past 32 bits; the last has a distinct byte in each
  // place, so the byte order can be checked.
  const Time64 values[] = {1714550400, 1714550400, -1, 32535244799, 0x0102030405060708};
  for (const Time64 value : values) ASSERT_TRUE(WriteTimeRecord(file, value));
  file.Close();
  const std::string bytes = folder.ReadBytes("a.tim");
  ASSERT_EQ(bytes.size(), 40u);
  // The fifth record, at byte 32, is stored lowest byte first.
  EXPECT_EQ(bytes.substr(32), "\x08\x07\x06\x05\x04\x03\x02\x01");

  ASSERT_TRUE(file.Open(folder.Path("a.tim"), CByteFile::CMode::kRead));
  for (const Time64 value : values) {
    // 7 is a marker, so a value that was never read would show.
    Time64 read = 7;
    ReadTimeRecord(file, 8, read);
    EXPECT_EQ(read, value);
  }
}

TEST_F(TimeFileTest, FourByteRecordsAreWidenedWithTheirSign) {
  // Four 4-byte records, including the smallest and largest 32-bit values.
  folder.WriteBytes("old.tim", Int32Bytes(1000000000) + Int32Bytes(-5) +
                                   Int32Bytes(std::numeric_limits<std::int32_t>::min()) +
                                   Int32Bytes(std::numeric_limits<std::int32_t>::max()));
  ASSERT_TRUE(file.Open(folder.Path("old.tim"), CByteFile::CMode::kRead));
  for (const Time64 expected :
       {Time64{1000000000}, Time64{-5}, Time64{-2147483648LL}, Time64{2147483647}}) {
    Time64 read = 7;
    ReadTimeRecord(file, 4, read);
    EXPECT_EQ(read, expected);
  }
}

// One read at the end of a file: the record width, the bytes left, and the value expected in a
// Time64 that held 99.
struct CShortReadCase {
  int recordSize;
  std::string bytes;  // what is left in the file
  Time64 expected;    // with 99 in the recorded time before the read
};

void PrintTo(const CShortReadCase& c, std::ostream* out) {
  *out << c.bytes.size() << " bytes left, " << c.recordSize << "-byte records";
}

class TimeFileShortReadTest : public TimeFileTest,
                              public ::testing::WithParamInterface<CShortReadCase> {};

TEST_P(TimeFileShortReadTest, PastTheEnd) {
  const CShortReadCase& c = GetParam();
  folder.WriteBytes("s.tim", c.bytes);
  ASSERT_TRUE(file.Open(folder.Path("s.tim"), CByteFile::CMode::kRead));
  Time64 recorded = 99;
  ReadTimeRecord(file, c.recordSize, recorded);
  EXPECT_EQ(recorded, c.expected);
}

// With 8-byte records nothing is written when the record is missing or partial; with 4-byte
// records the value becomes 0 in both cases.
INSTANTIATE_TEST_SUITE_P(Cases, TimeFileShortReadTest,
                         ::testing::Values(CShortReadCase{8, "", 99},  // unchanged
                                           CShortReadCase{8, "\x01\x02\x03",
                                                          99},  // a cut record is not half-read
                                           CShortReadCase{4, "", 0},  // set to 0
                                           CShortReadCase{4, "\xff\xff\xff", 0}));

// The eight little-endian bytes of a Time64.
std::string Int64Bytes(Time64 value) {
  unsigned char bytes[8];
  PutLittleEndian(value, bytes);
  return std::string(reinterpret_cast<char*>(bytes), 8);
}

struct CCursorCase {
  const char* name;
  int recordSize;
  std::string bytes;
  std::vector<Time64> records;  // what a walk from the start reads
};

void PrintTo(const CCursorCase& c, std::ostream* out) { *out << c.name; }

class TimeRecordCursorTest : public TimeFileTest,
                             public ::testing::WithParamInterface<CCursorCase> {};

// Every reader of time files walks them through the one cursor: a record cut
// short by the end of the file is past the end, whatever the width.
TEST_P(TimeRecordCursorTest, ReadsTheWholeRecordsAndNothingElse) {
  const CCursorCase& c = GetParam();
  folder.WriteBytes("c.tim", c.bytes);
  ASSERT_TRUE(file.Open(folder.Path("c.tim"), CByteFile::CMode::kRead));
  // Piece sizes of 8, 12 and the default, so records fall both within and across piece edges.
  for (const std::size_t piece :
       {std::size_t{8}, std::size_t{12}, CTimeRecordCursor::kPieceBytes}) {
    SCOPED_TRACE(piece);
    CTimeRecordCursor cursor(file, c.recordSize, CTimeRecordCursor::kAllRecords, piece);
    std::vector<Time64> read;
    Time64 time = 0;
    while (cursor.Next(time)) {
      // Record() numbers the record that Next just returned, counting from 0.
      EXPECT_EQ(cursor.Record(), static_cast<std::int64_t>(read.size()));
      read.push_back(time);
    }
    EXPECT_EQ(read, c.records);
    EXPECT_FALSE(cursor.Failed()) << "the end of an unlimited walk is no failure";
    EXPECT_FALSE(cursor.Next(time)) << "past the end stays past the end";

    // Any record by offset, and the one after the last is past the end.
    for (std::size_t k = c.records.size(); k-- > 0;) {
      // ReadAt takes a byte offset, k times the width, and is tried from the last record back.
      ASSERT_TRUE(cursor.ReadAt(static_cast<std::int64_t>(k) * c.recordSize, time));
      EXPECT_EQ(time, c.records[k]);
    }
    EXPECT_FALSE(cursor.ReadAt(static_cast<std::int64_t>(c.records.size()) * c.recordSize, time));
    // A negative offset is refused too.
    EXPECT_FALSE(cursor.ReadAt(-c.recordSize, time));

    // A walk limited to more records than the file holds fails at its end.
    CTimeRecordCursor limited(file, c.recordSize, static_cast<std::int64_t>(c.records.size()) + 1,
                              piece);
    // The limit is one above the number of records the file holds: every record is read, and then
    // Failed reports the shortfall.
    std::size_t count = 0;
    while (limited.Next(time)) ++count;
    EXPECT_EQ(count, c.records.size());
    EXPECT_TRUE(limited.Failed());
  }
}

// Five stamps per second: records 0 to 4 share first, and 5 to 9 share first+1.
std::vector<Time64> Stamps(Time64 first, int count) {
  std::vector<Time64> stamps;
  for (int i = 0; i < count; ++i) stamps.push_back(first + i / 5);
  return stamps;
}

std::string LongRecords(const std::vector<Time64>& stamps) {
  std::string bytes;
  for (const Time64 t : stamps) bytes += Int64Bytes(t);
  return bytes;
}

// The last case's 9000 records take 72000 bytes, more than one 64 KiB piece of 65536.
INSTANTIATE_TEST_SUITE_P(
    Files, TimeRecordCursorTest,
    ::testing::Values(
        CCursorCase{"empty 8-byte", 8, "", {}}, CCursorCase{"empty 4-byte", 4, "", {}},
        CCursorCase{"8-byte",
                    8,
                    LongRecords({1700000000, -1, 0x0102030405060708}),
                    {1700000000, -1, 0x0102030405060708}},
        CCursorCase{"8-byte, last cut short",
                    8,
                    Int64Bytes(1700000000) + Int64Bytes(1700000001).substr(0, 5),
                    {1700000000}},
        CCursorCase{"only a cut record", 8, "\x01\x02\x03", {}},
        CCursorCase{"4-byte, widened with their sign",
                    4,
                    Int32Bytes(1000000000) + Int32Bytes(-5) +
                        Int32Bytes(std::numeric_limits<std::int32_t>::max()),
                    {1000000000, -5, 2147483647}},
        CCursorCase{
            "4-byte, last cut short", 4, Int32Bytes(7) + Int32Bytes(8) + "\x09\x00", {7, 8}},
        // Records across the boundary of two 64 KiB pieces.
        CCursorCase{"many 8-byte", 8, LongRecords(Stamps(1700000000, 9000)),
                    Stamps(1700000000, 9000)}));

TEST_F(TimeFileTest, TheCursorLeavesNoRecordUnreadAtAPieceThatEndsMidRecord) {
  // 12-byte pieces of 8-byte records: every second record straddles two.
  folder.WriteBytes("s.tim", LongRecords({10, 11, 12, 13, 14}));
  ASSERT_TRUE(file.Open(folder.Path("s.tim"), CByteFile::CMode::kRead));
  // Four 8-byte records are read through 12-byte pieces; with a fifth still in the file, stopping
  // at the limit is no failure.
  CTimeRecordCursor cursor(file, 8, 4, 12);
  std::vector<Time64> read;
  Time64 time = 0;
  while (cursor.Next(time)) read.push_back(time);
  EXPECT_EQ(read, (std::vector<Time64>{10, 11, 12, 13})) << "a limit of four records";
  EXPECT_FALSE(cursor.Failed());
}

// After priming, and after any number of refills and skips, the wave file
// stands at 46 + k * 2205 exactly when the time file stands at k records.
TEST_F(TimeFileTest, SkipsKeepTheTwoFilesInStep) {
  CByteFile wave;
  ASSERT_TRUE(wave.Open(folder.Path("r.wav"), CByteFile::CMode::kCreateWrite));
  ASSERT_TRUE(file.Open(folder.Path("r.tim"), CByteFile::CMode::kCreateWrite));
  const int blocks = 60;
  ASSERT_TRUE(WriteWaveHeader(wave, blocks * kBlockBytes));
  const std::string block(kBlockBytes, static_cast<char>(kSilence));
  for (int k = 0; k < blocks; ++k) {
    wave.Write(block.data(), block.size());
    WriteTimeRecord(file, 5000 + k);
  }
  for (const int recordSize : {8, 4}) {
    // Both files start at record 4: block 4 past the wave header, and four records into the time
    // file.
    wave.Seek(kWaveHeaderBytes + 4 * kBlockBytes, CByteFile::COrigin::kBegin);
    file.Seek(4 * recordSize, CByteFile::COrigin::kBegin);
    // A net +1 second is five records, so the time file goes through records 24, 14, 19, 34 and
    // finally 9.
    for (const std::int64_t seconds : {4, -2, 1, 3, -5}) {
      ASSERT_TRUE(SeekRecordingBySeconds(wave, file, seconds, recordSize));
      const std::int64_t record = file.Position() / recordSize;
      EXPECT_EQ(file.Position() % recordSize, 0);
      // The wave position must always be the header plus one block per record.
      EXPECT_EQ(wave.Position(), kWaveHeaderBytes + record * kBlockBytes) << recordSize;
    }
    EXPECT_EQ(file.Position(), (4 + 5) * recordSize);
  }
  // 44100 bytes is four seconds of 2205-byte blocks at five a second, and -160 is four seconds
  // back at five 8-byte records a second.
  EXPECT_EQ(WaveBytesForSeconds(4), 44100);
  EXPECT_EQ(TimeBytesForSeconds(-4, 8), -160);
  // 80 is four seconds of five 4-byte records a second.
  EXPECT_EQ(TimeBytesForSeconds(4, 4), 80);
}

TEST_F(TimeFileTest, SeekingWithoutAnOpenTimeFileReportsFailure) {
  CByteFile wave;
  ASSERT_TRUE(wave.Open(folder.Path("w.wav"), CByteFile::CMode::kCreateWrite));
  // file was never opened in this test, so the seek reports false.
  EXPECT_FALSE(SeekRecordingBySeconds(wave, file, 1, 8));
}

}  // namespace
}  // namespace harkdeck
