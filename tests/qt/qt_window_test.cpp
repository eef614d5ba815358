/*
 * Runs the real Qt window inside its modal loop and checks start-up, exit and the context menu.
 */
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>

#include "panel/panel_ids.h"
#include "tests/qt/panel_test_support.h"

namespace harkdeck::test {
namespace {

TEST(QtWindowTest, RunsTicksShowsWelcomeAndExitSaves) {
  CQtPanel panel("window", 1'700'000'000);
  std::string statusSeen;
  EXPECT_EQ(panel.Run([&] {
    // Gives the window time for its first ticks to set the welcome status.
    QTest::qWait(600);
    statusSeen = static_cast<QLabel*>(panel.window.Control(kCtlStatus))->text().toStdString();
    // Exit ends the modal loop with kOk and saves settings, so the slider value reaches the fake
    // store.
    panel.Click(kCtlExit);
  }),
            CDialogResult::kOk);
  EXPECT_EQ(statusSeen, "Welcome to Harkdeck.  Click on 'Help' for user information.");
  EXPECT_TRUE(panel.settings.values.count("levelslider"));
  EXPECT_TRUE(std::filesystem::is_directory(panel.home / "Documents/Harkdeck"));
}

TEST(QtWindowTest, ContextMenuOpensTheListeningRoomBesideAbout) {
  CQtPanel panel("context-menu", 1'700'000'000);
  QStringList items;
  panel.Run([&] {
    QTimer::singleShot(50, [&] {
      // The menu runs its own loop once the event is sent, so this timer, armed first, finds it as
      // the active popup.
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      CQtPanel::Screenshot(menu, "context-menu");
      for (const QAction* action : menu->actions()) items << action->text();
      // Picks the second item, the listening room, and presses Return.
      menu->setActiveAction(menu->actions().value(1));
      QTest::keyClick(menu, Qt::Key_Return);
    });
    const QPoint at(40, 40);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, panel.window.mapToGlobal(at));
    QApplication::sendEvent(&panel.window, &click);
    // The page opens on the tick that hears the room's address.
    QTest::qWait(600);
  });
  EXPECT_EQ(items, (QStringList{"&About Harkdeck...", "Open the &listening room"}));
  // The room is started on the recordings folder, and its address is opened in the shell once a
  // tick polls it open.
  EXPECT_EQ(panel.room.startedFolders,
            std::vector<std::string>{(panel.home / "Documents/Harkdeck/").string()});
  EXPECT_EQ(panel.shell.opened, std::vector<std::string>{panel.room.url});
}

}  // namespace
}  // namespace harkdeck::test
