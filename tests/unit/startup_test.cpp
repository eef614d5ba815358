/*
 * Drives the recorder dialog through start-up, exit and the cancel paths, checking what Start
 * reads from the settings store and what OnExit writes back. It then tests the free helpers that
 * pick a script name from the command line and build the record folder. Each fixture test calls
 * Start, which sets dlg, and later calls go through dlg. The fixture's clock, window, settings and
 * sound members are set before Start and read after it.
 */
#include <fstream>
#include <optional>

#include "app/command_line.h"
#include "app/record_folder.h"
#include "files/block_level.h"
#include "panel/panel_ids.h"
#include "tests/fakes/recorder_fixture.h"

namespace harkdeck::test {
namespace {

// A fixed clock reading, so every time the dialog stamps at start-up can be compared exactly.
constexpr Time64 kT = 1'700'000'000;

class StartupTest : public CRecorderFixture {};

TEST_F(StartupTest, DefaultsAfterStartUp) {
  clock.Set(kT);
  // Any value other than the default will do, because Start must move the slider to 100 minus the
  // default threshold.
  window.slider = 37;
  auto& d = Start();
  EXPECT_EQ(d.m_beginTime, kT);
  EXPECT_EQ(d.m_endTime, kT);
  EXPECT_EQ(d.m_statusTime, kT);
  EXPECT_EQ(d.m_skipSeconds, 4);
  EXPECT_EQ(d.m_soundCard, -1);
  EXPECT_EQ(d.m_timeRecordSize, 8);
  EXPECT_EQ(d.m_waveName, "*.wav");
  // Summed so that one expectation covers all eight flags; it passes when their total is zero.
  EXPECT_EQ(d.m_armed + d.m_recording + d.m_playing + d.m_displayMode + d.m_voxOn + d.m_voxHang +
                d.m_scriptActive + d.m_shortTimes,
            0);
  EXPECT_EQ(window.timerId, 2);
  EXPECT_EQ(window.timerPeriodMs, 190);
  EXPECT_EQ(window.slider, 100 - kDefaultVoxThreshold) << "not left where the window had it";
  EXPECT_EQ(d.m_recordFolder, RecordFolder());
  // Start makes the record folder on disk, not just its path.
  EXPECT_TRUE(std::filesystem::is_directory(RecordFolder()));
}

TEST_F(StartupTest, FirstStartCreatesTheKeyAndReadsNothing) {
  // The store holds values but is not marked as existing, so Start must create the key and take
  // none of them: card 3 and slider 80 are both ignored.
  settings.values = {{"soundcard", 3}, {"levelslider", 80}};
  window.slider = 50;
  auto& d = Start();
  EXPECT_TRUE(settings.exists);
  EXPECT_EQ(d.m_soundCard, -1);
  EXPECT_EQ(window.slider, 100 - kDefaultVoxThreshold);
}

TEST_F(StartupTest, SecondStartRestoresWhatExitSaved) {
  Start();
  dlg->m_soundCard = 2;
  window.slider = 71;
  // OnExit writes the card and the slider to the store and ends the dialog with kOk; the second
  // Start, with the slider moved to 50, must bring back 2 and 71.
  dlg->OnExit();
  EXPECT_EQ(window.endResult, CDialogResult::kOk);
  window.slider = 50;
  auto& d = Start();
  EXPECT_EQ(d.m_soundCard, 2);
  EXPECT_EQ(window.slider, 71);
}

TEST_F(StartupTest, ExitSavesTheChosenCardsNameBesideItsNumber) {
  sound.inputs = {{"Card A", true}, {"Card B", true}};
  Start();
  // ChooseSoundCard takes the answers in order: No then Yes settles on the second input, number 1,
  // and its name is saved beside it.
  window.yesNoAnswers = {CBoxAnswer::kNo, CBoxAnswer::kYes};
  dlg->ChooseSoundCard();
  dlg->OnExit();
  EXPECT_EQ(settings.values.at("soundcard"), 1);
  EXPECT_EQ(settings.strings.at("soundcardname"), "Card B");

  // Two Noes fall back to the default device, -1, and the saved name must be emptied rather than
  // left as Card B.
  window.yesNoAnswers = {CBoxAnswer::kNo, CBoxAnswer::kNo};
  dlg->ChooseSoundCard();
  dlg->OnExit();
  EXPECT_EQ(settings.values.at("soundcard"), -1);
  EXPECT_EQ(settings.strings.at("soundcardname"), "") << "a name left from before";
}

// One saved card: the number and optional name in the store, the inputs present at start-up, and
// the card number expected both after Start and in the store after OnExit.
struct CSavedCardCase {
  const char* what;
  std::int32_t number;
  std::optional<std::string> name;
  std::vector<std::string> devices;  // input names at start-up, in order
  std::int32_t used;
};

class SavedCardTest : public CRecorderFixture,
                      public ::testing::WithParamInterface<CSavedCardCase> {};

TEST_P(SavedCardTest, StartUpFollowsTheNameWhereItCan) {
  const CSavedCardCase& c = GetParam();
  settings.exists = true;
  settings.values = {{"soundcard", c.number}};
  if (c.name) settings.strings = {{"soundcardname", *c.name}};
  sound.inputs.clear();
  for (const std::string& name : c.devices) sound.inputs.push_back({name, true});
  auto& d = Start();
  EXPECT_EQ(d.m_soundCard, c.used) << c.what;
  dlg->OnExit();
  EXPECT_EQ(settings.values.at("soundcard"), c.used) << c.what;
  // The saved name is written back as it was read, even when the card used is a different one or
  // the default.
  EXPECT_EQ(settings.strings.at("soundcardname"), c.name.value_or("")) << c.what;
}

// Traced: with Scanner saved at 1 and inputs USB, Card A, Scanner, the name is found at 2 and 2 is
// used; with Scanner saved at 2 and now first, 0 is used. When no input has the name, the saved
// number stands, even 3 with only one input, and -1 stays -1 although Scanner is present.
INSTANTIATE_TEST_SUITE_P(
    Table, SavedCardTest,
    ::testing::Values(
        CSavedCardCase{"same number, same name", 1, "Scanner", {"Card A", "Scanner"}, 1},
        CSavedCardCase{
            "a card plugged in before it", 1, "Scanner", {"USB", "Card A", "Scanner"}, 2},
        CSavedCardCase{"a card before it gone", 2, "Scanner", {"Scanner", "Card A"}, 0},
        CSavedCardCase{"the named card absent", 1, "Scanner", {"Card A", "Card B"}, 1},
        CSavedCardCase{"the named card absent, number past the end", 3, "Scanner", {"Card A"}, 3},
        CSavedCardCase{"no name saved", 1, std::nullopt, {"Card A", "Scanner"}, 1},
        CSavedCardCase{"the default device", -1, "Scanner", {"Card A", "Scanner"}, -1}));

TEST_F(StartupTest, CancelPathsSaveNothing) {
  Start();
  window.slider = 12;
  dlg->OnCancel();
  dlg->OnOK();
  // Neither OnCancel nor OnOK writes to the store, so its values stay empty.
  EXPECT_TRUE(settings.values.empty());
}

// A saved slider position outside the slider is held to its ends, as the
// slider itself would hold it; a missing one leaves the default.
TEST_F(StartupTest, SavedSliderIsClampedAndABadSoundCardIgnored) {
  struct CCase {
    std::optional<int> saved;
    int shown;
  };
  // Traced: 101 and the largest int become 100, -1 and the smallest int become 0, the in-range
  // values 0, 100 and 55 stay, and no saved value gives the default position.
  const CCase cases[] = {
      {101, 100}, {2147483647, 100}, {-1, 0},  {-2147483647 - 1, 0},
      {0, 0},     {100, 100},        {55, 55}, {std::nullopt, 100 - kDefaultVoxThreshold},
  };
  for (const CCase& c : cases) {
    // -999 marks the case with nothing saved in the trace output.
    SCOPED_TRACE(c.saved.value_or(-999));
    settings.exists = true;
    // A card number of -7 is refused on every pass, leaving the default -1.
    settings.values = {{"soundcard", -7}};
    if (c.saved) settings.values["levelslider"] = *c.saved;
    window.slider = 50;
    auto& d = Start();
    EXPECT_EQ(d.m_soundCard, -1);
    EXPECT_EQ(window.slider, c.shown);
  }
}

TEST_F(StartupTest, UnopenableKeyKeepsDefaultsAndExitSavesNothing) {
  // With the key failing to open, Start keeps its defaults, and the exit that follows still ends
  // the dialog with kOk.
  settings.failOpen = true;
  Start();
  dlg->OnExit();
  EXPECT_TRUE(settings.values.empty());
  EXPECT_EQ(window.endResult, CDialogResult::kOk);
}

TEST_F(StartupTest, ExitSaysWhenTheSettingsCannotBeSaved) {
  Start();
  dlg->OnExit();
  // The first exit opens the key, so no message box appears.
  EXPECT_TRUE(window.boxes.empty());
  settings.failOpen = true;
  dlg->OnExit();
  ASSERT_EQ(window.boxes.size(), 1u);
  // rfind from position 0 tests that the text begins with this phrase; whatever follows it is not
  // checked.
  EXPECT_EQ(window.boxes[0].text.rfind("The settings could not be saved", 0), 0u)
      << window.boxes[0].text;
  EXPECT_EQ(window.boxes[0].kind, CBoxKind::kError);
  EXPECT_EQ(window.endResult, CDialogResult::kOk) << "the program still ends";
}

TEST_F(StartupTest, HelpOpensTheUserGuideAndAboutShowsItsBox) {
  Start();
  dlg->OnCommand(kCtlHelp);
  EXPECT_EQ(shell.opened, std::vector<std::string>{"help.html"});
  // The about command with its low two bits set still opens dialog 100; the second value opens
  // nothing, so exactly one dialog is recorded.
  dlg->OnSysCommand(kAboutCommand | 0x3);
  dlg->OnSysCommand(0xF060);
  EXPECT_EQ(window.dialogs, std::vector<int>{100});
}

struct CCommandLineCase {
  const char* commandLine;
  std::optional<std::string> name;
};

class CommandLineTest : public ::testing::TestWithParam<CCommandLineCase> {};

TEST_P(CommandLineTest, ScriptName) {
  EXPECT_EQ(ScriptNameFromCommandLine(GetParam().commandLine), GetParam().name);
}

// Traced: the switch is matched with case, so '/SCRIPT' is not it. After '/script' one character
// is dropped whatever it is, so '/scriptnight.txt' gives 'ight.txt'. Quotes around the name are
// removed, but without them the rest of the line is kept, later switches and trailing space
// included. A bare '/script' gives an empty name rather than nullopt, and the switch may follow
// other arguments.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineTest,
    ::testing::Values(CCommandLineCase{"", std::nullopt},
                      CCommandLineCase{"/x a.txt", std::nullopt},
                      CCommandLineCase{"/SCRIPT a.txt", std::nullopt},
                      CCommandLineCase{"/script \"/srv/night run.txt\"", "/srv/night run.txt"},
                      CCommandLineCase{"/scriptnight.txt", "ight.txt"},
                      CCommandLineCase{"/script a.txt /x", "a.txt /x"},
                      CCommandLineCase{"/script", ""}, CCommandLineCase{"/script ", ""},
                      CCommandLineCase{"-v /script b.txt ", "b.txt "}));

TEST(RecordFolderTest, LevelsAreExaminedShortestFirst) {
  // RecordFolderFor appends Documents/Harkdeck/ to the home it is given; both root and an empty
  // home give the path under root.
  EXPECT_EQ(RecordFolderFor("/home/user1"), "/home/user1/Documents/Harkdeck/");
  EXPECT_EQ(RecordFolderFor("/"), "/Documents/Harkdeck/");
  // FolderLevels lists each folder from just below root down to the last one, without trailing
  // separators, shortest first.
  EXPECT_EQ(FolderLevels("/home/user1/Documents/Harkdeck/"),
            (std::vector<std::string>{"/home", "/home/user1", "/home/user1/Documents",
                                      "/home/user1/Documents/Harkdeck"}));
  EXPECT_EQ(RecordFolderFor(""), "/Documents/Harkdeck/");
}

TEST_F(StartupTest, FolderLevelsThatAreFilesAreLeftAlone) {
  // A plain file takes the place of the Documents level; Start must not replace it, and
  // m_recordFolder is still the usual path.
  std::ofstream(home / "Documents") << "not a folder";
  Start();
  EXPECT_TRUE(std::filesystem::is_regular_file(home / "Documents"));
  EXPECT_EQ(dlg->m_recordFolder, RecordFolder());
}

}  // namespace
}  // namespace harkdeck::test
