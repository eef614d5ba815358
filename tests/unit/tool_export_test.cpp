/*
 * Exercises ExportRange and ExportEach on fixture-built recordings. Each export must land in a
 * file named by its first block's local time, month to second, and hold exactly the expected
 * blocks with their own time records. SetUp makes the out folder, ExportRangeOf opens the
 * recording and exports into it, and ExpectExport reopens a result, checks its header sizes and
 * compares its blocks and records with the source. Name clashes, a dangling link, an empty range
 * and an uncreatable folder show that nothing is overwritten or left half written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <sstream>

#include "tests/unit/tool_fixture.h"
#include "tool/export.h"

namespace harkdeck {
namespace {

// Blocks(5, 7) gives 5 through 11.
std::vector<std::int64_t> Blocks(std::int64_t first, std::int64_t count) {
  std::vector<std::int64_t> blocks(static_cast<std::size_t>(count));
  std::iota(blocks.begin(), blocks.end(), first);
  return blocks;
}

class ToolExportTest : public CToolTest {
 protected:
  void SetUp() override { std::filesystem::create_directory(folder.Path("out")); }

  // Sorted, so results do not depend on the order the directory yields its entries.
  std::vector<std::string> OutFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path("out"))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Checks that an exported recording is final and holds the given source
  // blocks with their records, in 8-byte form.
  void ExpectExport(const std::string& name, const std::vector<std::int64_t>& blocks,
                    const std::vector<Time64>& sourceStamps) {
    SCOPED_TRACE(name);
    CRecording exported;
    std::string error;
    ASSERT_TRUE(OpenRecording(folder.Path("out/" + name + ".wav"), "", CByteFile::CMode::kRead,
                              CTimeFileNeed::kRequired, exported, error))
        << error;
    // With a 46-byte header, the RIFF size, which leaves out its own first 8 bytes, is audio + 38.
    const std::int64_t audio = static_cast<std::int64_t>(blocks.size()) * kBlockBytes;
    EXPECT_EQ(exported.audioBytesField, audio);
    EXPECT_EQ(exported.riffSize, audio + 38);
    EXPECT_EQ(exported.waveBytes, 46 + audio);
    exported.wave.Close();
    exported.time.Close();
    EXPECT_EQ(BlockNumbersIn(folder.ReadBytes("out/" + name + ".wav")), blocks);
    std::vector<Time64> stamps;
    stamps.reserve(blocks.size());
    // sourceStamps is indexed by source block number, so each listed block must lie below its
    // size.
    for (const std::int64_t k : blocks) stamps.push_back(sourceStamps[k]);
    EXPECT_EQ(RecordsIn(folder.ReadBytes("out/" + name + ".tim")), stamps);
  }

  // The error text goes to messages when given; what ExportRange prints to out is dropped.
  bool ExportRangeOf(const CExportRange& range, std::string* messages = nullptr) {
    CRecording recording;
    Open(recording);
    std::ostringstream out, err;
    const bool done = ExportRange(recording, range, folder.Path("out"), out, err);
    if (messages != nullptr) *messages = err.str();
    return done;
  }
};

TEST_F(ToolExportTest, ARangeHoldsExactlyTheBlocksStampedInsideIt) {
  const auto stamps = GappyStamps();
  // At five blocks a second, 0..4 carry kT0, 5..9 kT0 + 1 and 10..11 kT0 + 2; 12..23 run from kT0
  // + 8 to kT0 + 10, and block 24 carries kT0 + 11.
  Build(stamps);
  // From the gate's second opening up to, not including, the clock's step back;
  // the hour after the step back is stamped earlier and stays out.
  ASSERT_TRUE(ExportRangeOf({kT0 + 1, kT0 + 11}));
  // Named after block 5, stamped kT0 + 1, which is 14:05:10.
  EXPECT_EQ(OutFiles(), (std::vector<std::string>{"0703140510.tim", "0703140510.wav"}));
  std::vector<std::int64_t> expected = Blocks(5, 7);  // kT0 + 1 and + 2 of the first run
  const auto second = Blocks(12, 12);                 // all but the block stamped kT0 + 11
  expected.insert(expected.end(), second.begin(), second.end());
  ExpectExport("0703140510", expected, stamps);
}

TEST_F(ToolExportTest, AnOpenEndedRangeFollowsTheRecordsNotTheFileOrder) {
  const auto stamps = GappyStamps();
  Build(stamps, {.recordSize = 4});
  // Only blocks 25..34, stamped from kT0 - 3600, lie before kT0, though they sit late in the file.
  ASSERT_TRUE(ExportRangeOf({std::nullopt, kT0}));
  EXPECT_EQ(OutFiles(), (std::vector<std::string>{"0703130509.tim", "0703130509.wav"}));
  ExpectExport("0703130509", Blocks(25, 10), stamps);
}

TEST_F(ToolExportTest, EachTransmissionGoesToARecordingOfItsOwn) {
  const auto stamps = GappyStamps();
  Build(stamps);
  CRecording recording;
  Open(recording);
  std::ostringstream out, err;
  ASSERT_TRUE(ExportEach(recording, kDefaultVoxThreshold, folder.Path("out"), out, err))
      << err.str();
  EXPECT_EQ(OutFiles().size(), 8u);
  ExpectExport("0703140509", Blocks(0, 12), stamps);
  ExpectExport("0703140517", Blocks(12, 13), stamps);
  ExpectExport("0703130509", Blocks(25, 10), stamps);
  ExpectExport("0703160509", Blocks(35, 5), stamps);
  // Thirteen blocks at five a second make 2.6 s.
  EXPECT_NE(out.str().find("0703140517.wav  2026-07-03 14:05:17 .. 2026-07-03 14:05:20  2.6 s"),
            std::string::npos)
      << out.str();
}

TEST_F(ToolExportTest, EachBurstOfAContinuousRecordingGoesToAFileWithExactlyItsBlocks) {
  const auto stamps = Stamps(kBurstStart, kBurstBlocks);
  Build(stamps, {.audio = BurstAudio});
  CRecording recording;
  Open(recording);
  std::ostringstream out, err;
  ASSERT_TRUE(ExportEach(recording, kDefaultVoxThreshold, folder.Path("out"), out, err))
      << err.str();
  EXPECT_EQ(OutFiles().size(), 6u);
  // Blocks 10, 50 and 75 start 2, 10 and 15 s after 14:59:48.
  const char* names[] = {"0703145950", "0703145958", "0703150003"};
  for (std::size_t i = 0; i < kBurstTransmissions.size(); ++i) {
    ExpectExport(names[i], Blocks(kBurstTransmissions[i].first, kBurstTransmissions[i].second),
                 stamps);
  }

  // Above every burst nothing is talk, and nothing is written.
  std::ostringstream out2, err2;
  // Level 99 leaves no block loud, so the call fails and the six files from the first run stay the
  // only ones.
  EXPECT_FALSE(ExportEach(recording, 99, folder.Path("out"), out2, err2));
  EXPECT_NE(err2.str().find("is louder than level 99; nothing was written. A lower --level"),
            std::string::npos)
      << err2.str();
  EXPECT_EQ(OutFiles().size(), 6u);
}

TEST_F(ToolExportTest, ATakenNameIsNeverOverwrittenButNumbered) {
  // After the clock went back, the same second starts a second transmission.
  const auto stamps = Joined({Stamps(kT0, 10), Stamps(kT0, 5)});
  Build(stamps);
  CRecording recording;
  Open(recording);
  std::ostringstream out, err;
  EXPECT_TRUE(ExportEach(recording, kDefaultVoxThreshold, folder.Path("out"), out, err))
      << err.str();
  ExpectExport("0703140509", Blocks(0, 10), stamps);
  // Both transmissions start at 14:05:09, so the second takes the numbered name.
  ExpectExport("0703140509-2", Blocks(10, 5), stamps);

  // The source itself is never a target either.
  std::ostringstream out2, err2;
  // In its own folder the name 0703140509.wav belongs to the source, so all 15 blocks go to the -2
  // name and the source stays as it was.
  EXPECT_TRUE(ExportRange(recording, {}, folder.Path(""), out2, err2)) << err2.str();
  EXPECT_EQ(BlockNumbersIn(folder.ReadBytes("0703140509.wav")), Blocks(0, 15));
  EXPECT_EQ(BlockNumbersIn(folder.ReadBytes("0703140509-2.wav")), Blocks(0, 15));
}

TEST_F(ToolExportTest, ADanglingLinkInTheOutFolderIsNotFollowed) {
  Build(Stamps(kT0, 5));
  CRecording recording;
  Open(recording);
  std::filesystem::create_directories(folder.Path("out"));
  const std::string outside = folder.Path("elsewhere.wav");
  // The link's target does not exist, yet the link's name still counts as taken.
  std::filesystem::create_symlink(outside, folder.Path("out/0703140509.wav"));
  std::ostringstream out, err;
  EXPECT_TRUE(ExportRange(recording, {}, folder.Path("out"), out, err)) << err.str();
  EXPECT_FALSE(std::filesystem::exists(outside)) << "nothing is created through the link";
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("out/0703140509.wav")));
  ExpectExport("0703140509-2", Blocks(0, 5), Stamps(kT0, 5));
}

TEST_F(ToolExportTest, NothingInRangeWritesNothingAndSaysSo) {
  Build(GappyStamps());
  std::string messages;
  // Block 11 is stamped kT0 + 2 and block 12 kT0 + 8, which is the end and is left out, so no
  // block falls inside.
  EXPECT_FALSE(ExportRangeOf({kT0 + 3, kT0 + 8}, &messages));
  EXPECT_NE(messages.find("No block"), std::string::npos);
  EXPECT_TRUE(OutFiles().empty());
}

TEST_F(ToolExportTest, AFailedWriteLeavesNoHalfFileBehind) {
  Build(GappyStamps());
  CRecording recording;
  Open(recording);
  std::ostringstream out, err;
  // OutFiles would also list the missing folder, had it been made.
  EXPECT_FALSE(ExportRange(recording, {}, folder.Path("out/missing"), out, err));
  EXPECT_NE(err.str().find("cannot be created"), std::string::npos) << err.str();
  EXPECT_TRUE(OutFiles().empty());
}

}  // namespace
}  // namespace harkdeck
