/*
 * Tests the system-menu command that starts a listening room on the recordings folder and opens
 * its page through the shell. The fixture's fake room records the folders it was started on, how
 * often it was polled, and any failure. Fake shell and window objects record the pages opened and
 * the message boxes raised. Each test sends the command through OnSysCommand and moves time with
 * Tick or TickAt. The tests check that only a tick that hears the room's address opens the page,
 * that a running room is reused, and that a failure is reported once and retried on the next
 * click.
 */
#include <string>
#include <utility>
#include <vector>

#include "app/record_folder.h"
#include "panel/panel_ids.h"
#include "tests/fakes/recorder_fixture.h"

namespace harkdeck::test {
namespace {

class ListeningRoomTest : public CRecorderFixture {
 protected:
  // Sends the room command through the dialog's system-command handler, as a menu choice would.
  void OpenRoom() { dlg->OnSysCommand(kListeningRoomCommand); }
};

TEST_F(ListeningRoomTest, FirstOpeningStartsTheRoomOnTheRecordingsFolderLaterOnesReuseIt) {
  Start();
  OpenRoom();
  EXPECT_EQ(room.startedFolders, std::vector<std::string>{RecordFolder()});
  EXPECT_TRUE(shell.opened.empty()) << "opened before the room told its address";
  // The first click only started the room; this tick is the first to hear its address.
  Tick();
  EXPECT_EQ(shell.opened, std::vector<std::string>{room.url});
  // A second click while the room runs starts nothing new and opens the page at once, without
  // waiting for a tick.
  OpenRoom();
  EXPECT_EQ(room.startedFolders.size(), 1u);
  EXPECT_EQ(shell.opened, (std::vector<std::string>{room.url, room.url}));
  // The second opening happened at once, so no pending open is left for this tick to repeat.
  Tick();
  EXPECT_EQ(shell.opened.size(), 2u) << "a tick opened the page again";
  EXPECT_TRUE(window.boxes.empty());
}

// The room may take seconds to answer; every tick goes on meanwhile, and
// clicks while it opens start no second room.
TEST_F(ListeningRoomTest, TicksGoOnWhileTheRoomStartsAndTheFirstToHearItOpensThePage) {
  // The fake room answers only on its fifth poll, so the first four ticks hear nothing.
  room.startingPolls = 4;
  Start();
  OpenRoom();
  // Polls made by the click itself are set aside, so the loop counts only the ticks' polls.
  const int pollsOfTheClick = room.polls;
  for (int tick = 1; tick <= 4; ++tick) {
    TickAt(clock.Now() + 1);
    // Clicks while the room starts add no polls and start no room: the poll difference must equal
    // the tick count alone.
    OpenRoom();
    EXPECT_EQ(room.polls - pollsOfTheClick, tick) << "one look at the room each tick";
    EXPECT_TRUE(shell.opened.empty()) << "tick " << tick;
  }
  EXPECT_EQ(room.startedFolders.size(), 1u);
  // The fifth tick is the first to hear the address, and it opens the page once despite the four
  // extra clicks.
  TickAt(clock.Now() + 1);
  EXPECT_EQ(shell.opened, std::vector<std::string>{room.url});
  EXPECT_TRUE(window.boxes.empty());
}

TEST_F(ListeningRoomTest, TheLowBitsOfTheCommandAreIgnoredAsForAbout) {
  Start();
  // 0x3 sets the two low bits, and the handler must still take this as the room command.
  dlg->OnSysCommand(kListeningRoomCommand | 0x3);
  EXPECT_EQ(room.startedFolders.size(), 1u);
  EXPECT_TRUE(window.dialogs.empty()) << "not the About box";
}

TEST_F(ListeningRoomTest, AProfileServesItsOwnFolder) {
  // With a profile set before Start, the room serves the folder RecordFolderFor derives from the
  // home folder and the profile name.
  profile = "scanner2";
  Start();
  OpenRoom();
  EXPECT_EQ(room.startedFolders,
            std::vector<std::string>{RecordFolderFor(home.string(), "scanner2")});
}

TEST_F(ListeningRoomTest, ARoomThatHasEndedIsStartedAgain) {
  Start();
  OpenRoom();
  Tick();
  // Ending the fake room and giving it a new address makes the next click start a second room and
  // open the new address.
  room.running.reset();
  room.url = "http://127.0.0.1:40999/";
  OpenRoom();
  Tick();
  EXPECT_EQ(room.startedFolders.size(), 2u);
  EXPECT_EQ(shell.opened.back(), "http://127.0.0.1:40999/");
}

struct CRoomFailureCase {
  const char* name;
  bool atSpawn;  // Start fails itself, else a later poll says why
};

class RoomFailureTest : public ListeningRoomTest,
                        public ::testing::WithParamInterface<CRoomFailureCase> {};

TEST_P(RoomFailureTest, AFailedStartSaysWhyOpensNothingAndIsTriedAgainNextTime) {
  const std::string why = "harkdeck-tool serve ended without opening it. Run it to see why.";
  (GetParam().atSpawn ? room.spawnFailure : room.openFailure) = why;
  Start();
  OpenRoom();
  Tick();
  ASSERT_EQ(window.boxes.size(), 1u);
  // The box puts a fixed sentence in front of the room's own reason.
  EXPECT_EQ(window.boxes[0].text, "The listening room could not be started: " + why);
  EXPECT_EQ(window.boxes[0].kind, CBoxKind::kError);
  EXPECT_TRUE(shell.opened.empty());
  // A further tick must not report the same failure again.
  Tick();
  EXPECT_EQ(window.boxes.size(), 1u) << "said twice";
  // With the failures cleared, the next click counts as a new start, so two folders are recorded.
  room.spawnFailure.clear();
  room.openFailure.clear();
  OpenRoom();
  Tick();
  EXPECT_EQ(room.startedFolders.size(), 2u);
  EXPECT_EQ(shell.opened, std::vector<std::string>{room.url});
  EXPECT_EQ(window.boxes.size(), 1u);
}

// The suite runs once per case, and each instance is named from the case's name field.
INSTANTIATE_TEST_SUITE_P(Table, RoomFailureTest,
                         ::testing::Values(CRoomFailureCase{"AtOnce", true},
                                           CRoomFailureCase{"OnALaterTick", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The box raised by a tick waits for the tick to end, so the ticks under it
// run: another click there opens the room while the box is up.
TEST_F(ListeningRoomTest, TicksRunUnderTheBoxOfAFailureHeardByATick) {
  // This failure comes from a poll, so a tick hears it and raises the box.
  room.openFailure = "harkdeck-tool serve did not open it within 5 seconds.";
  Start();
  OpenRoom();
  bool looked = false;
  // Runs while the box is modal; std::exchange lets only the first modal call act, so any box
  // raised inside it does not recurse.
  window.onModal = [&] {
    if (std::exchange(looked, true)) return;
    room.openFailure.clear();
    OpenRoom();
    // The click and the tick inside the box start a second room and open its page before the outer
    // box closes.
    TickAt(clock.Now() + 1);
  };
  Tick();
  EXPECT_TRUE(looked);
  EXPECT_EQ(room.startedFolders.size(), 2u);
  EXPECT_EQ(shell.opened, std::vector<std::string>{room.url});
}

}  // namespace
}  // namespace harkdeck::test
