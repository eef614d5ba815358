#include <string>
#include <vector>

#include "app/record_folder.h"
#include "panel/panel_ids.h"
#include "tests/fakes/recorder_fixture.h"

namespace harkdeck::test {
namespace {

class ListeningRoomTest : public CRecorderFixture {
 protected:
  void OpenRoom() { dlg->OnSysCommand(kListeningRoomCommand); }
};

TEST_F(ListeningRoomTest, FirstOpeningStartsTheRoomOnTheRecordingsFolderLaterOnesReuseIt) {
  Start();
  OpenRoom();
  OpenRoom();
  EXPECT_EQ(room.startedFolders, std::vector<std::string>{RecordFolder()});
  EXPECT_EQ(shell.opened, (std::vector<std::string>{room.url, room.url}));
  EXPECT_TRUE(window.boxes.empty());
}

TEST_F(ListeningRoomTest, TheLowBitsOfTheCommandAreIgnoredAsForAbout) {
  Start();
  dlg->OnSysCommand(kListeningRoomCommand | 0x3);
  EXPECT_EQ(room.startedFolders.size(), 1u);
  EXPECT_TRUE(window.dialogs.empty()) << "not the About box";
}

TEST_F(ListeningRoomTest, AProfileServesItsOwnFolder) {
  profile = "scanner2";
  Start();
  OpenRoom();
  EXPECT_EQ(room.startedFolders,
            std::vector<std::string>{RecordFolderFor(home.string(), "scanner2")});
}

TEST_F(ListeningRoomTest, ARoomThatHasEndedIsStartedAgain) {
  Start();
  OpenRoom();
  room.running.reset();
  room.url = "http://127.0.0.1:40999/";
  OpenRoom();
  EXPECT_EQ(room.startedFolders.size(), 2u);
  EXPECT_EQ(shell.opened.back(), "http://127.0.0.1:40999/");
}

TEST_F(ListeningRoomTest, AFailedStartSaysWhyOpensNothingAndIsTriedAgainNextTime) {
  Start();
  room.startFailure = "harkdeck-tool was not found next to harkdeck or on PATH. Install it.";
  OpenRoom();
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].text,
            "The listening room could not be started: harkdeck-tool was not found next to "
            "harkdeck or on PATH. Install it.");
  EXPECT_EQ(window.boxes[0].kind, CBoxKind::kError);
  EXPECT_TRUE(shell.opened.empty());
  room.startFailure.clear();
  OpenRoom();
  EXPECT_EQ(room.startedFolders.size(), 2u);
  EXPECT_EQ(shell.opened, std::vector<std::string>{room.url});
  EXPECT_EQ(window.boxes.size(), 1u);
}

}  // namespace
}  // namespace harkdeck::test
