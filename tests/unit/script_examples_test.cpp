#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/fakes/recorder_fixture.h"
#include "tests/unit/time_zone.h"

namespace harkdeck::test {
namespace {

constexpr Time64 kHour = 3600;
constexpr Time64 kMinute = 60;
constexpr Time64 kDay = 86400;
constexpr Time64 kDay0 = 1'907'280'000;  // 2030-06-10 00:00:00 UTC

// A recording a script armed: its begin, end and whether Vox was on.
struct CWindow {
  Time64 begin;
  Time64 end;
  std::int32_t voxOn;
  bool operator==(const CWindow&) const = default;
};

void PrintTo(const CWindow& window, std::ostream* out) {
  *out << "{" << window.begin - kDay0 << " s, " << window.end - kDay0 << " s, vox " << window.voxOn
       << "}";
}

struct CExample {
  Time64 startedAt;  // seconds after day 0's midnight
  std::vector<CWindow> windows;
};

constexpr Time64 At(int hour, int minute) { return hour * kHour + minute * kMinute; }

// A window on day `day` after day 0 between two times of day; an end before
// the begin is on the next day.
CWindow OnDay(int day, Time64 begin, Time64 end, std::int32_t voxOn) {
  const Time64 midnight = kDay0 + day * kDay;
  return {midnight + begin, midnight + end + (end < begin ? kDay : 0), voxOn};
}

// The rest of a window on day 0 that the script was started in: it begins
// at the tick that reads its arm:, `lines` lines into the script.
CWindow RestOfWindow(Time64 startedAt, int lines, Time64 end, std::int32_t voxOn) {
  return {kDay0 + startedAt + lines, kDay0 + end, voxOn};
}

// What each installed example script records when it begins before day 3,
// started at one time of day and at another that falls in one of its windows.
const std::map<std::string, std::vector<CExample>>& Examples() {
  static const std::map<std::string, std::vector<CExample>> examples{
      {"daily.txt",
       {{At(12, 0),
         {OnDay(0, At(18, 0), At(19, 0), 0), OnDay(1, At(18, 0), At(19, 0), 0),
          OnDay(2, At(18, 0), At(19, 0), 0)}},
        {At(18, 10),
         {RestOfWindow(At(18, 10), 5, At(19, 0), 0), OnDay(1, At(18, 0), At(19, 0), 0),
          OnDay(2, At(18, 0), At(19, 0), 0)}}}},
      {"twice-daily.txt",
       {{At(6, 0),
         {OnDay(0, At(7, 0), At(8, 0), 0), OnDay(0, At(17, 30), At(18, 30), 0),
          OnDay(1, At(7, 0), At(8, 0), 0), OnDay(1, At(17, 30), At(18, 30), 0),
          OnDay(2, At(7, 0), At(8, 0), 0), OnDay(2, At(17, 30), At(18, 30), 0)}},
        {At(7, 30),
         {RestOfWindow(At(7, 30), 6, At(8, 0), 0), OnDay(0, At(17, 30), At(18, 30), 0),
          OnDay(1, At(7, 0), At(8, 0), 0), OnDay(1, At(17, 30), At(18, 30), 0),
          OnDay(2, At(7, 0), At(8, 0), 0), OnDay(2, At(17, 30), At(18, 30), 0)}},
        {At(12, 0),
         {OnDay(1, At(7, 0), At(8, 0), 0), OnDay(1, At(17, 30), At(18, 30), 0),
          OnDay(2, At(7, 0), At(8, 0), 0), OnDay(2, At(17, 30), At(18, 30), 0)}}}},
      {"vox-at-night.txt",
       {{At(5, 0),
         {OnDay(0, At(6, 0), At(21, 59), 0), OnDay(0, At(22, 0), At(5, 59), 1),
          OnDay(1, At(6, 0), At(21, 59), 0), OnDay(1, At(22, 0), At(5, 59), 1),
          OnDay(2, At(6, 0), At(21, 59), 0), OnDay(2, At(22, 0), At(5, 59), 1)}},
        {At(12, 0),
         {RestOfWindow(At(12, 0), 7, At(21, 59), 0), OnDay(0, At(22, 0), At(5, 59), 1),
          OnDay(1, At(6, 0), At(21, 59), 0), OnDay(1, At(22, 0), At(5, 59), 1),
          OnDay(2, At(6, 0), At(21, 59), 0), OnDay(2, At(22, 0), At(5, 59), 1)}}}},
  };
  return examples;
}

class ScriptExamplesTest : public CRecorderFixture {
 protected:
  // Runs the script with a tick a second while idle, until it arms a window
  // that begins at the horizon or later. Each arming is taken
  // down, and the clock set to the first second past its end, as though the
  // recording had been made: the script then reads on as it would after it.
  std::vector<CWindow> Run(const std::string& path, Time64 startedAt, Time64 horizon) {
    clock.Set(startedAt);
    Start("/script " + path);
    EXPECT_EQ(dlg->m_scriptActive, 1) << path;
    std::vector<CWindow> windows;
    while (dlg->m_scriptActive == 1) {
      if (dlg->m_armed == 1) {
        if (dlg->m_beginTime >= horizon) break;
        windows.push_back({dlg->m_beginTime, dlg->m_endTime, dlg->m_voxOn});
        dlg->OnStop();
        clock.Set(dlg->m_endTime + 1);
      } else {
        clock.Advance(1);
      }
      Tick();
    }
    return windows;
  }
};

TEST_F(ScriptExamplesTest, EachInstalledExampleRecordsTheWindowsItsCommentsName) {
  const CTimeZone utc("UTC0");
  std::set<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(HARKDECK_EXAMPLE_SCRIPTS)) {
    const std::string name = entry.path().filename().string();
    found.insert(name);
    const auto example = Examples().find(name);
    ASSERT_NE(example, Examples().end()) << name << " is installed but not checked here";
    for (const CExample& run : example->second) {
      SCOPED_TRACE(name + " started " + std::to_string(run.startedAt) + " s after midnight");
      dlg.reset();
      window.boxes.clear();
      window.dialogs.clear();
      const auto windows = Run(entry.path().string(), kDay0 + run.startedAt, kDay0 + 3 * kDay);
      EXPECT_EQ(windows, run.windows);
      EXPECT_EQ(dlg->m_scriptActive, 1) << "a line did not read";
      EXPECT_TRUE(window.boxes.empty()) << window.boxes.front().text;
    }
  }
  EXPECT_EQ(found.size(), Examples().size()) << "an example checked here is not installed";
}

}  // namespace
}  // namespace harkdeck::test
