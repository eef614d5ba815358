/*
 * Exercises RepairRecording on the fixture's single recording pair, which Build writes as capture
 * does and often leaves killed with provisional header sizes. Repair runs the repair, dry or real,
 * and keeps its report in said and its complaints in complaints; PassesHeaderCheck then reopens
 * the wave file and checks its header. The tests cover what a repair cuts or rewrites. They also
 * cover what it must leave byte for byte alone: good recordings, foreign or busy files, files of
 * other programs, and audio too large for a header.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "files/little_endian.h"
#include "tests/unit/tool_fixture.h"
#include "tool/repair.h"

namespace harkdeck {
namespace {

class ToolRepairTest : public CToolTest {
 protected:
  // Replaces said and complaints with this run's output each time.
  bool Repair(bool dryRun = false) {
    std::ostringstream out, err;
    const bool done = RepairRecording(WavePath(), "", dryRun, out, err);
    said = out.str();
    complaints = err.str();
    return done;
  }
  // True only if the file opens for reading and its header passes CheckWaveHeader.
  bool PassesHeaderCheck() {
    CByteFile file;
    return file.Open(WavePath(), CByteFile::CMode::kRead) && CheckWaveHeader(file);
  }

  std::string said;
  std::string complaints;
};

TEST_F(ToolRepairTest, AKilledRecordingGetsItsSizesAndKeepsEveryWholeBlock) {
  const auto stamps = Stamps(kT0, 40);
  // The file holds 40 whole blocks of 2205 bytes after the 46-byte header, then 1234 bytes of a
  // block cut short, and the header still holds the provisional sizes.
  Build(stamps, {.killed = true, .partialBytes = 1234});
  const std::string timeBefore = folder.ReadBytes("0703140509.tim");
  EXPECT_EQ(folder.ReadBytes("0703140509.wav").substr(4, 4), std::string("\x7b\xd7\x00\x00", 4))
      << "the provisional RIFF size 55163";

  ASSERT_TRUE(Repair(true)) << complaints;
  EXPECT_NE(said.find("Would cut the partial last block (1234 bytes)"), std::string::npos) << said;
  EXPECT_NE(said.find("Would set the header sizes from RIFF 55163, audio 55125 to RIFF 88238, "
                      "audio 88200"),
            std::string::npos)
      << said;
  // The dry run leaves the file at 46 + 40 × 2205 + 1234 bytes.
  EXPECT_EQ(folder.ReadBytes("0703140509.wav").size(), 46u + 40 * 2205 + 1234) << "dry run";

  ASSERT_TRUE(Repair()) << complaints;
  EXPECT_TRUE(PassesHeaderCheck());
  CRecording repaired;
  Open(repaired);
  // Audio is 40 × 2205 = 88200 bytes. The RIFF size is 38 more, the 46-byte header less the 8
  // bytes of RIFF id and size field, giving 88238.
  EXPECT_EQ(repaired.audioBytesField, 40u * 2205);
  EXPECT_EQ(repaired.riffSize, 40u * 2205 + 38);
  EXPECT_EQ(repaired.waveBytes, 46 + 40 * 2205);
  // Both files are closed before the checks below read the wave file again.
  repaired.wave.Close();
  repaired.time.Close();
  EXPECT_EQ(BlockNumbersIn(folder.ReadBytes("0703140509.wav")).size(), 40u);
  EXPECT_EQ(folder.ReadBytes("0703140509.wav").substr(46 + 39 * 2205), BlockAudio(39))
      << "the last whole block is intact";
  // The time file already matched the whole blocks, so it stays byte for byte.
  EXPECT_EQ(folder.ReadBytes("0703140509.tim"), timeBefore);

  // A second repair of the repaired file finds nothing to do.
  ASSERT_TRUE(Repair());
  EXPECT_EQ(said, WavePath() + " needs no repair.\n");
}

TEST_F(ToolRepairTest, AGoodRecordingIsNotWrittenAtAll) {
  Build(GappyStamps());
  // The times are set an hour back, so any rewrite, even of identical bytes, would show as a newer
  // modification time.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(WavePath(), old);
  std::filesystem::last_write_time(TimePath(), old);
  const std::string before = folder.ReadBytes("0703140509.wav");
  ASSERT_TRUE(Repair()) << complaints;
  EXPECT_EQ(said, WavePath() + " needs no repair.\n");
  EXPECT_EQ(complaints, "");
  EXPECT_EQ(folder.ReadBytes("0703140509.wav"), before);
  EXPECT_EQ(std::filesystem::last_write_time(WavePath()), old);
  EXPECT_EQ(std::filesystem::last_write_time(TimePath()), old);
}

TEST_F(ToolRepairTest, TimeRecordsPastTheLastBlockAreDroppedInEitherWidth) {
  // Runs for record widths of 8 and 4 bytes. Two extra records repeating the last stamp plus 3
  // stray bytes make 2 × width + 3 bytes to drop, for example 19 with 8-byte records.
  for (const int width : {8, 4}) {
    SCOPED_TRACE(width);
    const auto stamps = Stamps(kT0, 40);
    Build(stamps, {.killed = true, .recordSize = width, .missingRecords = -2});
    folder.WriteBytes("0703140509.tim", folder.ReadBytes("0703140509.tim") + "\x01\x02\x03");
    ASSERT_TRUE(Repair()) << complaints;
    EXPECT_NE(said.find("Drop the " + std::to_string(2 * width + 3) +
                        " bytes past the last block's time record"),
              std::string::npos)
        << said;
    // What is left is one record per block, exactly the built stamps.
    EXPECT_EQ(RecordsIn(folder.ReadBytes("0703140509.tim"), width), stamps);
    EXPECT_TRUE(PassesHeaderCheck());
  }
}

TEST_F(ToolRepairTest, BlocksWithoutRecordsAreCountedAndKept) {
  // The last three blocks lack records. They are counted in complaints and kept, not cut along
  // with the records.
  Build(Stamps(kT0, 40), {.killed = true, .missingRecords = 3});
  ASSERT_TRUE(Repair()) << complaints;
  EXPECT_NE(complaints.find("3 blocks have no time record"), std::string::npos) << complaints;
  EXPECT_EQ(BlockNumbersIn(folder.ReadBytes("0703140509.wav")).size(), 40u);
  EXPECT_TRUE(PassesHeaderCheck());
}

TEST_F(ToolRepairTest, ForeignAndBusyFilesAreRefusedUntouched) {
  struct CCase {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  const std::string ours = [&] {
    Build(Stamps(kT0, 2), {.killed = true});
    return folder.ReadBytes("0703140509.wav");
  }();
  // In the RIFF/WAVE layout, byte 22 holds the channel count and byte 16 the format chunk's
  // length; changing either makes the header one this program does not write.
  std::string stereo = ours;
  stereo[22] = 2;
  std::string longFormat = ours;
  longFormat[16] = 16;
  for (const CCase& c : {CCase{"empty", "", "0 bytes long"},
                         CCase{"text", std::string(100, 'x'), "not a RIFF/WAVE file"},
                         CCase{"stereo", stereo, "1 channel(s)"},
                         CCase{"16-byte format", longFormat, "16 bytes long, not 18"}}) {
    SCOPED_TRACE(c.what);
    folder.WriteBytes("0703140509.wav", c.bytes);
    EXPECT_FALSE(Repair());
    EXPECT_NE(complaints.find("is not a Harkdeck recording: "), std::string::npos) << complaints;
    EXPECT_NE(complaints.find(c.reason), std::string::npos) << complaints;
    // A refused file must not be touched.
    EXPECT_EQ(folder.ReadBytes("0703140509.wav"), c.bytes);
  }

  folder.WriteBytes("0703140509.wav", ours);
  // A reader holding the wave file open makes the repair refuse with "in use" and leave the file
  // as it was.
  CByteFile running;
  ASSERT_TRUE(running.Open(WavePath(), CByteFile::CMode::kRead));
  EXPECT_FALSE(Repair());
  EXPECT_NE(complaints.find("in use"), std::string::npos) << complaints;
  EXPECT_EQ(folder.ReadBytes("0703140509.wav"), ours);
}

// A wave file of another program, or one whose time file is gone, is told
// apart before a byte is written: nothing is cut and nothing is promised.
TEST_F(ToolRepairTest, FilesThatAreNotRecordingsOfOursAreRefusedBeforeAnyWrite) {
  struct CCase {
    const char* what;
    bool keepTimeFile;
    bool killed;
    std::string tail;    // bytes after the blocks
    int riffSizeChange;  // added to the RIFF size the header holds
    const char* reason;
  };
  // 829 bytes: an 8-byte chunk header and 821 bytes of text, as a tag chunk
  // another program appends.
  const std::string chunk = std::string("LIST\x35\x03\x00\x00", 8) + std::string(821, 't');
  // Adding 829 to the RIFF size makes the header cover the appended chunk; the killed recording
  // gets no tail.
  const CCase cases[] = {
      {"a chunk after the audio", true, false, chunk, 829, "another chunk follows"},
      {"a chunk after the audio, no time file", false, false, chunk, 829, "No time file"},
      {"a killed recording without its time file", false, true, "", 0, "No time file"},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears any time file a previous case left, so Build writes the pair afresh; for the cases
    // without a time file, it is removed only after the build.
    std::filesystem::remove(TimePath());
    Build(Stamps(kT0, 10), {.killed = c.killed});
    std::string wave = folder.ReadBytes("0703140509.wav") + c.tail;
    const std::uint32_t riff =
        GetLittleEndian<std::uint32_t>(reinterpret_cast<const unsigned char*>(wave.data() + 4));
    unsigned char riffBytes[4];
    PutLittleEndian(static_cast<std::uint32_t>(riff + c.riffSizeChange), riffBytes);
    wave.replace(4, 4, reinterpret_cast<const char*>(riffBytes), 4);
    folder.WriteBytes("0703140509.wav", wave);
    if (!c.keepTimeFile) std::filesystem::remove(TimePath());
    const std::string time = c.keepTimeFile ? folder.ReadBytes("0703140509.tim") : "";
    // Both the dry run and the real run must refuse with nothing on the output, leaving the wave
    // file, and the time file or its absence, as they were.
    for (const bool dryRun : {true, false}) {
      EXPECT_FALSE(Repair(dryRun));
      EXPECT_EQ(said, "") << "nothing is promised";
      EXPECT_NE(complaints.find(c.reason), std::string::npos) << complaints;
      EXPECT_NE(complaints.find("Nothing was changed."), std::string::npos) << complaints;
      EXPECT_EQ(folder.ReadBytes("0703140509.wav"), wave);
      EXPECT_EQ(std::filesystem::exists(TimePath()), c.keepTimeFile);
      if (c.keepTimeFile) {
        EXPECT_EQ(folder.ReadBytes("0703140509.tim"), time);
      }
    }
  }
}

// A header cannot size more than 4 GiB of audio: one refusal, not "needs no
// repair" and a complaint after it, and nothing cut.
TEST_F(ToolRepairTest, MoreAudioThanAHeaderCanSizeIsRefusedWithOneMessage) {
  Build(Stamps(kT0, 2), {.killed = true});
  // The audio is one more whole block than a 32-bit size field can hold, after the 46-byte header,
  // plus 17 bytes of a partial block. resize_file makes the file sparse, and the test is skipped
  // where that fails.
  const std::uintmax_t huge = 46 + 2205 * (std::uintmax_t{0xFFFFFFFF} / 2205 + 1) + 17;
  std::error_code code;
  std::filesystem::resize_file(WavePath(), huge, code);
  if (code) GTEST_SKIP() << "no room for a sparse file: " << code.message();
  EXPECT_FALSE(Repair());
  EXPECT_EQ(said, "");
  EXPECT_NE(complaints.find("holds more audio than a wave header can size"), std::string::npos)
      << complaints;
  EXPECT_EQ(complaints.find("needs no repair"), std::string::npos) << complaints;
  // The 17 partial bytes are not cut either.
  EXPECT_EQ(std::filesystem::file_size(WavePath()), huge);
}

// The record width comes from the records: a time file short of its audio,
// or one killed in the first second, keeps every real record.
TEST_F(ToolRepairTest, RecordsOfTimeFilesOfAnyLengthAreKept) {
  // 1000 blocks with the last 400 records left off. The header is final, so nothing needs repair,
  // but the 400 blocks are reported and the 600 records are kept as they are.
  Build(Stamps(kT0, 1000), {.missingRecords = 400});
  const std::string shortTime = folder.ReadBytes("0703140509.tim");
  ASSERT_TRUE(Repair()) << complaints;
  EXPECT_EQ(said, WavePath() + " needs no repair.\n");
  EXPECT_NE(complaints.find("400 blocks have no time record"), std::string::npos) << complaints;
  EXPECT_EQ(folder.ReadBytes("0703140509.tim"), shortTime);

  // Two blocks, a 1500-byte partial block and one 8-byte record. That record must still read as
  // one 8-byte record, so nothing is dropped, while the partial block is cut, leaving 46 + 2 ×
  // 2205 bytes.
  Build(Stamps(kT0, 2), {.killed = true, .partialBytes = 1500, .missingRecords = 1});
  const std::string oneRecord = folder.ReadBytes("0703140509.tim");
  ASSERT_EQ(oneRecord.size(), 8u);
  ASSERT_TRUE(Repair()) << complaints;
  EXPECT_EQ(said.find("Drop"), std::string::npos) << said;
  EXPECT_EQ(folder.ReadBytes("0703140509.tim"), oneRecord);
  EXPECT_EQ(folder.ReadBytes("0703140509.wav").size(), 46u + 2 * 2205);
  EXPECT_TRUE(PassesHeaderCheck());
}

}  // namespace
}  // namespace harkdeck
