/*
 * Drives CConsoleWindow through pipes instead of a terminal and through temporary files for its
 * log and error streams, alongside the panel helpers that turn the panel's images into text. Each
 * fixture test writes keys into the key pipe, runs the window's modal loop or one of its prompts,
 * and then closes the screen pipe's write end to read back all that was drawn. A separate pipe
 * carries the end signal. A dialog built on fake clock, settings, shell and sound services gives
 * RunModal something to run. The journal subclass sets JOURNAL_STREAM for each case and puts the
 * process's own value back afterwards.
 */
#include "platform/console/console_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "control/harkdeck_dlg.h"
#include "panel/panel_ids.h"
#include "platform/console/console_panel.h"
#include "platform/console/journal_stream.h"
#include "recording/vox_threshold.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_settings.h"
#include "tests/fakes/fake_shell.h"
#include "tests/fakes/fake_sound.h"

namespace harkdeck {
namespace {

namespace fs = std::filesystem;

// Counts its readings, which the console's ticks make from their own thread's
// loop while the test watches from another.
class CCountingClock final : public IClock {
 public:
  // Every call bumps the count so the other thread can see how many ticks have run; the returned
  // time never changes.
  Time64 Now() override {
    ++readings;
    return 1'700'000'000;
  }
  // Atomic because the console's tick loop increments it while the test's user thread polls it.
  std::atomic<int> readings = 0;
};

// Pipes in place of the terminal: keys are written ahead, the screen is read
// back afterwards.
class ConsoleWindowTest : public ::testing::Test {
 protected:
  // In each pipe, element 0 is the read end and element 1 the write end: the window reads keys
  // from m_keys[0], draws to m_screen[1] and watches m_signal[0].
  ConsoleWindowTest() {
    EXPECT_EQ(pipe(m_keys), 0);
    EXPECT_EQ(pipe(m_screen), 0);
    EXPECT_EQ(pipe(m_signal), 0);
    // The process id and test name keep the folders of concurrent runs and of different tests
    // apart, and remove_all clears anything a crashed run left behind.
    folder = fs::temp_directory_path() /
             ("harkdeck-console-" + std::to_string(getpid()) + "-" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Both files are opened for update, so Contents can rewind and read back what the window
    // wrote.
    errors = std::tmpfile();
    log = std::tmpfile();
  }
  ~ConsoleWindowTest() override {
    for (int fd : {m_keys[0], m_keys[1], m_screen[0], m_screen[1], m_signal[0], m_signal[1]}) {
      close(fd);
    }
    std::fclose(errors);
    std::fclose(log);
    fs::remove_all(folder);
  }

  // Non-interactive streams make the window log boxes and prompts instead of waiting for keys, as
  // the tests without a terminal show.
  CConsoleWindow::CStreams Streams(bool interactive) const {
    CConsoleWindow::CStreams streams;
    streams.input = m_keys[0];
    streams.output = m_screen[1];
    streams.log = log;
    streams.errors = errors;
    streams.interactive = interactive;
    return streams;
  }

  // A short write fails the test instead of leaving the input half typed.
  void Type(const std::string& keys) {
    ASSERT_EQ(write(m_keys[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // Closing the write end makes the window's next read see end of input; -1 records that it is
  // closed.
  void EndInput() {
    close(m_keys[1]);
    m_keys[1] = -1;
  }
  void RaiseSignal() { ASSERT_EQ(write(m_signal[1], "x", 1), 1); }
  int SignalFd() const { return m_signal[0]; }

  // Closes the write end first so the read loop meets end of file instead of blocking. Call it
  // only once the window has finished drawing, because the window can no longer write to the
  // screen afterwards.
  std::string Screen() {
    close(m_screen[1]);
    m_screen[1] = -1;
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(m_screen[0], buffer, sizeof buffer)) > 0) text.append(buffer, got);
    return text;
  }

  // Rewinds first because the window's writes left the position at the end, so every entry is read
  // from the start.
  static std::string Contents(std::FILE* file) {
    std::rewind(file);
    std::string text;
    int c;
    while ((c = std::fgetc(file)) != EOF) text += static_cast<char>(c);
    return text;
  }

  fs::path folder;
  std::FILE* errors;
  std::FILE* log;
  test::CFakeClock clock;
  test::CFakeSettings settings;
  test::CFakeShell shell;
  test::CFakeSound sound;

 private:
  int m_keys[2];
  int m_screen[2];
  int m_signal[2];
};

TEST_F(ConsoleWindowTest, KeysTypedAheadReachThePromptTheyOpen) {
  clock.Set(1'700'000'000);
  // -1 as the signal descriptor means no end signal is watched.
  CConsoleWindow window(Streams(true), -1);
  CHarkdeckDlg dlg(
      CPlatformServices{clock, window, sound, settings, shell, "", folder.string(), "help.html"});
  // Arm with the end time not after the begin time brings up a hint; Enter
  // answers it and q closes the window.
  Type("a\nq");
  // "a\n" and "q" sit in the pipe before RunModal starts, yet they still reach the hint box and
  // then the main loop, in that order.
  EXPECT_EQ(window.RunModal(dlg), CDialogResult::kCancel);
  const std::string screen = Screen();
  EXPECT_NE(screen.find("Helpful hints: Use the 'edit' button to adjust the"), std::string::npos);
  // Enter only dismissed the hint, so the dialog stays unarmed.
  EXPECT_EQ(dlg.m_armed, 0);
}

TEST_F(ConsoleWindowTest, EndSignalClosesTheWindowTheCancelWay) {
  CConsoleWindow window(Streams(false), SignalFd());
  CHarkdeckDlg dlg(
      CPlatformServices{clock, window, sound, settings, shell, "", folder.string(), "help.html"});
  // The byte is written before RunModal, so the window finds the signal descriptor readable at
  // once and ends.
  RaiseSignal();
  EXPECT_EQ(window.RunModal(dlg), CDialogResult::kCancel);
  // The cancel path does not save the settings.
  EXPECT_EQ(settings.values.count("levelslider"), 0u);
}

TEST_F(ConsoleWindowTest, WithoutTerminalBoxesAreLoggedAndTakeTheirDefault) {
  CConsoleWindow window(Streams(false), -1);
  // With no one to answer, a yes/no box takes yes and an error box takes OK, and both are written
  // to the errors stream.
  EXPECT_EQ(window.MessageBox("Use this soundcard? :\nLine in", CBoxKind::kYesNo),
            CBoxAnswer::kYes);
  EXPECT_EQ(window.MessageBox("Disk full", CBoxKind::kError), CBoxAnswer::kOk);
  window.ShowDialog(kNoTimeTemplate);
  std::string text = "2030-01-01 08:00:00";
  // The prompt cannot be answered, so it reports no change and the text keeps its value.
  EXPECT_FALSE(window.EditText("Begin time", &text));
  EXPECT_EQ(text, "2030-01-01 08:00:00");
  EXPECT_FALSE(
      window.ChooseFileToOpen({"wav", "*.wav", "Wave files (*.wav)", "*.wav", "", "recording"}));

  const std::string logged = Contents(errors);
  EXPECT_NE(logged.find("Use this soundcard? :\nLine in"), std::string::npos);
  EXPECT_NE(logged.find("Error: Disk full"), std::string::npos);
  EXPECT_NE(logged.find("There is no time file associated with this wave file."),
            std::string::npos);
  // Every entry starts with its date-time.
  EXPECT_EQ(logged.find_first_of("0123456789"), 0u);
}

TEST_F(ConsoleWindowTest, StatusAndTitleAreLoggedOnceEachWithoutTerminal) {
  CConsoleWindow window(Streams(false), -1);
  window.SetText(kCtlStatus, "Recording resumed");
  window.SetText(kCtlStatus, "Recording resumed");
  window.SetText(kCtlStatus, "");
  window.SetTitle("Harkdeck - recording 1211080000.wav");
  const std::string logged = Contents(log);
  // Equal first and last positions mean the repeated status was written at most once, and the
  // empty status that follows adds nothing.
  EXPECT_EQ(logged.find("Recording resumed"), logged.rfind("Recording resumed"));
  EXPECT_NE(logged.find("Harkdeck - recording 1211080000.wav"), std::string::npos);
}

TEST_F(ConsoleWindowTest, ProfileIsNamedInTheTitleAndOnEveryLoggedLine) {
  CConsoleWindow window(Streams(false), -1, "north");
  // The profile name is added after an em dash even before any title is set.
  EXPECT_EQ(window.Panel().title, "Harkdeck \u2014 north");
  window.SetText(kCtlStatus, "Recording resumed");
  window.SetTitle("Harkdeck - recording 1211080000.wav");
  EXPECT_EQ(window.Panel().title, "Harkdeck - recording 1211080000.wav \u2014 north");
  window.MessageBox("Disk full", CBoxKind::kError);
  const std::string logged = Contents(log);
  // The leading space shows that the profile tag follows the date-time prefix.
  EXPECT_NE(logged.find(" [north] Recording resumed\n"), std::string::npos) << logged;
  EXPECT_NE(logged.find("[north] Harkdeck - recording 1211080000.wav \u2014 north\n"),
            std::string::npos)
      << logged;
  EXPECT_NE(Contents(errors).find("[north] Error: Disk full"), std::string::npos);
}

// Under systemd the journal takes standard output and error and names the
// stream in JOURNAL_STREAM; the one the test's process was given is put back.
class ConsoleJournalTest : public ConsoleWindowTest {
 protected:
  ConsoleJournalTest() {
    // Saves the variable, if it is set, so the destructor can restore it or remove it.
    if (const char* old = std::getenv(kName)) m_saved = old;
  }
  ~ConsoleJournalTest() override {
    if (m_saved) {
      setenv(kName, m_saved->c_str(), 1);
    } else {
      unsetenv(kName);
    }
  }

  // The JOURNAL_STREAM value systemd gives when the journal takes `file`.
  static std::string StreamName(std::FILE* file) {
    // The zero-initialised stat keeps the fields defined even if fstat fails, and the EXPECT
    // reports that failure.
    struct stat status {};
    EXPECT_EQ(fstat(fileno(file), &status), 0);
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
  }

  static constexpr const char* kName = "JOURNAL_STREAM";

 private:
  std::optional<std::string> m_saved;
};

TEST_F(ConsoleJournalTest, OnlyTheStreamTheVariableNamesIsTheJournal) {
  struct stat status {};
  ASSERT_EQ(fstat(fileno(errors), &status), 0);
  const std::string device = std::to_string(status.st_dev);
  const std::string inode = std::to_string(status.st_ino);
  struct CCase {
    std::optional<std::string> value;
    bool journal;
  };
  // Only an exact "device:inode" match for the errors file counts as the journal. An unset
  // variable, another file's name, an inode off by one, trailing text, a missing half and an empty
  // value all do not.
  const CCase cases[]{
      {std::nullopt, false},
      {device + ":" + inode, true},
      {StreamName(log), false},
      {device + ":" + std::to_string(status.st_ino + 1), false},
      {device + ":" + inode + "x", false},
      {device, false},
      {":" + inode, false},
      {"", false},
  };
  for (const CCase& c : cases) {
    // Names the case in any failure message, with an unset variable shown as "(not set)".
    SCOPED_TRACE(c.value.value_or("(not set)"));
    if (c.value) {
      setenv(kName, c.value->c_str(), 1);
    } else {
      unsetenv(kName);
    }
    EXPECT_EQ(IsJournalStream(fileno(errors)), c.journal);
  }
}

TEST_F(ConsoleJournalTest, LinesTheJournalTakesCarryNoTimeStampOfTheirOwn) {
  // Pointing JOURNAL_STREAM at the errors file makes that stream the journal while the log file
  // stays an ordinary stream.
  setenv(kName, StreamName(errors).c_str(), 1);
  CConsoleWindow window(Streams(false), -1);
  window.MessageBox("Disk full", CBoxKind::kError);
  window.SetText(kCtlStatus, "Recording resumed");
  // Exact equality shows that the journal line has no date-time and that no other entry went
  // there, since the status went to the log.
  EXPECT_EQ(Contents(errors), "Error: Disk full\n");
  // Standard output goes elsewhere here, so its lines keep their date-time.
  const std::string logged = Contents(log);
  EXPECT_EQ(logged.find_first_of("0123456789"), 0u) << logged;
  EXPECT_NE(logged.find(" Recording resumed\n"), std::string::npos) << logged;
}

TEST_F(ConsoleWindowTest, FilePromptResolvesNamesInTheFolderAndAsksAgainForMissingOnes) {
  // The file exists so that the second typed name can resolve to it.
  std::ofstream(folder / "1211080000.wav") << "x";
  CConsoleWindow window(Streams(true), -1);
  // The first name is missing, so the prompt says so and asks again; the second name has no
  // extension and still resolves to the .wav file in the folder.
  Type("nothing-here.wav\n1211080000\n");
  const auto chosen = window.ChooseFileToOpen(
      {"wav", "*.wav", "Wave files (*.wav)", "*.wav", folder.string(), "recording"});
  ASSERT_TRUE(chosen.has_value());
  // The result is the full path inside the given folder, with the filter's extension added.
  EXPECT_EQ(fs::path(*chosen), folder / "1211080000.wav");
  EXPECT_NE(Screen().find("File not found."), std::string::npos);
}

TEST_F(ConsoleWindowTest, EditPromptStartsFromTheShownTextAndEndedInputCancels) {
  CConsoleWindow window(Streams(true), -1);
  std::string text = "2030-01-01 08:00:00";
  // Backspace twice and type new seconds.
  Type(std::string("\x7f\x7f") + "30\n");
  ASSERT_TRUE(window.EditText("Begin time", &text));
  EXPECT_EQ(text, "2030-01-01 08:00:30");
  EndInput();
  // With the key pipe's write end closed, the prompt reads end of input and cancels.
  EXPECT_FALSE(window.EditText("Begin time", &text));
}

TEST_F(ConsoleWindowTest, BoxRaisedInATickWaitsForEnterWhileTicksGoOn) {
  const fs::path script = folder / "bad.txt";
  std::ofstream(script) << "nonsense line\n";
  // Each tick reads the time, so counting readings shows whether ticks go on while the box waits.
  CCountingClock counting;
  CConsoleWindow window(Streams(true), -1);
  CHarkdeckDlg dlg(CPlatformServices{counting, window, sound, settings, shell,
                                     "/script " + script.string(), folder.string(), "help.html"});
  // The first tick reads the bad line and raises its box; Enter comes only
  // once a good many ticks have passed under it.
  int readingsAtEnter = 0;
  // Polls every 20 ms until the clock has been read 12 times, with a 10-second deadline so a
  // stalled tick loop cannot hang the test, and only then presses Enter for the box and q to
  // leave.
  std::thread user([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (counting.readings < 12 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Written by this thread and read after join, which orders the two accesses.
    readingsAtEnter = counting.readings;
    Type("\nq");
  });
  EXPECT_EQ(window.RunModal(dlg), CDialogResult::kCancel);
  // The join must come before readingsAtEnter is read and before Screen closes the pipe.
  user.join();
  EXPECT_GE(readingsAtEnter, 12);
  const std::string screen = Screen();
  EXPECT_NE(screen.find("Harkdeck: nonsense line"), std::string::npos);
  // The box text is followed by the erase-to-end-of-line escape and a new line before the OK
  // legend.
  EXPECT_NE(screen.find("is not a good command\x1b[K\r\n[Enter] OK"), std::string::npos);
}

TEST_F(ConsoleWindowTest, EndSignalEndsABoxWaitingForItsKey) {
  CConsoleWindow window(Streams(true), SignalFd());
  // Raised before any box is shown, the signal still ends the box with OK, and the edit prompt
  // that follows also cancels.
  RaiseSignal();
  EXPECT_EQ(window.MessageBox("Recording ended", CBoxKind::kError), CBoxAnswer::kOk);
  std::string text = "2030-01-01 08:00:00";
  EXPECT_FALSE(window.EditText("Begin time", &text));
}

TEST_F(ConsoleWindowTest, ThresholdKeysMoveTheGatesThresholdTheWayTheirLabelsSay) {
  CConsoleWindow window(Streams(true), -1);
  CHarkdeckDlg dlg(
      CPlatformServices{clock, window, sound, settings, shell, "", folder.string(), "help.html"});
  settings.exists = true;
  // The dialog loads these existing settings, with slider position 30, when it starts.
  settings.values["levelslider"] = 30;
  // Three presses of ']' raise the threshold, and q then cancels.
  Type("]]]q");
  window.RunModal(dlg);
  // Reads the threshold from the slider position through VoxThreshold, the same value the screen
  // shows.
  EXPECT_EQ(VoxThreshold(window.SliderPosition()), 85);
  const std::string screen = Screen();
  EXPECT_NE(screen.find("Vox threshold 85"), std::string::npos);
  EXPECT_NE(screen.find("[] vox threshold down/up"), std::string::npos);
  // q is the cancel way out, which leaves the saved threshold as it was.
  EXPECT_EQ(settings.values["levelslider"], 30);
}

TEST_F(ConsoleWindowTest, ScriptPromptSaysWhatItAsksFor) {
  CConsoleWindow window(Streams(true), -1);
  CHarkdeckDlg dlg(
      CPlatformServices{clock, window, sound, settings, shell, "", folder.string(), "help.html"});
  // k opens the script prompt and Enter leaves it before q closes the window.
  Type("k\nq");
  window.RunModal(dlg);
  EXPECT_NE(Screen().find("Open script: *.txt"), std::string::npos);
}

TEST(ConsolePanelTest, StateVoxAndScriptAreReadFromTheImagesSet) {
  CConsolePanel panel;
  EXPECT_EQ(panel.state, "idle");
  // The state comes from the pair of record and figure images: the lit record image with a walking
  // frame means recording, and the unlit one with the first walking frame means playing.
  const struct {
    int rec;
    int figure;
    const char* state;
  } cases[] = {
      {kBmpRec, kBmpCrouched, "armed"},
      {kBmpRecLit, kBmpWalk0 + 2, "recording"},
      {kBmpRec, kBmpWalk0, "playing"},
      {kBmpRec, kBmpStanding, "idle"},
  };
  for (const auto& c : cases) {
    ShowImage(&panel, kCtlRec, c.rec);
    ShowImage(&panel, kCtlFigure, c.figure);
    EXPECT_EQ(panel.state, c.state);
  }
  // The sunken image keeps the vox flag that the yellow image set; only the plain image clears it.
  ShowImage(&panel, kCtlVox, kBmpVoxYellow);
  ShowImage(&panel, kCtlVox, kBmpVoxSunken);
  EXPECT_TRUE(panel.voxOn) << "a pressed key is no answer yet";
  ShowImage(&panel, kCtlVox, kBmpVox);
  EXPECT_FALSE(panel.voxOn);
  ShowImage(&panel, kCtlScript, kBmpScriptLit);
  EXPECT_TRUE(panel.scriptActive);
}

TEST(ConsolePanelTest, ReadoutsSpellTheirDigitImages) {
  CConsolePanel panel;
  const int digits[] = {2, 0, 3, 0, 0, 1, 3, 1, 0, 8, 4, 5, 5, 9};
  for (int i = 0; i < 14; ++i) {
    // Zero maps to kBmpDigit0 and any other digit n to kBmpDigit0 + 2 + n, so 8 becomes kBmpDigit0
    // + 10.
    const int bitmap = digits[i] == 0 ? kBmpDigit0 : kBmpDigit0 + 2 + digits[i];
    panel.images[kCtlNowFirst + i] = bitmap;
  }
  // The fourteen digits fill the read-out from kCtlNowFirst and are read back with their
  // separators as a date and time.
  EXPECT_EQ(ReadoutText(panel, kCtlNowFirst), "2030-01-31 08:45:59");

  // The second read-out in a duration form: blank year digits, hundreds of
  // days in the second separator.
  for (int id : {kCtlYear1000, kCtlYear100, kCtlYear10, kCtlYear1, kCtlSeparator1, kCtlMonth10,
                 kCtlMonth1}) {
    panel.images[id] = kBmpBlankDigit;
  }
  // By the mapping above, kBmpDigit0 + 3 is the digit 1, so this separator reads as the hundreds
  // of days.
  panel.images[kCtlSeparator2] = kBmpDigit0 + 3;
  panel.images[kCtlMode] = kBmpModeDuration;
  // Seven blank positions (four year digits, the first separator and two month digits) come before
  // "100".
  EXPECT_EQ(ReadoutText(panel, kCtlYear1000).substr(0, 10), "       100");
  EXPECT_EQ(ModeLabel(panel), "Duration");
}

TEST(ConsolePanelTest, KeyLegendFitsTheTerminal) {
  CConsolePanel panel;
  // Only legend lines, found by "arm" or "exit", are held to the width, and at each of the three
  // widths none may be longer.
  for (int width : {40, 80, 132}) {
    for (const std::string& line : RenderPanel(panel, width)) {
      if (line.find("arm") != std::string::npos || line.find("exit") != std::string::npos) {
        EXPECT_LE(static_cast<int>(line.size()), width) << line;
      }
    }
  }
}

}  // namespace
}  // namespace harkdeck
