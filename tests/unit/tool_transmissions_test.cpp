/*
 * Checks the tool's transmission rules: when one stamp continues the block before it, how a
 * splitter cuts a run of stamps into transmissions, that a splitter rebuilt from `State()` cuts
 * exactly as one that ran on, and how blocks are tallied per local clock hour. Splitters and
 * tallies are driven the same way: `Add` for each stamp, keeping whatever it returns, then
 * `Finish` for the one still open.
 */
#include <gtest/gtest.h>

#include "tests/unit/time_zone.h"
#include "tests/unit/tool_fixture.h"
#include "tool/transmissions.h"

namespace harkdeck {
namespace {

TEST(ToolTransmissionsTest, ABlockContinuesOnlyWithinTheSameOrTheNextSecond) {
  struct CCase {
    Time64 previous;
    Time64 next;
    bool continues;
  };
  // Only an equal stamp or one a second later continues; a two-second gap, a one-second step back
  // or an hour's step back all end the block.
  for (const CCase& c : {CCase{100, 100, true}, CCase{100, 101, true}, CCase{100, 102, false},
                         CCase{100, 99, false}, CCase{100, 100 - 3600, false}}) {
    EXPECT_EQ(ContinuesTransmission(c.previous, c.next), c.continues)
        << c.previous << " -> " << c.next;
  }
}

TEST(ToolTransmissionsTest, SplitterCutsAtGapsAndClockStepsBack) {
  CTransmissionSplitter splitter;
  std::vector<CTransmission> found;
  for (const Time64 t : GappyStamps()) {
    // `Add` hands back a transmission only when a stamp closes the one before it, so most calls
    // return nothing.
    if (const auto done = splitter.Add(t, true)) found.push_back(*done);
  }
  if (const auto last = splitter.Finish()) found.push_back(*last);
  EXPECT_EQ(found, GappyTransmissions());
  // `Finish` empties the splitter, so calling it again gives nothing.
  EXPECT_EQ(splitter.Finish(), std::nullopt);
}

// A splitter rebuilt from its state, at any block, cuts as one that ran on.
TEST(ToolTransmissionsTest, ASplitterGoesOnFromItsKeptState) {
  const std::vector<Time64> stamps = Joined({Stamps(kBurstStart, kBurstBlocks), GappyStamps()});
  // The bursts, then the gappy stamps all loud.
  const auto loud = [](std::size_t k) {
    // Past the bursts every block counts as loud, so only the gaps and clock steps can cut there.
    if (k >= kBurstBlocks) return true;
    const std::string block = BurstAudio(static_cast<std::int64_t>(k));
    return IsLoudBlock(BlockLevel(reinterpret_cast<const std::uint8_t*>(block.data()), kBlockBytes),
                       kDefaultVoxThreshold);
  };
  const auto cut = [&](std::size_t split) {
    std::vector<CTransmission> found;
    CTransmissionSplitter first;
    for (std::size_t k = 0; k < split; ++k) {
      if (const auto done = first.Add(stamps[k], loud(k))) found.push_back(*done);
    }
    CTransmissionSplitter second(first.State());
    for (std::size_t k = split; k < stamps.size(); ++k) {
      if (const auto done = second.Add(stamps[k], loud(k))) found.push_back(*done);
    }
    if (const auto last = second.Finish()) found.push_back(*last);
    return found;
  };
  // With the split at the end, the second splitter only finishes, which gives the reference
  // result.
  const std::vector<CTransmission> whole = cut(stamps.size());
  // Seven transmissions are expected in all.
  EXPECT_EQ(whole.size(), 3u + 4u);
  // At split 0 the second splitter does all the work from the state of a splitter that saw
  // nothing.
  for (std::size_t split = 0; split < stamps.size(); ++split) {
    ASSERT_EQ(cut(split), whole) << "kept after block " << split;
  }
}

TEST(ToolTransmissionsTest, HoursFollowTheLocalClockIncludingHalfHourZones) {
  CTimeZone india("Asia/Kolkata");  // UTC+5:30 all year
  const Time64 noonLocal = LocalTimeFromFields(2026, 7, 3, 12, 0, 0);
  // Kolkata's local noon is 06:30 UTC, so a UTC-based hour would start at 06:00; here the hour
  // starts at the local noon stamp and ends 3600 seconds later.
  EXPECT_EQ(LocalHourStart(noonLocal + 3599), noonLocal);
  EXPECT_EQ(LocalHourStart(noonLocal + 3600), noonLocal + 3600);

  CHourTally tally;
  std::vector<CHourTalk> rows;
  // 3598 and 3599 make two blocks in the noon hour and 3600 opens the next. The later +10 goes
  // back to noon and starts a third row, because only consecutive blocks in the same hour are
  // merged.
  for (const Time64 t : {noonLocal + 3598, noonLocal + 3599, noonLocal + 3600, noonLocal + 10}) {
    if (const auto done = tally.Add(t)) rows.push_back(*done);
  }
  if (const auto last = tally.Finish()) rows.push_back(*last);
  EXPECT_EQ(rows, (std::vector<CHourTalk>{{noonLocal, 2}, {noonLocal + 3600, 1}, {noonLocal, 1}}));
}

}  // namespace
}  // namespace harkdeck
