#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/unit/time_zone.h"
#include "tests/unit/tool_fixture.h"
#include "tool/run_tool.h"
#include "tool/tool_options.h"

namespace harkdeck {
namespace {

// The hour repeated when daylight saving ends in Berlin in 2026: 02:00 CEST
// (+0200) is followed an hour later by 02:00 CET (+0100).
Time64 BerlinTwoOClockSummer() { return LocalTimeFromFields(2026, 10, 25, 1, 0, 0) + 3600; }

class ToolClockChangeTest : public CToolRunTest {
 protected:
  std::string Wave() const { return folder.Path("1025020000.wav"); }
  void BuildNamed(const std::vector<Time64>& stamps) {
    BuildRecording(Wave(), folder.Path("1025020000.tim"), stamps);
  }
};

TEST_F(ToolClockChangeTest, FromAndToThatDoNotExistOrComeTwiceAreRefused) {
  CTimeZone berlin("Europe/Berlin");
  const Time64 summer = BerlinTwoOClockSummer();
  struct CCase {
    const char* text;
    std::optional<Time64> time;  // nothing: refused
    const char* complaint;
  };
  const CCase cases[] = {
      {"2026-03-29 02:30:00", std::nullopt, "the clocks skip that time"},
      {"2026-10-25 02:30:00", std::nullopt,
       "comes twice, as the clocks go back when daylight saving ends: name the first as "
       "\"2026-10-25 02:30:00 +0200\" or the second as \"2026-10-25 02:30:00 +0100\""},
      {"2026-10-25 02:30:00 +0200", summer + 1800, ""},
      {"2026-10-25 02:30:00 +0100", summer + 5400, ""},
      {"2026-10-25 02:30:00 +0300", std::nullopt, "has neither of the offsets"},
      {"2026-10-25 04:30:00 +0200", std::nullopt, "the offset from UTC then is +0100"},
      {"2026-10-25 04:30:00", summer + 3 * 3600 + 1800, ""},
      {"2026-02-31 00:00:00", std::nullopt, "that month has no day 31"},
      {"2026-02-28 00:00:00 garbage", std::nullopt, "wants a date-time such as"},
      {"2026-02-28 00:00:00x", std::nullopt, "wants a date-time such as"},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.text);
    const CToolOptions options = ParseToolOptions({"export", "--from", c.text, "a.wav"});
    EXPECT_EQ(options.range.from, c.time);
    EXPECT_NE(options.error.find(c.complaint), std::string::npos) << options.error;
    if (c.time) {
      EXPECT_EQ(options.error, "");
    }
  }
  const CToolOptions split =
      ParseToolOptions({"export", "--to", "2026-10-25", "02:30:00", "+0100", "a.wav"});
  EXPECT_EQ(split.error, "");
  EXPECT_EQ(split.range.to, summer + 5400);
  EXPECT_EQ(split.wavePath, "a.wav");
}

// Transmissions in the repeated hour: the index shows the offset where the
// clock is ambiguous, an hour row for each offset, and spans from the time
// values; export --each numbers the names that come round again.
TEST_F(ToolClockChangeTest, TheRepeatedHourIsToldApartInIndexAndExport) {
  CTimeZone berlin("Europe/Berlin");
  const Time64 summer = BerlinTwoOClockSummer();
  // One at 02:00:00 +0200, one running over the change, one at 02:00:00 +0100
  // and one at 02:00:00 +0200 again after the clock was set back.
  BuildNamed(Joined({Stamps(summer, 10), Stamps(summer + 3598, 20), Stamps(summer + 7200, 5),
                     Stamps(summer, 5)}));
  ASSERT_EQ(Tool({"index", Wave()}), 0) << err;
  EXPECT_NE(out.find("     1  2026-10-25 02:00:00 +0200  2026-10-25 02:00:01 +0200"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("     2  2026-10-25 02:59:58 +0200  2026-10-25 02:00:01 +0100  4.0"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("     3  2026-10-25 03:00:00  2026-10-25 03:00:00  1.0"), std::string::npos)
      << out;
  EXPECT_NE(out.find("  2026-10-25 02:00 +0200  4.0 s\n  2026-10-25 02:00 +0100  2.0 s\n"
                     "  2026-10-25 03:00  1.0 s\n  2026-10-25 02:00 +0200  1.0 s\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Recorded from 2026-10-25 02:00:00 +0200 to 2026-10-25 03:00:00 (0 02:00:00)"),
            std::string::npos)
      << out;

  std::filesystem::create_directory(folder.Path("out"));
  ASSERT_EQ(Tool({"export", "--each", "--out", folder.Path("out"), Wave()}), 0) << err;
  for (const char* name :
       {"1025020000.wav", "1025020000-2.wav", "1025025958.wav", "1025030000.wav"}) {
    EXPECT_TRUE(std::filesystem::exists(folder.Path("out/") + name)) << name << "\n" << out;
  }
}

TEST_F(ToolClockChangeTest, ThreeTransmissionsOfOneNameAreAllExported) {
  CTimeZone berlin("Europe/Berlin");
  const Time64 summer = BerlinTwoOClockSummer();
  BuildNamed(Joined({Stamps(summer, 5), Stamps(summer + 3600, 5), Stamps(summer, 5)}));
  std::filesystem::create_directory(folder.Path("out"));
  ASSERT_EQ(Tool({"export", "--each", "--out", folder.Path("out"), Wave()}), 0) << err;
  for (const char* name : {"1025020000", "1025020000-2", "1025020000-3"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(folder.ReadBytes(std::string("out/") + name + ".wav").size(), 46u + 5 * 2205);
    EXPECT_EQ(folder.ReadBytes(std::string("out/") + name + ".tim").size(), 5u * 8);
  }
}

// Talk time goes under the hour the local clock shows, in zones whose
// offset or whose change is a half hour.
TEST_F(ToolClockChangeTest, HalfHourZonesCountTalkUnderTheHourTheClockShows) {
  struct CCase {
    const char* zone;
    CDateTimeFields first;  // local time of the first block
    int seconds;            // one block a second from there
    const char* hours;      // the talk per hour rows
  };
  const CCase cases[] = {
      // 02:00 standard time (+1030) becomes 02:30 daylight time (+11).
      {"Australia/Lord_Howe",
       {2026, 10, 4, 1, 50, 0},
       20 * 60,
       "  2026-10-04 01:00  600.0 s\n  2026-10-04 02:00  600.0 s\n"},
      // 02:00 daylight time becomes 01:30 standard time: 01:30 to 02:00 comes twice.
      {"Australia/Lord_Howe",
       {2026, 4, 5, 1, 20, 0},
       80 * 60,
       "  2026-04-05 01:00 +1100  2400.0 s\n  2026-04-05 01:00 +1030  1800.0 s\n"
       "  2026-04-05 02:00  600.0 s\n"},
      {"Asia/Kolkata",
       {2026, 7, 3, 12, 50, 0},
       20 * 60,
       "  2026-07-03 12:00  600.0 s\n  2026-07-03 13:00  600.0 s\n"},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.zone);
    CTimeZone zone(c.zone);
    const auto times = LocalTimesOf(c.first);
    ASSERT_EQ(times.size(), 1u);
    std::vector<Time64> stamps;
    for (int i = 0; i < c.seconds; ++i) {
      for (int block = 0; block < 5; ++block) stamps.push_back(times[0] + i);
    }
    BuildNamed(stamps);
    ASSERT_EQ(Tool({"index", Wave()}), 0) << err;
    EXPECT_NE(out.find(std::string("Talk time per hour\n") + c.hours + "\n"), std::string::npos)
        << out;
  }
}

}  // namespace
}  // namespace harkdeck
