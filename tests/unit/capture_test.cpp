/*
 * Checks a normal recording from start to finish. Starting writes a provisional header and queues
 * the card's buffers. Each tick writes the completed blocks in ring order and adds one time record
 * per block. Passing the end time, or destroying the dialog, closes both files with a final
 * header. The fixture's simulated card and clock drive most tests. The last test instead runs the
 * card on its own thread in real time and checks that the two files still agree.
 */
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "files/wave_header.h"
#include "panel/panel_ids.h"
#include "recording/block_ring.h"
#include "tests/unit/capture_fixture.h"
#include "tests/unit/temp_folder.h"

namespace harkdeck::test {
namespace {

class CaptureTest : public CCaptureFixture {};

TEST_F(CaptureTest, StartWritesTheProvisionalHeaderAndOpensTheChosenCard) {
  // Adding a second input and choosing index 1 shows that the start opens the chosen card, not the
  // first one.
  sound.inputs.push_back({"Second input", true});
  dlg->m_soundCard = 1;
  StartRecordingNow();

  ASSERT_EQ(dlg->m_recording, 1);
  EXPECT_EQ(dlg->m_waveName, kWaveName);
  EXPECT_EQ(window.title, "Harkdeck -> " + RecordFolder() + kWaveName);
  EXPECT_EQ(sound.lastInputDevice, 1);
  EXPECT_EQ(sound.lastFormat.samplesPerSec, 11025u);
  EXPECT_EQ(sound.lastFormat.bitsPerSample, 8);
  // Four buffers are queued at the start; the ring tests below wrap after slot 3.
  EXPECT_EQ(sound.QueuedInput(), 4);

  const auto wave = ReadBytes(WavePath());
  ASSERT_EQ(wave.size(), 46u);
  // The provisional sizes keep the same relation as final ones: 55125 + 38 = 55163.
  EXPECT_EQ(U32At(wave, 4), 55163u);
  EXPECT_EQ(U32At(wave, 42), 55125u);
  EXPECT_TRUE(ReadBytes(TimePath()).empty());
}

TEST_F(CaptureTest, NameComesFromTheBeginTimeNotFromTheLateTickThatStarts) {
  dlg->m_beginTime = kT;
  dlg->m_endTime = kT + 3600;
  dlg->m_armed = 1;
  // The starting tick comes seven seconds late, but the file name is still taken from the begin
  // time kT.
  TickAt(kT + 7);
  ASSERT_EQ(dlg->m_recording, 1);
  EXPECT_EQ(dlg->m_waveName, kWaveName);
  EXPECT_TRUE(std::filesystem::exists(TimePath()));
}

TEST_F(CaptureTest, BlocksOfOneTickAreWrittenInRingOrderWithThatTicksTime) {
  StartRecordingNow();
  DeliverAndTick({1, 2, 3}, kT + 2);
  EXPECT_EQ(g_blockRing.Index(), 3);
  // The first tick left the index at 3, so these three blocks fill slots 3, 0 and 1.
  DeliverAndTick({4, 5, 6}, kT + 3);  // slots 3, 0 and 1: across the wrap
  // A tick with nothing completed adds neither audio nor time records.
  DeliverAndTick({}, kT + 4);
  DeliverAndTick({7}, kT + 5);

  EXPECT_EQ(BlockValues(), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(TimeRecords(),
            (std::vector<Time64>{kT + 2, kT + 2, kT + 2, kT + 3, kT + 3, kT + 3, kT + 5}));
  EXPECT_EQ(sound.QueuedInput(), 4) << "every serviced buffer goes back to the card";
  EXPECT_EQ(dlg->m_bytesWritten, 7 * kBlockBytes);
}

TEST_F(CaptureTest, AwaitedSlotNotDoneHoldsBackALaterDoneSlot) {
  StartRecordingNow();
  // Slot 1 is marked done by hand while slot 0, the awaited one, is not, so the tick must service
  // nothing.
  g_blockRing.Header(1)->bytesRecorded.store(kBlockBytes);
  g_blockRing.Header(1)->flags.fetch_or(kHeaderDone);
  TickAt(kT + 2);
  EXPECT_EQ(g_blockRing.Index(), 0);
  EXPECT_EQ(dlg->m_bytesWritten, 0);
  EXPECT_TRUE(TimeRecords().empty());
}

TEST_F(CaptureTest, EndTimePassedFinishesTheFiles) {
  dlg->m_voxOn = 0;
  StartRecordingNow();
  dlg->m_endTime = kT + 3;
  DeliverAndTick({10, 20}, kT + 2);
  DeliverAndTick({30}, kT + 3);
  // The recording ends only when now is later than the end time: kT + 3 keeps it running, kT + 4
  // ends it.
  ASSERT_EQ(dlg->m_recording, 1) << "an end time equal to now has not passed";
  DeliverAndTick({40}, kT + 4);

  EXPECT_EQ(dlg->m_recording, 0);
  EXPECT_EQ(dlg->m_armed, 0);
  EXPECT_EQ(window.title, "Harkdeck - recording ended");
  EXPECT_EQ(window.Image(kCtlRec), kBmpRec);
  EXPECT_EQ(window.meter, 0);
  EXPECT_EQ(sound.openStreams, 0);
  EXPECT_FALSE(g_blockRing.HasHeaders());
  EXPECT_FALSE(g_blockRing.HasBuffers());

  const auto wave = ReadBytes(WavePath());
  ASSERT_EQ(wave.size(), kHeaderBytes + 4 * kBlockBytes) << "no pad byte after an even count";
  EXPECT_EQ(U32At(wave, 4), 4 * kBlockBytes + 38);
  EXPECT_EQ(U32At(wave, 42), 4 * kBlockBytes);
  // Block 40 came in on the tick that ended the recording and is still written, with that tick's
  // time kT + 4.
  EXPECT_EQ(TimeRecords(), (std::vector<Time64>{kT + 2, kT + 2, kT + 3, kT + 4}));
  // Both files are closed (opening them without sharing succeeds again), and
  // the player takes the wave file as one of ours.
  CByteFile reopened;
  ASSERT_TRUE(reopened.Open(WavePath(), CByteFile::CMode::kRead));
  EXPECT_TRUE(CheckWaveHeader(reopened));
  EXPECT_TRUE(reopened.Open(TimePath(), CByteFile::CMode::kRead));
}

TEST_F(CaptureTest, BlocksDoneButNotServicedAtStopAreDropped) {
  StartRecordingNow();
  DeliverAndTick({10, 20}, kT + 2);
  blockValues = {30, 40};
  sound.CompleteInput(2);
  // Blocks 30 and 40 are done but no tick has serviced them, so destroying the dialog finishes the
  // files without them.
  dlg->OnDestroy();

  EXPECT_EQ(BlockValues(), (std::vector<std::uint8_t>{10, 20}));
  EXPECT_EQ(TimeRecords().size(), 2u);
  EXPECT_EQ(U32At(ReadBytes(WavePath()), 42), 2 * kBlockBytes);
  EXPECT_EQ(sound.openStreams, 0);
}

TEST_F(CaptureTest, RecordingWithNoBlockLeavesAnEmptyPair) {
  // A late tick: begin and end both passed, so it starts and ends at once.
  dlg->m_beginTime = kT;
  dlg->m_endTime = kT + 1;
  dlg->m_armed = 1;
  // The start and the end fall on the same tick, so the files get only a final header with 0 audio
  // bytes (0 + 38 in the RIFF field).
  TickAt(kT + 5);
  EXPECT_EQ(dlg->m_recording, 0);
  const auto wave = ReadBytes(WavePath());
  ASSERT_EQ(wave.size(), 46u);
  EXPECT_EQ(U32At(wave, 4), 38u);
  EXPECT_EQ(U32At(wave, 42), 0u);
  EXPECT_TRUE(ReadBytes(TimePath()).empty());
}

TEST_F(CaptureTest, FilesOnDiskStayInStepWhileRecording) {
  // What a killed recording leaves behind: one time record per whole block.
  StartRecordingNow();
  for (Time64 now = kT + 2; now < kT + 8; ++now) {
    DeliverAndTick({100, 150, 200}, now);
    const auto waveSize = ReadBytes(WavePath()).size();
    // Checked after every tick: the audio is always whole blocks, with exactly one time record for
    // each.
    EXPECT_EQ((waveSize - kHeaderBytes) % kBlockBytes, 0u);
    EXPECT_EQ((waveSize - kHeaderBytes) / kBlockBytes, TimeRecords().size());
  }
}

TEST_F(CaptureTest, EmptyCompletedBlockGetsNoTimeRecord) {
  StartRecordingNow();
  DeliverAndTick({10}, kT + 2);
  window.meter = 42;
  // A card that hands a buffer back with nothing in it.
  g_blockRing.Header(1)->bytesRecorded.store(0);
  g_blockRing.Header(1)->flags.fetch_or(kHeaderDone);
  TickAt(kT + 3);
  EXPECT_EQ(g_blockRing.Index(), 2);
  EXPECT_EQ(window.meter, 42);
  EXPECT_EQ(BlockValues(), (std::vector<std::uint8_t>{10}));
  EXPECT_EQ(TimeRecords(), (std::vector<Time64>{kT + 2}));
}

// The card's own thread completes blocks while ticks run at their real pace.
TEST(CaptureRealTimeTest, DeviceThreadAndTicksKeepTheFilesInStep) {
  const CTempFolder home;
  CFakeClock clock(kT);
  CFakeWindow window;
  CFakeSettings settings;
  CFakeShell shell;
  CSimSoundDevices sound(CSimSoundDevices::CPacing::kRealTime);
  sound.signal = [](std::uint8_t* block, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) block[i] = i % 2 == 0 ? 100 : 156;
  };
  CHarkdeckDlg dlg(
      CPlatformServices{clock, window, sound, settings, shell, {}, home.Path(""), "help.html"});
  dlg.OnInitDialog();
  dlg.m_beginTime = kT;
  dlg.m_endTime = kT + 2;
  dlg.m_armed = 1;
  // Five ticks to the second on the fake clock: the recording runs from
  // kT + 1 until the tick at kT + 3, about two seconds of real time.
  for (int tick = 0; tick == 0 || dlg.m_recording == 1; ++tick) {
    ASSERT_LT(tick, 20);
    // Five ticks of 190 ms share each fake second, so about 0.95 s of real time passes per second
    // of the fake clock.
    clock.Set(kT + 1 + tick / 5);
    dlg.OnTimer(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(190));
  }

  const std::string wave = home.ReadBytes("Documents/Harkdeck/1114221320.wav");
  const std::string times = home.ReadBytes("Documents/Harkdeck/1114221320.tim");
  ASSERT_GE(wave.size(), 46u);
  const std::size_t blocks = (wave.size() - 46) / kBlockBytes;
  EXPECT_EQ(wave.size(), 46 + blocks * kBlockBytes);
  EXPECT_EQ(times.size(), 8 * blocks);
  // About two seconds of real capture allow some spread, so only a range of block counts is
  // required.
  EXPECT_GE(blocks, 6u);
  EXPECT_LE(blocks, 11u);
  for (std::size_t i = 46; i < wave.size(); ++i) {
    // Every block starts at its own even offset, so the 100, 156 pattern restarts with each block;
    // a torn or shifted block would break it.
    ASSERT_EQ(static_cast<std::uint8_t>(wave[i]), (i - 46) % kBlockBytes % 2 == 0 ? 100 : 156)
        << "byte " << i;
  }
}

}  // namespace
}  // namespace harkdeck::test
