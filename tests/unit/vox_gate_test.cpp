/*
 * Drives the capture dialog through `CCaptureFixture` to check the Vox gate. It covers how the
 * slider maps to a threshold, what the meter shows, and the hang count. A loud block sets the hang
 * to 5 and each block that is not loud lowers it by one. With Vox on, a block is written only
 * while the hang is above zero. The tests also check the paused and resumed status texts and their
 * clearing, and the threshold used when no slider level was saved.
 */
#include <cstdint>
#include <filesystem>
#include <vector>

#include "panel/panel_ids.h"
#include "tests/unit/capture_fixture.h"

namespace harkdeck::test {
namespace {

constexpr char kPaused[] = "Recording paused by Vox level";
constexpr char kResumed[] = "Recording resumed";
constexpr std::uint8_t kQuiet = 130;  // rms 2, level 15.04
constexpr std::uint8_t kLoud = 200;   // rms 72, level 92.8

class VoxGateTest : public CCaptureFixture {};

TEST_F(VoxGateTest, SliderThresholds) {
  struct CCase {
    int slider;
    std::uint8_t value;
    bool opens;
  };
  // Every byte of a block holds one value and 128 is silence, so the RMS is the distance from 128.
  // At slider 50 the gate opens between RMS 10 and 11 on either side of 128: 138 and 118 stay
  // shut, while 139 and 117 open.
  const CCase cases[] = {
      {100, 128, false},                    // threshold 0: pure silence never opens
      {100, 129, false},                    // rms 1 is level 0, not above 0
      {100, 130, true},                     // rms 2 opens
      {0, 0, false},                        // threshold 100: the loudest block stays below
      {0, 255, false},   {50, 138, false},  // rms 10: level 49.97
      {50, 139, true},                      // rms 11: level 52.03
      {50, 118, false},  {50, 117, true},
  };
  for (const auto& c : cases) {
    window.slider = c.slider;
    // The hang is reset for each case, so 5 can only come from this block opening the gate.
    dlg->m_voxHang = 0;
    const std::vector<std::uint8_t> block(kBlockBytes, c.value);
    dlg->UpdateVoxGate(dlg->MeasureBlockLevel(block.data(), kBlockBytes), kT);
    EXPECT_EQ(dlg->m_voxHang, c.opens ? 5 : 0)
        << "slider " << c.slider << ", byte " << int{c.value};
  }
}

TEST_F(VoxGateTest, MeterShowsTheLastBlockOfATick) {
  StartRecordingNow();
  // Only the last block of a tick sets the meter. RMS 10 has level 49.97, shown as 49, and RMS 100
  // shows 99.
  DeliverAndTick({128 + 100, 128 + 10}, kT + 2);
  EXPECT_EQ(window.meter, 49);
  DeliverAndTick({128 + 10, 128 + 100}, kT + 3);
  EXPECT_EQ(window.meter, 99);
  // A silent block drops the meter to 0.
  DeliverAndTick({128}, kT + 4);
  EXPECT_EQ(window.meter, 0);
}

TEST_F(VoxGateTest, LoudBlockKeepsTheGateOpenForFourMore) {
  window.slider = 50;
  dlg->m_voxOn = 1;
  StartRecordingNow();

  struct CStep {
    std::uint8_t value;
    int hang;
    bool written;
    int dot;
  };
  // One loud block keeps the gate open for four quiet blocks, which are still written. On the
  // fifth quiet block the hang reaches 0, the block is dropped and the dot turns red, until the
  // next loud block reopens it.
  const CStep steps[] = {
      {kLoud, 5, true, kBmpVoxGreen},  {kQuiet, 4, true, kBmpVoxGreen},
      {kQuiet, 3, true, kBmpVoxGreen}, {kQuiet, 2, true, kBmpVoxGreen},
      {kQuiet, 1, true, kBmpVoxGreen}, {kQuiet, 0, false, kBmpVoxRed},
      {kQuiet, 0, false, kBmpVoxRed},  {kLoud, 5, true, kBmpVoxGreen},
  };
  std::vector<std::uint8_t> expectedBlocks;
  Time64 now = kT + 2;
  for (const auto& step : steps) {
    DeliverAndTick({step.value}, now);
    if (step.written) expectedBlocks.push_back(step.value);
    EXPECT_EQ(dlg->m_voxHang, step.hang);
    EXPECT_EQ(window.Image(kCtlVox), step.dot);
    EXPECT_EQ(BlockValues(), expectedBlocks);
    EXPECT_EQ(TimeRecords().size(), expectedBlocks.size());
    // The tick where the hang reaches 0 shows the paused text, lights the marker and stamps the
    // status time with that tick.
    if (step.hang == 0) {
      EXPECT_EQ(window.Text(kCtlStatus), kPaused);
      EXPECT_EQ(window.Image(kCtlMarker), kBmpMarkerLit);
      EXPECT_EQ(dlg->m_statusTime, now);
    }
    ++now;
  }
  EXPECT_EQ(window.Text(kCtlStatus), kResumed);
  EXPECT_EQ(dlg->m_statusTime, now - 1);

  // An end time of `now` makes the next tick stop the recording; the dot goes back to yellow and
  // the meter to 0.
  dlg->m_endTime = now;
  TickAt(now + 1);
  EXPECT_EQ(dlg->m_recording, 0);
  EXPECT_EQ(window.Image(kCtlVox), kBmpVoxYellow);
  EXPECT_EQ(window.meter, 0);
  const auto wave = ReadBytes(WavePath());
  // Both the header's size field at byte 42 and the file length count six blocks: the first loud
  // block, the four quiet blocks the hang kept, and the last loud block.
  EXPECT_EQ(U32At(wave, 42), 6 * kBlockBytes);
  EXPECT_EQ(wave.size(), kHeaderBytes + 6 * kBlockBytes);
}

TEST_F(VoxGateTest, PausedTextOutlivesTheSixSecondClearingWhileTheGateStaysShut) {
  window.slider = 50;
  dlg->m_voxOn = 1;
  StartRecordingNow();
  // Ten quiet ticks never open the gate, so nothing is written. The paused text stays past six
  // seconds because the gate stays shut.
  for (Time64 now = kT + 2; now < kT + 12; ++now) DeliverAndTick({kQuiet}, now);
  EXPECT_EQ(window.Text(kCtlStatus), kPaused);
  EXPECT_TRUE(BlockValues().empty());
  EXPECT_TRUE(TimeRecords().empty());

  DeliverAndTick({kLoud}, kT + 12);
  EXPECT_EQ(window.Text(kCtlStatus), kResumed);
  // Resumed was set at kT+12; it still shows at kT+17 and is cleared at kT+18.
  TickAt(kT + 17);
  EXPECT_EQ(window.Text(kCtlStatus), kResumed);
  TickAt(kT + 18);
  EXPECT_EQ(window.Text(kCtlStatus), "");
}

TEST_F(VoxGateTest, FirstBlockOfARecordingUsesTheHangLeftFromBefore) {
  struct CCase {
    int hangBefore;
    bool written;
  };
  // Starting a recording keeps the hang left from before. With 0, the first quiet block is
  // dropped; with 3, it is written.
  for (const auto& c : {CCase{0, false}, CCase{3, true}}) {
    window.slider = 50;
    dlg->m_voxOn = 1;
    dlg->m_voxHang = c.hangBefore;
    StartRecordingNow();
    DeliverAndTick({kQuiet}, kT + 2);
    EXPECT_EQ(BlockValues().size(), c.written ? 1u : 0u) << "hang " << c.hangBefore;
    // Setting the end time to kT+2 makes the tick at kT+3 stop the recording before the next case.
    dlg->m_endTime = kT + 2;
    TickAt(kT + 3);
    ASSERT_EQ(dlg->m_recording, 0);
    // The next case's recording takes the same name, not "-2".
    std::filesystem::remove(WavePath());
    std::filesystem::remove(TimePath());
  }
}

TEST_F(VoxGateTest, WithVoxOffEveryBlockIsWrittenYetTheHangFollowsTheLevel) {
  window.slider = 50;
  StartRecordingNow();
  // The paused text is set by hand to show that with Vox off a quiet block never shows a pause,
  // yet a loud one still sets resumed.
  dlg->SetStatus(kPaused);
  DeliverAndTick({kQuiet, kQuiet}, kT + 2);
  EXPECT_EQ(dlg->m_voxHang, 0);
  EXPECT_EQ(window.Text(kCtlStatus), kPaused) << "no pause is shown with Vox off";
  DeliverAndTick({kLoud, kQuiet}, kT + 3);
  // The loud block sets the hang to 5 and the quiet block after it lowers it to 4.
  EXPECT_EQ(dlg->m_voxHang, 4);
  EXPECT_EQ(window.Text(kCtlStatus), kResumed);
  EXPECT_EQ(BlockValues(), (std::vector<std::uint8_t>{kQuiet, kQuiet, kLoud, kQuiet}));
  // Every block is written, and both blocks of a tick carry that tick's time.
  EXPECT_EQ(TimeRecords(), (std::vector<Time64>{kT + 2, kT + 2, kT + 3, kT + 3}));
}

// A first start has no saved level: the gate must still let speech through
// (RMS 5 to 18) and leave a quiet scanner (RMS 0 to 3) out.
TEST_F(VoxGateTest, WithNoSavedLevelSpeechIsWrittenAndAQuietScannerIsNot) {
  ASSERT_FALSE(settings.values.count("levelslider"));
  dlg->m_voxOn = 1;
  StartRecordingNow();
  // These values lie 0 to 3 from silence, while the speech values below lie 5 to 18 from it.
  const std::vector<std::uint8_t> quietScanner{128, 129, 127, 131, 125};
  Time64 now = kT + 2;
  for (const std::uint8_t value : quietScanner) DeliverAndTick({value}, now++);
  EXPECT_TRUE(BlockValues().empty());
  EXPECT_EQ(window.Text(kCtlStatus), kPaused);

  const std::vector<std::uint8_t> speech{133, 123, 138, 146, 110};
  for (const std::uint8_t value : speech) DeliverAndTick({value}, now++);
  EXPECT_EQ(BlockValues(), speech);
  EXPECT_EQ(TimeRecords().size(), speech.size());
}

}  // namespace
}  // namespace harkdeck::test
