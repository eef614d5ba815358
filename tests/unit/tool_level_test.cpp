#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/unit/tool_fixture.h"
#include "tool/run_tool.h"

namespace harkdeck {
namespace {

// One transmission per letter run: L a loud block, '.' a quiet one, '|' a
// step of a minute in the time records before the next block.
struct CPatternCase {
  const char* pattern;
  std::vector<std::pair<std::int64_t, std::int64_t>> firstAndBlocks;
};

std::vector<CTransmission> Split(const std::string& pattern) {
  CTransmissionSplitter splitter;
  std::vector<CTransmission> found;
  Time64 time = kT0;
  int inSecond = 0;
  for (const char c : pattern) {
    if (c == '|') {
      time += 60;
      inSecond = 0;
      continue;
    }
    if (const auto done = splitter.Add(time, c == 'L')) found.push_back(*done);
    if (++inSecond == kBlocksPerSecond) {
      ++time;
      inSecond = 0;
    }
  }
  if (const auto last = splitter.Finish()) found.push_back(*last);
  return found;
}

TEST(ToolLevelSplitterTest, ATransmissionRunsFromALoudBlockToTheHangAfterTheLastOne) {
  ASSERT_EQ(kHangBlocks, 4);
  const CPatternCase cases[] = {
      {"LLL.......", {{0, 7}}},         // four quiet blocks kept, the fifth not
      {"...LL", {{3, 2}}},              // quiet blocks before the first loud one are not talk
      {"L..", {{0, 3}}},                // the recording ends inside the hang
      {"LL....LL", {{0, 8}}},           // a pause shorter than the hang stays one
      {"LL.....LL", {{0, 6}, {7, 2}}},  // a pause of five quiet blocks ends it
      {"LLL|LLL", {{0, 3}, {3, 3}}},    // a gap in time inside a loud stretch splits it
      {"LL|..L..", {{0, 2}, {4, 3}}},   // quiet blocks after a gap start nothing
      {"........", {}},                 // nothing loud: no transmission
  };
  for (const CPatternCase& c : cases) {
    std::vector<std::pair<std::int64_t, std::int64_t>> found;
    for (const CTransmission& t : Split(c.pattern)) found.emplace_back(t.firstBlock, t.blocks);
    EXPECT_EQ(found, c.firstAndBlocks) << c.pattern;
  }
}

TEST(ToolLevelSplitterTest, ATransmissionEndsAtTheTimeOfItsLastHangBlock) {
  // Blocks 0..9 loud, then quiet: the hang keeps blocks 10..13, stamped kT0 + 2.
  const auto found = Split("LLLLLLLLLL.......");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], (CTransmission{0, 14, kT0, kT0 + 2}));
}

TEST(ToolLevelSplitterTest, LoudIsAboveTheThresholdAndThresholdZeroTakesEveryBlock) {
  EXPECT_FALSE(IsLoudBlock(30.0, 30));
  EXPECT_TRUE(IsLoudBlock(30.01, 30));
  EXPECT_TRUE(IsLoudBlock(0.0, 0));
  EXPECT_FALSE(IsLoudBlock(0.0, 1));
}

// A block whose samples swing by amplitude either side of silence: its RMS is
// the amplitude, its level 21.7 ln amplitude.
std::string ToneBlock(int amplitude) {
  std::string block(kBlockBytes, '\0');
  for (std::size_t i = 0; i < block.size(); ++i) {
    block[i] = static_cast<char>(kSilence + (i % 2 == 0 ? amplitude : -amplitude));
  }
  return block;
}

using ToolLevelTest = CToolRunTest;

TEST_F(ToolLevelTest, AContinuousRecordingGivesItsBurstsWithTheHang) {
  const Time64 start = kBurstStart;
  Build(Stamps(start, kBurstBlocks), {.audio = BurstAudio});

  ASSERT_EQ(Tool({"index", "--json", WavePath()}), 0) << err;
  const auto json = nlohmann::json::parse(out);
  // Five blocks a second: blocks 10..28 run from 2 s to 5 s after the start,
  // 50..63 from 10 s to 12 s, 75..98 from 15 s to 19 s.
  const struct {
    Time64 start;
    Time64 end;
  } spans[] = {{start + 2, start + 5}, {start + 10, start + 12}, {start + 15, start + 19}};
  ASSERT_EQ(std::size(spans), kBurstTransmissions.size());
  ASSERT_EQ(json["transmissions"].size(), kBurstTransmissions.size()) << out;
  for (std::size_t i = 0; i < kBurstTransmissions.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& t = json["transmissions"][i];
    EXPECT_EQ(t["first_block"], kBurstTransmissions[i].first);
    EXPECT_EQ(t["blocks"], kBurstTransmissions[i].second);
    EXPECT_EQ(t["start_time"], spans[i].start);
    EXPECT_EQ(t["end_time"], spans[i].end);
  }
  // 14:00 holds blocks 10..28 and 50..59, 15:00 blocks 60..63 and 75..98.
  ASSERT_EQ(json["talk_per_hour"].size(), 2u) << out;
  EXPECT_EQ(json["talk_per_hour"][0]["hour_time"], start - (59 * 60 + 48));
  EXPECT_DOUBLE_EQ(json["talk_per_hour"][0]["seconds"].get<double>(), 5.8);
  EXPECT_DOUBLE_EQ(json["talk_per_hour"][1]["seconds"].get<double>(), 5.6);
  EXPECT_DOUBLE_EQ(json["talk_seconds"].get<double>(), 11.4);
  EXPECT_DOUBLE_EQ(json["audio_seconds"].get<double>(), 20.0);
  EXPECT_EQ(json["level"], kDefaultVoxThreshold);

  ASSERT_EQ(Tool({"index", WavePath()}), 0) << err;
  EXPECT_EQ(out.rfind("0703140509.wav: 3 transmissions\n", 0), 0u) << out;
  EXPECT_NE(out.find("\nTalk time 11.4 s (0 00:00:11) above level 30\n"), std::string::npos) << out;

  ASSERT_EQ(Tool({"index", "--labels", WavePath()}), 0) << err;
  EXPECT_EQ(out.substr(0, out.find('\t')), "2.000000") << out;
}

TEST_F(ToolLevelTest, LevelMovesTheBoundary) {
  // Ten silent blocks, five at RMS 8 (level 45.1), ten at RMS 2 (15.0), five
  // at RMS 16 (60.2), ten silent.
  Build(Stamps(kT0, 40), {.audio = [](std::int64_t k) {
          if (k >= 10 && k < 15) return ToneBlock(8);
          if (k >= 15 && k < 25) return ToneBlock(2);
          if (k >= 25 && k < 30) return ToneBlock(16);
          return ToneBlock(0);
        }});
  struct CCase {
    const char* level;
    std::vector<std::string> rows;  // first_block,blocks of each CSV row
  };
  const CCase cases[] = {
      {"0", {"0,40"}},
      {"10", {"10,24"}},
      {"30", {"10,9", "25,9"}},
      {"45", {"10,9", "25,9"}},
      {"46", {"25,9"}},
      {"60", {"25,9"}},
      {"61", {}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.level);
    ASSERT_EQ(Tool({"index", "--csv", "--level", c.level, WavePath()}), 0) << err;
    std::vector<std::string> rows;
    std::istringstream in(out);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::vector<std::string> fields;
      std::istringstream row(line);
      for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
      ASSERT_EQ(fields.size(), 10u) << line;
      rows.push_back(fields[6] + "," + fields[7]);
    }
    EXPECT_EQ(rows, c.rows);
  }
}

TEST_F(ToolLevelTest, LevelIsAWholeNumberForIndexAndEachExport) {
  Build(Stamps(kT0, 5));
  struct CCase {
    std::vector<std::string> arguments;
    int status;
  };
  const CCase cases[] = {
      {{"index", "--level", "99", WavePath()}, 0},
      {{"index", "--level=0", WavePath()}, 0},
      {{"index", "--level", "100", WavePath()}, 2},
      {{"index", "--level", "-1", WavePath()}, 2},
      {{"index", "--level", "3x", WavePath()}, 2},
      {{"index", "--level", "", WavePath()}, 2},
      {{"info", "--level", "5", WavePath()}, 2},
      {{"export", "--level", "5", "--from", "2026-07-03 14:05:09", WavePath()}, 2},
  };
  for (const CCase& c : cases) {
    EXPECT_EQ(Tool(c.arguments), c.status) << c.arguments[1] << ' ' << c.arguments[2] << ' ' << err;
  }
}

}  // namespace
}  // namespace harkdeck
