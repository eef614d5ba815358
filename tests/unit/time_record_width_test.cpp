/*
 * Writes a wave file named for its begin time beside a time file of chosen records and width. It
 * checks that TimeRecordSizeOf picks the width from the records and the name in cases where the
 * sizes alone would mislead. The call must also leave the time file at its start.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "files/datetime_text.h"
#include "files/little_endian.h"
#include "files/time_file.h"
#include "files/wave_format.h"
#include "files/wave_header.h"
#include "tests/unit/temp_folder.h"
#include "tests/unit/time_zone.h"

namespace harkdeck {
namespace {

struct CContentCase {
  const char* what;
  std::int64_t blocks;  // whole blocks of audio
  int partialBytes;     // audio of a block cut short
  std::vector<Time64> records;
  // Bytes written per record: the low 4 or all 8 bytes of each little-endian stamp.
  int writtenWidth;
  int expected;
};

void PrintTo(const CContentCase& c, std::ostream* out) { *out << c.what; }

// 2026-07-03 14:05:09 in Berlin, the begin time in the name 0703140509.wav.
// The cases' records are made before any test runs, so the zone is set here.
Time64 Begin() {
  const CTimeZone berlin("Europe/Berlin");
  return LocalTimeFromFields(2026, 7, 3, 14, 5, 9);
}

// kBlocksPerSecond consecutive blocks share each stamp.
std::vector<Time64> Ticks(Time64 start, int blocks) {
  std::vector<Time64> times;
  for (int i = 0; i < blocks; ++i) times.push_back(start + i / kBlocksPerSecond);
  return times;
}

class TimeRecordContentTest : public ::testing::TestWithParam<CContentCase> {
 protected:
  CTimeZone berlin{"Europe/Berlin"};
  CTempFolder folder;
};

TEST_P(TimeRecordContentTest, WidthComesFromTheRecordsAndTheName) {
  const CContentCase& c = GetParam();
  const std::int64_t waveBytes = kWaveHeaderBytes + c.blocks * kBlockBytes + c.partialBytes;
  // The audio is filled with 0x80 bytes up to the computed size.
  folder.WriteBytes("0703140509.wav", std::string(static_cast<std::size_t>(waveBytes), '\x80'));
  std::string timeBytes;
  for (const Time64 t : c.records) {
    unsigned char bytes[8];
    PutLittleEndian(t, bytes);
    timeBytes.append(reinterpret_cast<const char*>(bytes),
                     static_cast<std::size_t>(c.writtenWidth));
  }
  folder.WriteBytes("0703140509.tim", timeBytes);

  CByteFile file;
  ASSERT_TRUE(file.Open(folder.Path("0703140509.tim"), CByteFile::CMode::kRead));
  EXPECT_EQ(
      TimeRecordSizeOf(file, folder.Path("0703140509.wav"), static_cast<std::uint64_t>(waveBytes)),
      c.expected);
  EXPECT_EQ(file.Position(), 0);
}

std::vector<Time64> SetBackTwoDays() {
  std::vector<Time64> times = Ticks(Begin(), 20);
  for (const Time64 t : Ticks(Begin() - 2 * 86400, 980)) times.push_back(t);
  return times;
}

// Traced against the size rule: 1000 4-byte records beside 220546 wave bytes give a quotient near
// 55, where the sizes would say 8, yet 4 is expected. One 8-byte record beside 5956 bytes gives
// about 745, where the sizes would say 4, yet 8 is expected. The empty time file has nothing to
// read, so it takes 4 from the sizes.
INSTANTIATE_TEST_SUITE_P(
    Shapes, TimeRecordContentTest,
    ::testing::Values(
        CContentCase{"8-byte, one record a block", 1000, 0, Ticks(Begin(), 1000), 8, 8},
        CContentCase{"4-byte, one record a block", 1000, 0, Ticks(Begin(), 1000), 4, 4},
        CContentCase{"8-byte, short of the audio", 1000, 0, Ticks(Begin(), 600), 8, 8},
        CContentCase{"8-byte, killed in the first second", 2, 1500, Ticks(Begin(), 1), 8, 8},
        CContentCase{"4-byte, one record of two blocks", 2, 0, Ticks(Begin(), 1), 4, 4},
        CContentCase{"4-byte, much longer than the audio", 100, 0, Ticks(Begin(), 1000), 4, 4},
        CContentCase{"8-byte, gate closed an hour and clock set back", 1000, 0,
                     [] {
                       std::vector<Time64> times = Ticks(Begin(), 500);
                       for (const Time64 t : Ticks(Begin() + 3600, 250)) times.push_back(t);
                       for (const Time64 t : Ticks(Begin(), 250)) times.push_back(t);
                       return times;
                     }(),
                     8, 8},
        CContentCase{"4-byte, longer than the audio, clock set back days: the name tells", 100, 0,
                     SetBackTwoDays(), 4, 4},
        CContentCase{"empty beside audio: the sizes tell", 10, 0, {}, 8, 4}));

}  // namespace
}  // namespace harkdeck
