/*
 * Runs the dialog's timer tick at chosen clock readings and checks its rules. An armed recording
 * starts only once the clock passes the begin time, idle begin and end times are raised to the
 * present, and a status message is cleared six seconds after it was stamped. Each test starts from
 * a dialog made at kT. The last tests check that a status set inside a tick takes that tick's
 * reading, and that a message box opens only after the tick that caused it has finished.
 */
#include <filesystem>
#include <fstream>

#include "panel/panel_ids.h"
#include "panel/readout_digits.h"
#include "platform/sim/sim_sound_devices.h"
#include "tests/fakes/readout_text.h"
#include "tests/fakes/recorder_fixture.h"

namespace harkdeck::test {
namespace {

constexpr Time64 kT = 1'700'000'000;

class TickTest : public CRecorderFixture {
 protected:
  TickTest() {
    clock.Set(kT);
    Start();
  }
};

TEST_F(TickTest, ArmedRecordingWaitsWhileBeginEqualsNow) {
  dlg->m_beginTime = kT + 1;
  dlg->m_endTime = kT + 60;
  dlg->m_armed = 1;
  // At kT+1 the clock equals the begin time but is not yet past it; the start comes on the next
  // second, with display mode 3.
  TickAt(kT + 1);
  EXPECT_EQ(dlg->m_armed, 1);
  EXPECT_EQ(dlg->m_displayMode, 0);
  TickAt(kT + 2);
  EXPECT_EQ(dlg->m_armed, 0);
  EXPECT_EQ(dlg->m_displayMode, 3);
}

TEST_F(TickTest, IdleClampRaisesBeginToNowAndEndToBegin) {
  dlg->m_beginTime = kT - 100;
  dlg->m_endTime = kT - 200;
  // Begin kT-100 rises to kT+5, and end kT-200, now before the begin, rises to it as well.
  TickAt(kT + 5);
  EXPECT_EQ(dlg->m_beginTime, kT + 5);
  EXPECT_EQ(dlg->m_endTime, kT + 5);

  dlg->m_endTime = kT + 90;
  TickAt(kT + 6);
  EXPECT_EQ(dlg->m_beginTime, kT + 6);
  EXPECT_EQ(dlg->m_endTime, kT + 90) << "a later end time is left alone";
}

TEST_F(TickTest, TimesAreLeftAloneWhileArmed) {
  dlg->m_beginTime = kT + 100;
  dlg->m_endTime = kT + 50;
  dlg->m_armed = 1;
  // Even an end before the begin is kept while armed.
  TickAt(kT + 10);
  EXPECT_EQ(dlg->m_beginTime, kT + 100);
  EXPECT_EQ(dlg->m_endTime, kT + 50);
}

TEST_F(TickTest, WelcomeMessageShowsFromFirstTickAndClearsAtSixSeconds) {
  EXPECT_EQ(window.Image(kCtlMarker), kBmpMarkerLit);
  TickAt(kT);
  EXPECT_EQ(window.Text(kCtlStatus), "Welcome to Harkdeck.  Click on 'Help' for user information.");
  TickAt(kT + 5);
  EXPECT_FALSE(window.Text(kCtlStatus).empty());
  EXPECT_EQ(window.Image(kCtlMarker), kBmpMarkerLit);
  // Six seconds after the stamp at kT the message clears and the marker goes dark; at five seconds
  // it still stands.
  TickAt(kT + 6);
  EXPECT_EQ(window.Text(kCtlStatus), "");
  EXPECT_EQ(window.Image(kCtlMarker), kBmpMarkerDark);
}

TEST_F(TickTest, NewerMessageRestartsTheSixSeconds) {
  TickAt(kT + 4);
  // The message takes the last tick's time, kT+4, so it clears at kT+10 rather than kT+6.
  dlg->OnVox();
  EXPECT_EQ(dlg->m_statusTime, kT + 4);
  TickAt(kT + 9);
  EXPECT_EQ(window.Text(kCtlStatus), "Vox enabled");
  TickAt(kT + 10);
  EXPECT_EQ(window.Text(kCtlStatus), "");
}

TEST_F(TickTest, ClockSetBackLeavesTheMessageStanding) {
  // A reading an hour before the stamp gives a negative age, which does not clear the message.
  TickAt(kT - 3600);
  EXPECT_FALSE(window.Text(kCtlStatus).empty());
  TickAt(kT + 5);
  EXPECT_FALSE(window.Text(kCtlStatus).empty());
  TickAt(kT + 6);
  EXPECT_EQ(window.Text(kCtlStatus), "");
}

TEST_F(TickTest, StatusStampedInsideATickUsesThatTicksReading) {
  // The script's arm line sets the status inside the tick, while the clock
  // moves on with every reading.
  const std::filesystem::path script = home / "arm.txt";
  std::ofstream(script) << "arm:\n";
  Start("/script " + script.string());
  dlg->m_endTime = kT + 600;
  clock.Set(kT + 2);
  // Each reading moves the clock on by 7 seconds, so any reading after the tick's first would
  // differ from kT+2.
  clock.stepPerReading = 7;
  Tick();
  clock.stepPerReading = 0;
  ASSERT_EQ(dlg->m_armed, 1);
  EXPECT_EQ(window.Text(kCtlStatus),
            "Recording armed.  Recording will start after specified countdown.");
  EXPECT_EQ(dlg->m_statusTime, kT + 2);
}

TEST_F(TickTest, BoxOpenedInsideATickLetsNoOtherTickIn) {
  // The armed start fails inside the tick, before the tick draws the clock.
  sound.Fail(CSimOperation::kOpenInput, kMmAllocated);
  dlg->m_beginTime = kT + 1;
  dlg->m_endTime = kT + 60;
  dlg->m_armed = 1;
  int boxesOpened = 0;
  CRecorderState stateAtBox = CRecorderState::kArmed;
  std::string readoutAtBox;
  // The box waits for the user while the window timer keeps firing. It must
  // open only once the failing tick is over, so that a tick fired under it
  // runs whole, after that one, and not inside it.
  window.onModal = [&] {
    ++boxesOpened;
    stateAtBox = dlg->State();
    readoutAtBox = TopReadout(window);
    // A tick run while the box waits must complete on its own; it opens no second box, because the
    // start has already been given up.
    TickAt(kT + 50);
  };
  TickAt(kT + 3);
  ASSERT_EQ(boxesOpened, 1);
  EXPECT_EQ(window.boxes[0].text,
            "On opening the wave device..Another program is using the sound device");
  EXPECT_EQ(stateAtBox, CRecorderState::kIdle) << "the start is given up before the box";
  EXPECT_EQ(readoutAtBox, ReadoutText(DateTimeDigits(kT + 3))) << "the tick had ended";
  EXPECT_EQ(TopReadout(window), ReadoutText(DateTimeDigits(kT + 50))) << "a tick ran under it";
}

}  // namespace
}  // namespace harkdeck::test
