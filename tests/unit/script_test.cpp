/*
 * Tests for the recorder's script runner, which reads a text file named after /script, or chosen
 * with the script key, one line per tick and acts on begin:, end:, arm:, voxon:, voxoff: and
 * rewind: lines. The ScriptTest fixture drives it: StartAt drops the last recorder, sets the fake
 * clock, writes the script under home and starts a new recorder on it. TickUntil then moves the
 * clock a second at a time, feeding the sound card while recording. TimeRecords and
 * ScriptFileIsFree check the results afterwards: the recording's time file, and whether the script
 * file has been let go.
 */
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "files/datetime_text.h"
#include "panel/panel_ids.h"
#include "script/line_reader.h"
#include "tests/fakes/recorder_fixture.h"
#include "tests/unit/time_zone.h"

namespace harkdeck::test {
namespace {

constexpr Time64 kHour = 3600;
constexpr Time64 kDay = 86400;
constexpr Time64 kJan1 = 1'893'456'000;  // 2030-01-01 00:00:00 UTC
// The status line expected once an arm: line has taken effect.
constexpr const char* kArmedStatus =
    "Recording armed.  Recording will start after specified countdown.";

class ScriptTest : public CRecorderFixture {
 protected:
  // Written in binary, so CR and NUL bytes reach the line reader unchanged; trunc lets each
  // StartAt replace the script left by the case before.
  std::string WriteScript(const std::string& bytes, const std::string& name = "script.txt") {
    const auto path = (home / name).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }

  // Starts the recorder with the script named on its command line.
  void StartAt(Time64 now, const std::string& script) {
    // The last recorder still holds its script without sharing.
    dlg.reset();
    // Set before Start, so the start and the first line's tick both read the clock at `now`.
    clock.Set(now);
    // Only StartAt sets m_scriptPath; tests that start through another path leave it as the last
    // StartAt set it.
    m_scriptPath = WriteScript(script);
    Start("/script " + m_scriptPath);
  }

  // One tick a second, up to and including the tick that reads `until`.
  // While recording, the card delivers its five blocks a second; the ring
  // holds four, so that second is ticked twice.
  void TickUntil(Time64 until) {
    // The check is against the clock before it moves, so TickUntil(clock.Now() + 1) runs exactly
    // one second, and a clock already at or past `until` ticks nothing.
    while (clock.Now() < until) {
      clock.Advance(1);
      // m_recording is read before this second's ticks, so the second in which a recording starts
      // is ticked once, with no blocks fed.
      if (dlg->m_recording == 1) {
        sound.CompleteInput(3);
        Tick();
        sound.CompleteInput(2);
      }
      Tick();
    }
  }

  // The time records of a recording, one per block kept.
  std::vector<Time64> TimeRecords(const std::string& name) const {
    // A missing .tim file gives an empty vector, since the stream's first read fails; the .wav
    // check records its own failure.
    EXPECT_TRUE(std::filesystem::exists(RecordFolder() + name + ".wav")) << name;
    std::ifstream file(RecordFolder() + name + ".tim", std::ios::binary);
    std::vector<Time64> records;
    unsigned char bytes[8];
    // A trailing record shorter than eight bytes fails the read and is dropped.
    while (file.read(reinterpret_cast<char*>(bytes), sizeof bytes)) {
      std::uint64_t value = 0;
      // Bytes are taken from the last to the first, so each record is read as a little-endian
      // 64-bit value.
      for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
      records.push_back(static_cast<Time64>(value));
    }
    return records;
  }

  bool ScriptFileIsFree() const {
    CLineReader other;
    // The open fails while the recorder holds the file without sharing, so true means the script
    // has let it go.
    return other.Open(m_scriptPath);
  }

  std::string m_scriptPath;
};

TEST_F(ScriptTest, FiveLineScriptArmsForThatHourAndEndsQuietly) {
  // The clock starts an hour before midnight, so the script lines themselves are read long before
  // their window.
  StartAt(kJan1 - kHour,
          ";a comment\n\nbegin: 2030-01-01 08:00:00\nend: 2030-01-01 09:00:00\narm:\n");
  ASSERT_EQ(dlg->m_scriptActive, 1);
  EXPECT_EQ(window.Image(kCtlScript), kBmpScriptLit);
  // The comment, the empty line, begin: and end: each take one tick of their own and none of them
  // arms.
  for (int line = 1; line <= 4; ++line) {
    Tick();
    EXPECT_EQ(dlg->m_armed, 0) << "line " << line;
  }
  Tick();
  EXPECT_EQ(dlg->m_armed, 1);
  EXPECT_EQ(dlg->m_beginTime, kJan1 + 8 * kHour);
  EXPECT_EQ(dlg->m_endTime, kJan1 + 9 * kHour);
  EXPECT_EQ(dlg->m_statusText, kArmedStatus);

  TickUntil(kJan1 + 8 * kHour);
  EXPECT_EQ(dlg->m_scriptActive, 1) << "waits while armed";
  // At 09:00 the recording is still going; the window's end has been reached but not yet passed.
  TickUntil(kJan1 + 9 * kHour);
  EXPECT_EQ(dlg->m_recording, 1);
  EXPECT_EQ(dlg->m_scriptActive, 1) << "waits while recording";
  TickUntil(kJan1 + 9 * kHour + 1);
  EXPECT_EQ(dlg->m_recording, 0);
  EXPECT_EQ(dlg->m_scriptActive, 0) << "the tick that ends the recording reads on";
  // The recording is named by its begin as month, day, hour, minute and second.
  const auto records = TimeRecords("0101080000");
  // An hour at five blocks a second, less a second's slack for the tick on which recording starts.
  ASSERT_GT(records.size(), 3599u * 5);
  EXPECT_LE(records.front(), kJan1 + 8 * kHour + 2);
  EXPECT_EQ(records.back(), kJan1 + 9 * kHour + 1);
  EXPECT_TRUE(ScriptFileIsFree());
  EXPECT_EQ(window.Image(kCtlScript), kBmpScript);
  EXPECT_TRUE(window.boxes.empty());
  EXPECT_TRUE(window.dialogs.empty());
}

TEST_F(ScriptTest, TimeOfDayResolvesAgainstTheClockOfItsLine) {
  struct CCase {
    const char* line;
    Time64 now;
    Time64 begin;
    Time64 end;
  };
  const Time64 now7 = kJan1 + 7 * kHour;
  const Time64 at8 = kJan1 + 8 * kHour;
  const std::vector<CCase> cases{
      {"begin: 08:00:00\n", now7, at8, now7},
      {"begin: 08:00:00\n", kJan1 + 9 * kHour, at8 + kDay, kJan1 + 9 * kHour},
      {"begin: 08:00:00\n", at8, at8, at8},
      {"begin:8:0:0\n", now7, at8, now7},
      {"begin: 2030-01-01 8:0:0 and a note\n", now7, at8, now7},
      {"end: 08:00:00\n", kJan1 + 9 * kHour, kJan1 + 9 * kHour, at8 + kDay},
      {"end: 2030-01-02 08:00:00\n", now7, now7, at8 + kDay},
  };
  // The end is raised to a later begin only by the next tick's upkeep.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    StartAt(c.now, c.line);
    // One tick reads the script's single line.
    Tick();
    EXPECT_EQ(dlg->m_beginTime, c.begin);
    EXPECT_EQ(dlg->m_endTime, c.end);
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_EQ(dlg->m_scriptActive, 1);
  }
}

TEST_F(ScriptTest, DailyScriptStartedInsideItsWindowRecordsTheRestThenEveryDay) {
  const Time64 day0 = 1'907'280'000;  // 2030-06-10 00:00:00 UTC
  const Time64 at1800 = 18 * kHour;
  const Time64 at1830 = at1800 + 30 * 60;
  // Started ten minutes into the 18:00 to 18:30 window; after arm: the rewind: line sends the
  // script back to its first line once each recording is done.
  StartAt(day0 + at1800 + 600, "begin: 18:00:00\nend: 18:30:00\narm:\nrewind:\n");

  struct CArming {
    Time64 at;
    Time64 begin;
    Time64 end;
  };
  std::vector<CArming> armings;
  std::int32_t wasArmed = 0;
  // Runs to ten minutes past day 2's window, which takes in the arming for day 3 that follows day
  // 2's recording.
  while (clock.Now() < day0 + 2 * kDay + at1830 + 600) {
    TickUntil(clock.Now() + 1);
    // Only a change from unarmed to armed counts, so each arming is recorded once however long it
    // lasts.
    if (dlg->m_armed == 1 && wasArmed == 0) {
      armings.push_back({clock.Now(), dlg->m_beginTime, dlg->m_endTime});
    }
    wasArmed = dlg->m_armed;
  }

  // Day 0's rest of the window and then one each for days 1, 2 and 3, each armed after the day
  // before has ended.
  ASSERT_EQ(armings.size(), 4u);
  EXPECT_LT(armings[0].at, day0 + at1800 + 605) << "the window had begun: no wait for tomorrow";
  EXPECT_EQ(armings[0].begin, armings[0].at);
  EXPECT_EQ(armings[0].end, day0 + at1830);
  for (std::size_t i = 1; i < armings.size(); ++i) {
    SCOPED_TRACE(i);
    // Arming i comes just after day i − 1's window ends, so day is that day's midnight and its
    // begin and end lie a day later.
    const Time64 day = day0 + static_cast<Time64>(i - 1) * kDay;
    EXPECT_GT(armings[i].at, day + at1830) << "arms once the day's window has ended";
    EXPECT_LT(armings[i].at, day + at1830 + 5);
    EXPECT_EQ(armings[i].begin, day + kDay + at1800);
    EXPECT_EQ(armings[i].end, day + kDay + at1830);
  }
  // Seconds after 18:10:00 at which the rest began, zero-padded to two digits to end the
  // recording's name.
  const Time64 restBegin = armings[0].begin - (day0 + 18 * kHour + 600);
  const auto rest =
      TimeRecords("06101810" + std::string(restBegin < 10 ? "0" : "") + std::to_string(restBegin));
  // 18:10 plus the few ticks needed to read the lines, up to 18:30, is just under 1200 seconds at
  // five blocks a second.
  ASSERT_GT(rest.size(), 1190u * 5);
  EXPECT_LE(rest.front(), day0 + at1800 + 605);
  EXPECT_EQ(rest.back(), day0 + at1830 + 1);
  // Each later day's recording runs from the first tick past 18:00 to the
  // first tick past 18:30.
  for (const auto& [name, day] :
       {std::pair{"0611180000", day0 + kDay}, std::pair{"0612180000", day0 + 2 * kDay}}) {
    SCOPED_TRACE(name);
    const auto records = TimeRecords(name);
    ASSERT_GT(records.size(), 1799u * 5);
    EXPECT_LE(records.front(), day + at1800 + 2);
    EXPECT_EQ(records.back(), day + at1830 + 1);
  }
  EXPECT_EQ(dlg->m_scriptActive, 1);
  EXPECT_TRUE(window.boxes.empty());
  EXPECT_TRUE(window.dialogs.empty()) << "arm: declines silently while cycling";
}

// Only a window given by two times of day is taken to have begun; a begin
// and end of the same day in the past, a date on either side, or a clock past
// the window leave the times as they resolve.
TEST_F(ScriptTest, StartInsideADailyWindowMovesTheBeginToNow) {
  const Time64 day0 = 1'907'280'000;  // 2030-06-10 00:00:00 UTC
  const Time64 at1810 = day0 + 18 * kHour + 600;
  struct CCase {
    const char* script;
    Time64 now;
    Time64 begin;
    Time64 end;
  };
  // The cases run: both orders of begin and end; a window across midnight, at 00:30; a clock past
  // the window, which gives tomorrow; and a date on either line, where the end is raised to the
  // later begin.
  const std::vector<CCase> cases{
      {"begin: 18:00:00\nend: 18:30:00\n", at1810, at1810, day0 + 18 * kHour + 1800},
      {"end: 18:30:00\nbegin: 18:00:00\n", at1810, at1810, day0 + 18 * kHour + 1800},
      {"begin: 23:00:00\nend: 01:00:00\n", day0 + 1800, day0 + 1800, day0 + kHour},
      {"begin: 18:00:00\nend: 18:30:00\n", at1810 + kHour, day0 + kDay + 18 * kHour,
       day0 + kDay + 18 * kHour + 1800},
      {"begin: 2030-06-11 18:00:00\nend: 18:30:00\n", at1810, day0 + kDay + 18 * kHour,
       day0 + kDay + 18 * kHour},
      {"begin: 18:00:00\nend: 2030-06-10 18:30:00\n", at1810, day0 + kDay + 18 * kHour,
       day0 + kDay + 18 * kHour},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    StartAt(c.now, c.script);
    // Two ticks read the two lines and the third gives the upkeep that settles the times.
    Tick();
    Tick();
    Tick();
    EXPECT_EQ(dlg->m_beginTime, c.begin);
    EXPECT_EQ(dlg->m_endTime, c.end);
  }
}

// The box shows the line on one line of its own: without its line feed and CR.
TEST_F(ScriptTest, LinesThatAreNotCommandsEndTheScriptBeforeTheBox) {
  // The cases include hours and seconds beyond 32 bits, which would give 8 and 0 if cut to 32 bits
  // and must still read as bad commands, and a leading byte-order mark that is not skipped.
  const std::vector<std::pair<std::string, std::string>> cases{
      {" begin: 08:00:00\n", " begin: 08:00:00"},
      {"BEGIN: 08:00:00\n", "BEGIN: 08:00:00"},
      {"begin: 2024-05-01\n", "begin: 2024-05-01"},
      {"begin: 2030-01-01 08:00\n", "begin: 2030-01-01 08:00"},
      {"begin:\n", "begin:"},
      {"end: soon\n", "end: soon"},
      {"end: soon\r\r\n", "end: soon"},
      {"begin: 4294967304:0:0\n", "begin: 4294967304:0:0"},
      {"end: 2030-01-01 08:00:4294967296\n", "end: 2030-01-01 08:00:4294967296"},
      {"ab\n", "ab"},
      {"ab\r\n", "ab"},
      {"arm\n", "arm"},
      {"record: 08:00:00\n", "record: 08:00:00"},
      {"\xEF\xBB\xBF"
       "begin: 08:00:00\n",
       "\xEF\xBB\xBF"
       "begin: 08:00:00"},
  };
  for (const auto& [line, shown] : cases) {
    SCOPED_TRACE(line);
    // The voxon: line after the bad one shows whether any line after it is read.
    StartAt(kJan1, line + "voxon:\n");
    window.boxes.clear();
    bool closedFirst = false;
    // Runs while the box is up: it records whether the script had already ended and freed its
    // file, and ticks so that a line read during the box would show.
    window.onModal = [&] {
      closedFirst = dlg->m_scriptActive == 0 && ScriptFileIsFree();
      Tick();
    };
    Tick();
    window.onModal = nullptr;
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text, shown + " is not a good command");
    EXPECT_EQ(window.boxes[0].kind, CBoxKind::kOk);
    EXPECT_TRUE(closedFirst);
    Tick();
    EXPECT_EQ(dlg->m_voxOn, 0) << "nothing after the bad line is read";
    EXPECT_EQ(window.Image(kCtlScript), kBmpScript);
  }
}

TEST_F(ScriptTest, ShortLinesCommentsAndTrailingWordsAreHandled) {
  // x is a line of one character, the third line is a comment, and the fourth holds only a CR;
  // none of these raises a box, and words after voxon: and voxoff: are ignored.
  StartAt(kJan1, "x\n\n;begin: nonsense\n\r\nvoxon: and other words\nvoxoff: too\n");
  for (int line = 1; line <= 4; ++line) Tick();
  EXPECT_EQ(dlg->m_voxOn, 0);
  Tick();
  EXPECT_EQ(dlg->m_voxOn, 1);
  Tick();
  EXPECT_EQ(dlg->m_voxOn, 0);
  EXPECT_EQ(dlg->m_scriptActive, 1);
  Tick();
  // The tick after the last line finds the file's end and ends the script.
  EXPECT_EQ(dlg->m_scriptActive, 0);
  EXPECT_TRUE(window.boxes.empty());
}

TEST_F(ScriptTest, NulByteEndsTheLine) {
  // The length is given because the literal holds NUL bytes and a plain char pointer would end the
  // string at the first one; 15 bytes make the first line and 9 the second.
  StartAt(kJan1, std::string("x\0 is not read\nvoxon:\0x\n", 24));
  Tick();
  EXPECT_TRUE(window.boxes.empty()) << "a line of one character";
  Tick();
  EXPECT_EQ(dlg->m_voxOn, 1);
  EXPECT_TRUE(window.boxes.empty());
}

// Reading a process's memory at address 0 fails on every read: a file that
// opens and then cannot be read. Its box comes once, not on every tick.
TEST_F(ScriptTest, ReadFailureIsReportedOnceAndEndsTheScript) {
  clock.Set(kJan1);
  Start("/script /proc/self/mem");
  // Where the file cannot be opened there is no read failure to test.
  if (dlg->m_scriptActive != 1) GTEST_SKIP() << "no process memory file to read";
  bool endedFirst = false;
  // Checks that the script ended and closed its file before the box, and ticks during the box to
  // show no second box comes.
  window.onModal = [&] {
    endedFirst = dlg->m_scriptActive == 0 && !dlg->m_scriptFile.IsOpen();
    Tick();
  };
  Tick();
  window.onModal = nullptr;
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].text, "The script file could not be read.");
  EXPECT_EQ(window.boxes[0].kind, CBoxKind::kError);
  EXPECT_TRUE(endedFirst);
  for (int tick = 0; tick < 5; ++tick) Tick();
  EXPECT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.Image(kCtlScript), kBmpScript);
}

// Going on after a time that does not exist would arm the next lines at once
// for whatever end they set.
TEST_F(ScriptTest, TimeThatDoesNotExistEndsTheScriptBeforeItsError) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"begin: 25:00:00\n", "The hour must be from 0 to 23, not 25."},
      {"end: 2030-13-01 00:00:00\n", "The month must be from 1 to 12, not 13."},
      {"begin: 1969-12-31 23:59:59\n", "The date must lie between the years 1970 and 3000."},
      {"end: 12:60:00\n", "The minute must be from 0 to 59, not 60."},
  };
  for (const auto& [line, error] : cases) {
    SCOPED_TRACE(line);
    // The end:, voxon: and arm: lines after the bad one would set, turn on and arm if the script
    // went on past the error.
    StartAt(kJan1 + kHour, line + "end: 2030-01-01 03:00:00\nvoxon:\narm:\n");
    window.boxes.clear();
    bool endedFirst = false;
    Time64 beginAtBox = 0;
    Time64 endAtBox = 0;
    // The times caught while the box is up show the bad line moved neither from the start time.
    window.onModal = [&] {
      endedFirst = dlg->m_scriptActive == 0 && ScriptFileIsFree();
      beginAtBox = dlg->m_beginTime;
      endAtBox = dlg->m_endTime;
      TickAt(clock.Now() + 1);
    };
    Tick();
    window.onModal = nullptr;
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text, error);
    EXPECT_EQ(window.boxes[0].kind, CBoxKind::kError);
    EXPECT_TRUE(endedFirst);
    // Begin and end keep the start time, kJan1 + kHour, as neither line resolved.
    EXPECT_EQ(beginAtBox, kJan1 + kHour);
    EXPECT_EQ(endAtBox, kJan1 + kHour);
    for (int tick = 0; tick < 4; ++tick) TickAt(clock.Now() + 1);
    EXPECT_EQ(dlg->m_armed + dlg->m_recording + dlg->m_voxOn, 0) << "no line after it runs";
    EXPECT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.Image(kCtlScript), kBmpScript);
  }
}

TEST_F(ScriptTest, LongLineIsReadAsTwoPieces) {
  // Three hundred characters: the first piece runs as voxon: with trailing words and the second is
  // the 46 x that remain, so a piece holds 254 characters.
  StartAt(kJan1, "voxon:" + std::string(294, 'x') + "\n");
  Tick();
  EXPECT_EQ(dlg->m_voxOn, 1);
  EXPECT_TRUE(window.boxes.empty());
  Tick();
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].text, std::string(46, 'x') + " is not a good command");
}

TEST_F(ScriptTest, LastLineWithoutLineFeedRunsAndTheEndComesAtTheNextTick) {
  // No line feed ends the file's only line.
  StartAt(kJan1, "voxon:");
  Tick();
  EXPECT_EQ(dlg->m_voxOn, 1);
  EXPECT_EQ(dlg->m_scriptActive, 1);
  Tick();
  EXPECT_EQ(dlg->m_scriptActive, 0);
  EXPECT_TRUE(window.boxes.empty());
}

TEST_F(ScriptTest, RewindStartsOverFromTheFirstLine) {
  StartAt(kJan1, "voxon:\nvoxoff:\nrewind:\n");
  std::vector<std::int32_t> vox;
  for (int tick = 0; tick < 7; ++tick) {
    Tick();
    vox.push_back(dlg->m_voxOn);
  }
  // Ticks 1 to 3 read voxon:, voxoff: and rewind:, leaving Vox off, and tick 4 starts again at
  // voxon:.
  EXPECT_EQ(vox, (std::vector<std::int32_t>{1, 0, 0, 1, 0, 0, 1}));
}

TEST_F(ScriptTest, OnlyRewindRunsUntilTheScriptKeyStopsIt) {
  StartAt(kJan1, "rewind:\n");
  TickUntil(kJan1 + 100);
  EXPECT_EQ(dlg->m_scriptActive, 1);
  EXPECT_FALSE(ScriptFileIsFree()) << "held without sharing while it runs";
  // The script key on a running script stops it; it asks for no file.
  dlg->OnCommand(kCtlScript);
  EXPECT_EQ(dlg->m_scriptActive, 0);
  EXPECT_TRUE(window.fileRequests.empty()) << "stopping asks nothing";
  EXPECT_TRUE(ScriptFileIsFree());
  EXPECT_TRUE(window.boxes.empty());
  Tick();
  EXPECT_EQ(window.Image(kCtlScript), kBmpScript);
}

TEST_F(ScriptTest, ScriptKeyOpensTheChosenFile) {
  clock.Set(kJan1);
  Start();
  const auto path = WriteScript("voxon:\n", "chosen.txt");
  // One answer for each press of the script key, in order: cancelled, a file that does not open,
  // and the file to run.
  window.fileAnswers = {std::nullopt, (home / "missing.txt").string(), path};

  dlg->OnCommand(kCtlScript);
  ASSERT_EQ(window.fileRequests.size(), 1u);
  const CFileDialogRequest& request = window.fileRequests[0];
  EXPECT_EQ(request.defaultExtension, "txt");
  EXPECT_EQ(request.fileName, "*.txt");
  EXPECT_EQ(request.filterName, "");
  EXPECT_EQ(request.filterPattern, "");
  EXPECT_EQ(request.initialFolder, "");
  EXPECT_EQ(dlg->m_scriptActive, 0) << "cancelled";

  dlg->OnCommand(kCtlScript);
  EXPECT_EQ(dlg->m_scriptActive, 0) << "a file that does not open";
  EXPECT_TRUE(window.boxes.empty());

  dlg->OnCommand(kCtlScript);
  EXPECT_EQ(dlg->m_scriptActive, 1);
  EXPECT_EQ(window.Image(kCtlScript), kBmpScriptLit);
  Tick();
  EXPECT_EQ(dlg->m_voxOn, 1);
}

// A service's log gets the status line: an unattended recorder that runs no
// script says why, without a box that nobody would answer.
TEST_F(ScriptTest, CommandLineScriptThatDoesNotOpenSaysWhyOnTheStatusLine) {
  const auto held = WriteScript("voxon:\n", "held.txt");
  CLineReader holder;
  // The holder keeps held.txt open, so the recorder's own open fails as in use.
  ASSERT_TRUE(holder.Open(held));
  const std::vector<std::pair<std::string, std::string>> cases{
      {(home / "missing.txt").string(), "No such file or directory"},
      {home.string(), "Is a directory"},
      {"/dev/null", "Not a regular file"},
      {held, "In use by another program"},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    dlg.reset();
    clock.Set(kJan1);
    Start("/script " + path);
    EXPECT_EQ(dlg->m_scriptActive, 0);
    const std::string status = "The script " + path + " could not be opened (" + reason +
                               "), so none runs. Name a readable text file after /script.";
    EXPECT_EQ(dlg->m_statusText, status);
    EXPECT_EQ(window.Text(kCtlStatus), status);
    // The marker is lit alongside the status line giving the reason.
    EXPECT_EQ(window.Image(kCtlMarker), kBmpMarkerLit);
    Tick();
    EXPECT_EQ(window.Text(kCtlStatus), status);
    EXPECT_TRUE(window.boxes.empty());
  }
}

TEST_F(ScriptTest, CommandLineScriptThatOpensKeepsTheWelcome) {
  StartAt(kJan1, "voxon:\n");
  EXPECT_EQ(dlg->m_statusText, "Welcome to Harkdeck.  Click on 'Help' for user information.");
}

TEST_F(ScriptTest, ArmRaisesAPastBeginAndGivesAnEarlierEndFiveMinutes) {
  StartAt(kJan1, "arm:\n");
  // Both times are set in the past, with the end before the begin, just before arm: is read.
  dlg->m_beginTime = kJan1 - 100;
  dlg->m_endTime = kJan1 - 200;
  // Called directly, so these times reach the arm: line with no tick's upkeep in between.
  dlg->RunScript();
  EXPECT_EQ(dlg->m_beginTime, kJan1);
  // The begin is raised to now and the end, being earlier, is put five minutes, 300 seconds, after
  // it.
  EXPECT_EQ(dlg->m_endTime, kJan1 + 300);
  EXPECT_EQ(dlg->m_armed, 1);
}

TEST_F(ScriptTest, ArmWithEndEqualToBeginDeclinesSilentlyAndGoesOn) {
  StartAt(kJan1, "arm:\nvoxon:\n");
  Tick();
  EXPECT_EQ(dlg->m_armed, 0);
  // Begin and end both start at kJan1, the time the recorder started.
  EXPECT_EQ(dlg->m_endTime, kJan1) << "an end equal to the begin is not moved";
  EXPECT_TRUE(window.dialogs.empty());
  Tick();
  EXPECT_EQ(dlg->m_voxOn, 1);
}

TEST_F(ScriptTest, ArmWithBeginInThePastArmsForTheCurrentSecond) {
  // The begin is a day in the past and the end ten minutes past midnight.
  StartAt(kJan1, "begin: 2029-12-31 00:00:00\nend: 2030-01-01 00:10:00\narm:\n");
  for (int line = 0; line < 3; ++line) Tick();
  ASSERT_EQ(dlg->m_armed, 1);
  EXPECT_EQ(dlg->m_beginTime, kJan1);
  EXPECT_EQ(dlg->m_endTime, kJan1 + 600);
  Tick();
  EXPECT_EQ(dlg->m_armed, 1) << "a begin equal to now has not passed";
  // Once the clock passes the begin, the arming gives way to the recording.
  TickAt(kJan1 + 1);
  EXPECT_EQ(dlg->m_armed, 0);
  EXPECT_EQ(dlg->m_displayMode, 3);
}

TEST_F(ScriptTest, ScriptWaitsWhileArmedAndStopLetsItGoOn) {
  StartAt(kJan1, "begin: 2030-01-01 08:00:00\nend: 2030-01-01 09:00:00\narm:\nvoxon:\n");
  for (int line = 0; line < 3; ++line) Tick();
  ASSERT_EQ(dlg->m_armed, 1);
  TickUntil(kJan1 + 60);
  EXPECT_EQ(dlg->m_voxOn, 0);
  // While armed the script reads no further lines; stopping the arming lets the next tick read
  // voxon:.
  dlg->OnCommand(kCtlStop);
  EXPECT_EQ(dlg->m_armed, 0);
  Tick();
  EXPECT_EQ(dlg->m_voxOn, 1);
}

TEST_F(ScriptTest, ScriptKeyLeavesTheArmingItStarted) {
  StartAt(kJan1, "begin: 2030-01-01 08:00:00\nend: 2030-01-01 09:00:00\narm:\n");
  for (int line = 0; line < 3; ++line) Tick();
  // The script key stops the script without undoing the arm: it ran.
  dlg->OnCommand(kCtlScript);
  EXPECT_EQ(dlg->m_scriptActive, 0);
  EXPECT_EQ(dlg->m_armed, 1);
  EXPECT_EQ(dlg->m_beginTime, kJan1 + 8 * kHour);
}

TEST_F(ScriptTest, TimeOfDayOnAClockWithoutALocalDateSaysSo) {
  clock.Set(kJan1);
  Start();
  // One second before the epoch and one past the latest local time bound the clocks that have no
  // local date.
  for (const Time64 now : {Time64{-1}, kLatestLocalTime + 1}) {
    SCOPED_TRACE(now);
    clock.Set(now);
    try {
      dlg->NextTimeOfDay(8, 0, 0);
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(),
                   "The current time cannot be read as a local date and time. Set the system "
                   "clock and time zone, then start the script again.");
    }
  }
}

// Tomorrow is the next calendar day at the same wall-clock time, whatever the
// month, the year or a daylight-saving change in between.
TEST_F(ScriptTest, NextDayKeepsTheWallClockTime) {
  // A time zone with daylight saving changes in late March and late October.
  const CTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  struct CCase {
    int year, month, day;  // read at 09:00 local time on this day
    const char* expected;  // for 08:00:00
  };
  const CCase cases[] = {
      {2030, 3, 30, "2030-03-31 08:00:00"},   // the clocks go forward that night
      {2030, 10, 26, "2030-10-27 08:00:00"},  // and back
      {2030, 1, 31, "2030-02-01 08:00:00"},
      {2030, 12, 31, "2031-01-01 08:00:00"},
  };
  for (const CCase& c : cases) {
    // Read at 09:00 local time, 08:00:00 has passed, so the next one falls on the next calendar
    // day.
    clock.Set(LocalTimeFromFields(c.year, c.month, c.day, 9, 0, 0));
    // The recorder is started once, for the first case; later cases only move the clock.
    if (!dlg) Start();
    EXPECT_EQ(FormatDateTime(dlg->NextTimeOfDay(8, 0, 0)), c.expected);
  }
}

}  // namespace
}  // namespace harkdeck::test
