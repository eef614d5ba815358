#include <gtest/gtest.h>

#include "tests/unit/tool_fixture.h"
#include "tool/room/recording_summary.h"

namespace harkdeck {
namespace {

class CRoomSummaryTest : public CToolTest {
 protected:
  // The summary read from block 0, or from where `summary` stands.
  CRecordingSummary Summarise(int level, CRecordingSummary summary = {}) {
    CRecording recording;
    std::string error;
    EXPECT_TRUE(OpenRecording(WavePath(), "", CByteFile::CMode::kReadUnlocked,
                              CTimeFileNeed::kRequired, recording, error))
        << error;
    const std::int64_t before = summary.blocks;
    EXPECT_EQ(ExtendSummary(recording, level, summary, error), recording.DatedBlocks() - before)
        << error;
    return summary;
  }

  std::vector<CTransmission> ToolTransmissions(int level) {
    CRecording recording;
    Open(recording);
    std::vector<CTransmission> found;
    std::string error;
    EXPECT_TRUE(ForEachTransmission(
        recording, level,
        [&](const CTransmission& t) {
          found.push_back(t);
          return true;
        },
        error));
    return found;
  }
};

TEST_F(CRoomSummaryTest, BurstsGiveTheirTransmissionsAndTalkPerMinute) {
  Build(Stamps(kBurstStart, kBurstBlocks), {.audio = BurstAudio});
  const CRecordingSummary summary = Summarise(kDefaultVoxThreshold);

  std::vector<std::pair<std::int64_t, std::int64_t>> found;
  for (const CTransmission& t : summary.AllTransmissions())
    found.emplace_back(t.firstBlock, t.blocks);
  EXPECT_EQ(found, kBurstTransmissions);
  EXPECT_EQ(summary.AllTransmissions(), ToolTransmissions(kDefaultVoxThreshold));

  // 14:59:48 to 14:59:59 is blocks 0 to 59; the second burst runs across 15:00.
  const Time64 minute = kBurstStart - 48;
  EXPECT_EQ(summary.minutes,
            (std::vector<CMinuteTalk>{{minute, 60, 19 + 10}, {minute + 60, 40, 4 + 24}}));
  EXPECT_EQ(summary.blocks, kBurstBlocks);
  EXPECT_EQ(summary.first, kBurstStart);
  EXPECT_EQ(summary.last, kBurstStart + 19);
}

TEST_F(CRoomSummaryTest, GapsInTimeAndClockStepsBackEndTransmissionsAndMinutes) {
  Build(GappyStamps());
  const CRecordingSummary summary = Summarise(0);
  EXPECT_EQ(summary.AllTransmissions(), GappyTransmissions());
  EXPECT_EQ(summary.earliest, kT0 - 3600);
  EXPECT_EQ(summary.latest, kT0 + 7200);
  EXPECT_EQ(summary.last, kT0 + 7200);
  // The clock set back an hour gives that hour's minute its own row, and the
  // two hours of silence hold no minute at all.
  const Time64 m = MinuteStart(kT0);
  EXPECT_EQ(summary.minutes,
            (std::vector<CMinuteTalk>{{m, 25, 25}, {m - 3600, 10, 10}, {m + 7200, 5, 5}}));
}

// A recording in progress is summarised as far as it goes and then from there:
// every split, in a burst, in its hang or between bursts, ends as one reading.
TEST_F(CRoomSummaryTest, ExtendingAGrowingRecordingEqualsOneReading) {
  const std::vector<Time64> stamps = Stamps(kBurstStart, kBurstBlocks);
  Build(stamps, {.audio = BurstAudio});
  const CRecordingSummary whole = Summarise(kDefaultVoxThreshold);
  for (const int split : {0, 1, 12, 25, 27, 28, 29, 55, 60, 99}) {
    const std::vector<Time64> prefix(stamps.begin(), stamps.begin() + split);
    Build(prefix, {.killed = true, .audio = BurstAudio});
    const CRecordingSummary part = Summarise(kDefaultVoxThreshold);
    Build(stamps, {.killed = true, .audio = BurstAudio});
    EXPECT_EQ(Summarise(kDefaultVoxThreshold, part), whole) << "split at block " << split;
  }
}

TEST_F(CRoomSummaryTest, OnlyDatedWholeBlocksAreSummarised) {
  Build(Stamps(kBurstStart, 20), {.killed = true, .partialBytes = 1000, .missingRecords = 3});
  const CRecordingSummary summary = Summarise(kDefaultVoxThreshold);
  EXPECT_EQ(summary.blocks, 17);
  EXPECT_EQ(summary.AllTransmissions(),
            (std::vector<CTransmission>{{0, 17, kBurstStart, kBurstStart + 3}}));
}

TEST(RoomMinuteTest, MinuteStartIsTheUnixMinute) {
  for (const auto& [t, start] : std::vector<std::pair<Time64, Time64>>{
           {0, 0}, {59, 0}, {60, 60}, {1783087509, 1783087500}}) {
    EXPECT_EQ(MinuteStart(t), start) << t;
  }
}

}  // namespace
}  // namespace harkdeck
