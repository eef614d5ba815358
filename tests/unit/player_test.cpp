/*
 * Tests playback through the dialog. OnPlay asks for a wave file, opens it with its .tim
 * companion, opens the simulated output and primes four blocks. Each tick then refills finished
 * blocks in ring order and reads one time record per block into m_recordedTime. Cases cover where
 * playback stops near the end of a file, a header whose size was never updated, four-byte time
 * records, and hint dialogs for foreign or time-less files. Other cases cover failures to open the
 * file, to open the output and to queue a block, and a card that stops taking blocks. Each of
 * these must release the stream, the buffers and the files.
 */
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "panel/panel_ids.h"
#include "recording/block_ring.h"
#include "tests/unit/playback_fixture.h"

namespace harkdeck::test {
namespace {

class PlayerTest : public CPlaybackFixture {};

// Which blocks the card was given to play, by their sample value.
std::vector<int> PlayedBlocks(const std::vector<std::uint8_t>& played) {
  std::vector<int> blocks;
  for (std::size_t at = 0; at + kBlockBytes <= played.size(); at += kBlockBytes) {
    // Block k is filled with k % 250 + 1, so the first byte less one recovers k; a trailing
    // partial block is not counted.
    blocks.push_back(played[at] - 1);
  }
  return blocks;
}

TEST_F(PlayerTest, PlayingPrimesFourBlocksAndShowsTheFile) {
  const std::string path = Record("0703140509", 10, CountingTimes(10));
  Play(path);

  ASSERT_EQ(dlg->m_playing, 1);
  EXPECT_EQ(dlg->m_displayMode, 4);
  EXPECT_EQ(window.title, "Harkdeck - playback " + path);
  ASSERT_EQ(window.fileRequests.size(), 1u);
  const CFileDialogRequest& request = window.fileRequests[0];
  EXPECT_EQ(request.defaultExtension, "wav");
  EXPECT_EQ(request.fileName, "*.wav");
  EXPECT_EQ(request.filterName, "Wave files (*.wav)");
  EXPECT_EQ(request.filterPattern, "*.wav");
  EXPECT_EQ(request.initialFolder, dlg->m_recordFolder);
  EXPECT_EQ(sound.QueuedOutput(), 4);
  EXPECT_EQ(sound.lastOutputDevice, -1);
  // Priming read records 0 to 3, so the time shown belongs to the last primed block.
  EXPECT_EQ(dlg->m_recordedTime, kT + 3) << "the record of the fourth queued block";
  // Both files have moved past the four primed blocks in step.
  EXPECT_EQ(WaveBlockPosition(), 4);
  EXPECT_EQ(TimeRecordPosition(), 4);
  // The back and forward arrows show while playing and go blank when playback ends.
  EXPECT_EQ(window.Image(kCtlBack), kBmpBack);
  EXPECT_EQ(window.Image(kCtlForward), kBmpForward);
  EXPECT_TRUE(window.dialogs.empty());
}

struct CEndCase {
  const char* name;
  int blocks;
  int extraBytes;
  int lastBlockRead;
};

void PrintTo(const CEndCase& c, std::ostream* out) { *out << c.name; }

class PlayerEndTest : public PlayerTest, public ::testing::WithParamInterface<CEndCase> {};

// The refill needs more than one block left: with exactly one block left the
// tick stops, so the last whole block is never read.
TEST_P(PlayerEndTest, StopsWhenOneBlockOrLessIsLeft) {
  const CEndCase& c = GetParam();
  WriteWave(Path("end.wav"), BlockAudio(c.blocks, c.extraBytes));
  WriteTimes(Path("end.tim"), CountingTimes(c.blocks), 8);
  Play(Path("end.wav"));

  int ticks = 0;
  // The cap of 100 ticks keeps a playback that never stops from looping forever.
  while (dlg->m_playing == 1 && ticks < 100) {
    PlayOneBlock();
    ++ticks;
  }
  ASSERT_EQ(dlg->m_playing, 0);
  EXPECT_EQ(dlg->m_recordedTime, kT + c.lastBlockRead);
  // Worked for SevenBlocks: priming reads blocks 0 to 3, ticks 1 and 2 read blocks 4 and 5, and
  // tick 3 finds only block 6 left and stops. That gives 3 ticks, a time of kT + 5, and blocks 0
  // to 2 played. The extra byte in the next case allows one more read, so block 6 is read and a
  // fourth tick stops.
  EXPECT_EQ(ticks, c.lastBlockRead - 2) << "each tick refilled one block until the last";
  EXPECT_EQ(PlayedBlocks(sound.played).back(), c.lastBlockRead - 3)
      << "the blocks still queued are cut off";
  // Ending releases the stream, the ring's buffers and both files.
  EXPECT_EQ(sound.openStreams, 0);
  EXPECT_EQ(window.title, "Harkdeck - playback ended");
  EXPECT_EQ(dlg->m_displayMode, 0);
  EXPECT_EQ(window.Image(kCtlPlay), kBmpPlay);
  EXPECT_EQ(window.Image(kCtlBack), kBmpArrowBlank);
  EXPECT_EQ(window.Image(kCtlForward), kBmpArrowBlank);
  EXPECT_FALSE(g_blockRing.HasBuffers());
  EXPECT_TRUE(IsReleased(Path("end.wav")));
  EXPECT_TRUE(IsReleased(Path("end.tim")));
}

INSTANTIATE_TEST_SUITE_P(Lengths, PlayerEndTest,
                         ::testing::Values(CEndCase{"SevenBlocks", 7, 0, 5},
                                           CEndCase{"SevenBlocksAndAByte", 7, 1, 6},
                                           CEndCase{"FiveBlocks", 5, 0, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, SeveralFinishedSlotsAreRefilledInRingOrderInOneTick) {
  Play(Record("ring", 20, CountingTimes(20)));
  // Three slots finish before one tick, and that tick refills all three: records 4, 5 and 6 are
  // read, the ring index moves to 3, and four blocks are queued again.
  sound.CompleteOutput(3);
  Tick();

  EXPECT_EQ(g_blockRing.Index(), 3);
  EXPECT_EQ(dlg->m_recordedTime, kT + 6) << "one record per refilled block";
  EXPECT_EQ(TimeRecordPosition(), 7);
  EXPECT_EQ(sound.QueuedOutput(), 4);

  // Only four blocks are queued, so at most four finish; the tick refills slots 3, 0, 1 and 2 with
  // blocks 7 to 10 and stops at slot 3 again.
  sound.CompleteOutput(6);
  Tick();
  EXPECT_EQ(g_blockRing.Index(), 3) << "the slot refilled last is still queued";
  EXPECT_EQ(dlg->m_recordedTime, kT + 10);
  sound.CompleteOutput(4);
  // Blocks 0 to 10 reach the card in order, so refills follow ring order.
  EXPECT_EQ(PlayedBlocks(sound.played), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(PlayerTest, ProvisionalSizesPlayToThePhysicalEnd) {
  // A recording that never ended: its header still says 25 blocks.
  std::vector<std::uint8_t> bytes = WaveHeader(55125);
  const std::vector<std::uint8_t> audio = BlockAudio(40);
  bytes.insert(bytes.end(), audio.begin(), audio.end());
  WriteBytes(Path("crash.wav"), bytes);
  WriteTimes(Path("crash.tim"), CountingTimes(40), 8);
  Play(Path("crash.wav"));

  while (dlg->m_playing == 1) PlayOneBlock();
  // As in the end cases, 40 blocks give a last read of block 38 and a last played block of 35.
  EXPECT_EQ(dlg->m_recordedTime, kT + 38);
  EXPECT_EQ(PlayedBlocks(sound.played).back(), 35);
}

TEST_F(PlayerTest, FourByteTimeFileGivesWidenedTimes) {
  // Pre-1970 stamps stay negative when widened.
  std::vector<Time64> times;
  times.reserve(12);
  // Five negative stamps are followed by large ones, all written four bytes wide.
  for (int k = 0; k < 12; ++k) times.push_back(k < 5 ? -100 + k : 1'600'000'000 + k);
  WriteWave(Path("old.wav"), BlockAudio(12));
  WriteTimes(Path("old.tim"), times, 4);
  Play(Path("old.wav"));

  ASSERT_EQ(dlg->m_playing, 1);
  EXPECT_EQ(dlg->m_shortTimes, 1);
  EXPECT_EQ(dlg->m_timeRecordSize, 4);
  // Priming read records 0 to 3, giving -100 + 3 = -97; the next ticks read -96 and then
  // 1'600'000'000 + 5.
  EXPECT_EQ(dlg->m_recordedTime, -97);
  PlayOneBlock();
  EXPECT_EQ(dlg->m_recordedTime, -96);
  PlayOneBlock();
  EXPECT_EQ(dlg->m_recordedTime, 1'600'000'005);
}

TEST_F(PlayerTest, RecordingShorterThanTheRingPlaysWhatItHasThenSilence) {
  // One whole block plus 1000 bytes, with two time records.
  WriteWave(Path("short.wav"), BlockAudio(1, 1000));
  WriteTimes(Path("short.tim"), CountingTimes(2), 8);
  Play(Path("short.wav"));
  ASSERT_EQ(dlg->m_playing, 1);

  sound.CompleteOutput(4);
  ASSERT_EQ(sound.played.size(), 4u * kBlockBytes);
  // The card plays block 0, then the 1000-byte remainder, then silence at 128 up to four whole
  // blocks.
  const auto audioEnd = sound.played.begin() + kBlockBytes + 1000;
  EXPECT_TRUE(std::all_of(sound.played.begin(), sound.played.begin() + kBlockBytes,
                          [](std::uint8_t v) { return v == BlockValue(0); }));
  EXPECT_TRUE(std::all_of(sound.played.begin() + kBlockBytes, audioEnd,
                          [](std::uint8_t v) { return v == BlockValue(1); }));
  EXPECT_TRUE(std::all_of(audioEnd, sound.played.end(), [](std::uint8_t v) { return v == 128; }));
  // The next tick finds less than a block left and stops.
  Tick();
  EXPECT_EQ(dlg->m_playing, 0);
}

struct CHintCase {
  const char* name;
  std::uint32_t formatLength;
  bool withTimeFile;
  std::vector<int> dialogs;
  bool plays;
};

void PrintTo(const CHintCase& c, std::ostream* out) { *out << c.name; }

class PlayerHintTest : public PlayerTest, public ::testing::WithParamInterface<CHintCase> {};

TEST_P(PlayerHintTest, HintsComeInOrderAndForeignFilesAreRefused) {
  const CHintCase& c = GetParam();
  WriteWave(Path("0101000000.wav"), BlockAudio(10), c.formatLength);
  if (c.withTimeFile) WriteTimes(Path("0101000000.tim"), CountingTimes(10), 8);
  // The clock moves 77 s past kT, so a playback without times shows when play began.
  clock.Set(kT + 77);
  Play(Path("0101000000.wav"));

  // A file with formatLength 16 is refused after dialog 176, with dialog 177 before it when the
  // time file is missing; an own file without times shows only 177 and plays.
  EXPECT_EQ(window.dialogs, c.dialogs);
  EXPECT_EQ(dlg->m_playing, c.plays ? 1 : 0);
  // The title names the file even when playback is refused.
  EXPECT_EQ(window.title, "Harkdeck - playback " + Path("0101000000.wav"));
  if (!c.withTimeFile) {
    EXPECT_EQ(dlg->m_recordedTime, kT + 77) << "the clock when play began";
  }
  // A refused file leaves no stream open, the play image reset and both files released.
  if (!c.plays) {
    EXPECT_EQ(window.Image(kCtlPlay), kBmpPlay);
    EXPECT_EQ(sound.openStreams, 0);
    EXPECT_TRUE(IsReleased(Path("0101000000.wav")));
    if (c.withTimeFile) {
      EXPECT_TRUE(IsReleased(Path("0101000000.tim")));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlayerHintTest,
    ::testing::Values(CHintCase{"ForeignWithoutTimes", 16, false, {177, 176}, false},
                      CHintCase{"ForeignWithTimes", 16, true, {176}, false},
                      CHintCase{"OwnWithoutTimes", 18, false, {177}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, WithoutTimeFileTheRecordedTimeStaysPut) {
  WriteWave(Path("bare.wav"), BlockAudio(10));
  Play(Path("bare.wav"));
  ASSERT_EQ(dlg->m_playing, 1);
  // Moving the clock leaves the time unchanged without a time file; the wave file alone advances,
  // to block 6 after two refills.
  clock.Set(kT + 30);
  PlayOneBlock();
  PlayOneBlock();
  EXPECT_EQ(dlg->m_recordedTime, kT);
  EXPECT_EQ(WaveBlockPosition(), 6);
}

TEST_F(PlayerTest, CancelledFileDialogChangesNothing) {
  window.title = "before";
  // With no file answer queued, the dialog comes back cancelled.
  dlg->OnPlay();
  EXPECT_EQ(window.fileRequests.size(), 1u);
  EXPECT_EQ(dlg->m_playing, 0);
  EXPECT_EQ(window.title, "before");
  EXPECT_FALSE(dlg->m_waveFile.IsOpen());
  EXPECT_EQ(sound.openStreams, 0);
  EXPECT_TRUE(window.boxes.empty());
}

TEST_F(PlayerTest, UnopenableWaveFileIsReported) {
  const std::string path = Record("held", 10, CountingTimes(10));
  // Readers share a file; one being written is not played.
  CByteFile holder;
  ASSERT_TRUE(holder.Open(path, CByteFile::CMode::kUpdate));
  Play(path);

  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].text, "Unable to open the wave file for playback");
  EXPECT_EQ(dlg->m_playing, 0);
  // The time file is released even though the wave file could not be opened.
  EXPECT_TRUE(IsReleased(Path("held.tim")));
}

TEST_F(PlayerTest, FailedOutputOpenReleasesFilesAndBuffers) {
  const std::string path = Record("busy", 10, CountingTimes(10));
  // The output open fails with kMmAllocated; nothing stays held, so a second Play succeeds once
  // the failures are cleared.
  sound.Fail(CSimOperation::kOpenOutput, kMmAllocated);
  Play(path);

  EXPECT_EQ(dlg->m_playing, 0);
  EXPECT_EQ(sound.openStreams, 0);
  EXPECT_FALSE(g_blockRing.HasBuffers());
  EXPECT_TRUE(IsReleased(path));
  EXPECT_TRUE(IsReleased(Path("busy.tim")));

  sound.ClearFailures();
  Play(path);
  EXPECT_EQ(dlg->m_playing, 1) << "a later attempt starts cleanly";
}

TEST_F(PlayerTest, FailedPrimingStillPlays) {
  const std::string path = Record("prime", 10, CountingTimes(10));
  // A queue failure while priming is not fatal: playback starts, and the four primed blocks'
  // records are still read.
  sound.Fail(CSimOperation::kQueue, kMmNoMemory);
  Play(path);
  EXPECT_EQ(dlg->m_playing, 1);
  EXPECT_EQ(dlg->m_recordedTime, kT + 3);
}

// A block the card would not take back would stay done, and the tick would
// read the rest of the recording into it at once.
TEST_F(PlayerTest, OutputThatRefusesABlockBackEndsPlaybackWithAMessage) {
  const std::string path = Record("refused", 100, CountingTimes(100));
  Play(path);
  // The failure is set after priming, so the first refill's requeue is refused.
  sound.Fail(CSimOperation::kQueue, kMmInvalidHandle);
  PlayOneBlock();

  EXPECT_EQ(dlg->m_playing, 0);
  EXPECT_EQ(dlg->m_recordedTime, kT + 4) << "one block read after the four primed";
  ASSERT_EQ(window.boxes.size(), 1u);
  // The box joins a fixed prefix with the device's text for kMmInvalidHandle.
  EXPECT_EQ(window.boxes[0].text, "On adding buffer ..The specified wave handle is invalid");
  EXPECT_EQ(window.title, "Harkdeck - playback ended");
  EXPECT_EQ(sound.openStreams, 0);
  EXPECT_TRUE(IsReleased(path));
}

TEST_F(PlayerTest, OutputThatTakesEveryBlockAtOnceIsReadAtMostTheLimitPerTick) {
  // completeOnQueue makes each queued block finish at once, so every slot is always done.
  sound.completeOnQueue = true;
  Play(Record("greedy", 100, CountingTimes(100)));
  ASSERT_EQ(dlg->m_recordedTime, kT + 3);
  for (int tick = 1; tick <= 3; ++tick) {
    Tick();
    ASSERT_EQ(dlg->m_playing, 1);
    // Each tick reads at most kMaxBlocksPerService blocks, so the time moves by that many per
    // tick.
    EXPECT_EQ(dlg->m_recordedTime, kT + 3 + tick * CBlockRing::kMaxBlocksPerService);
  }
  EXPECT_TRUE(window.boxes.empty());
}

TEST_F(PlayerTest, OutputThatStopsTakingBlocksEndsPlaybackAfterAboutFiveSeconds) {
  const std::string path = Record("stalled", 100, CountingTimes(100));
  Play(path);
  // One block finishes and the card then takes nothing: 26 idle ticks leave playback running, and
  // the 27th ends it.
  PlayOneBlock();
  for (int tick = 1; tick < 27; ++tick) Tick();
  ASSERT_EQ(dlg->m_playing, 1);
  EXPECT_TRUE(window.boxes.empty());
  Tick();

  EXPECT_EQ(dlg->m_playing, 0);
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].text, "Playback ended: the sound device stopped taking sound");
  EXPECT_EQ(window.boxes[0].kind, CBoxKind::kError);
  EXPECT_EQ(window.title, "Harkdeck - playback ended");
  EXPECT_EQ(sound.openStreams, 0);
  EXPECT_TRUE(IsReleased(path));
}

// Inputs and outputs are numbered apart, and sink monitors count as inputs:
// the chosen input's number may name no output device at all.
TEST_F(PlayerTest, ChosenInputWithoutAnOutputOfItsNumberPlaysToTheDefaultOutput) {
  // A monitor input added as number 1 is chosen; no output has that number, so playback opens
  // kDefaultDevice.
  sound.inputs.push_back({"Monitor of the speakers", true});
  dlg->m_soundCard = 1;
  Play(Record("monitor", 10, CountingTimes(10)));

  EXPECT_EQ(dlg->m_playing, 1);
  EXPECT_TRUE(window.boxes.empty());
  EXPECT_EQ(sound.lastOutputDevice, kDefaultDevice);
  PlayOneBlock();
  EXPECT_EQ(PlayedBlocks(sound.played), std::vector<int>{0});
}

// Ticks go on while the file dialog is open; a script may arm the recorder.
TEST_F(PlayerTest, RecorderArmedWhileChoosingAFileDoesNotPlay) {
  const std::string path = Record("armed", 10, CountingTimes(10));
  // Arming happens inside the modal file dialog, so OnPlay must check the recorder's state after
  // the dialog returns.
  window.onModal = [this] { dlg->m_armed = 1; };
  Play(path);

  EXPECT_EQ(dlg->m_playing, 0);
  EXPECT_EQ(dlg->m_armed, 1);
  EXPECT_EQ(sound.openStreams, 0);
  EXPECT_FALSE(dlg->m_waveFile.IsOpen());
  EXPECT_TRUE(IsReleased(path));
}

// A recording that starts while the no-time hint is open owns m_waveFile; the
// player must leave it alone.
TEST_F(PlayerTest, RecordingStartedDuringTheHintKeepsItsFiles) {
  WriteWave(Path("hint.wav"), BlockAudio(10));
  const std::string recordingPath = Path("new.wav");
  int modals = 0;
  // The first modal is the file dialog and the second is the no-time hint; only in the hint does a
  // recording start, by opening m_waveFile itself.
  window.onModal = [&] {
    if (++modals != 2) return;
    dlg->m_recording = 1;
    ASSERT_TRUE(dlg->m_waveFile.Open(recordingPath, CByteFile::CMode::kCreateWrite));
  };
  Play(Path("hint.wav"));

  EXPECT_EQ(window.dialogs, std::vector<int>{177});
  EXPECT_EQ(dlg->m_playing, 0);
  EXPECT_EQ(sound.openStreams, 0);
  // The recording's file stays open and held, while the file chosen for playback is released.
  EXPECT_TRUE(dlg->m_waveFile.IsOpen());
  EXPECT_FALSE(IsReleased(recordingPath));
  EXPECT_TRUE(IsReleased(Path("hint.wav")));
}

TEST_F(PlayerTest, StopWhileIdleOnlySetsTheTitle) {
  // With nothing playing, stopping only sets the title and leaves the play image unset.
  dlg->StopPlayback();
  EXPECT_EQ(window.title, "Harkdeck - playback ended");
  EXPECT_EQ(window.Image(kCtlPlay), 0);
}

TEST_F(PlayerTest, StopCutsOffQueuedBlocksAndReleasesEverything) {
  const std::string path = Record("stop", 10, CountingTimes(10));
  Play(path);
  // One block finished before OnStop; the three still queued are dropped, and the headers, the
  // stream and both files are released.
  sound.CompleteOutput(1);
  dlg->OnStop();

  EXPECT_EQ(dlg->m_playing, 0);
  EXPECT_EQ(window.Text(kCtlStatus), "Playback stopped");
  EXPECT_EQ(PlayedBlocks(sound.played), std::vector<int>{0});
  EXPECT_EQ(sound.openStreams, 0);
  EXPECT_FALSE(g_blockRing.HasHeaders());
  EXPECT_TRUE(IsReleased(path));
  EXPECT_TRUE(IsReleased(Path("stop.tim")));
}

}  // namespace
}  // namespace harkdeck::test
