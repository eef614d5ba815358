/*
 * Checks how the recorder behaves when things go wrong: sound-device calls that fail, files that
 * cannot be created or written, size fields near their limit, and a device that stops delivering.
 * Each test drives the dialog through the fixture's simulated card and clock, injects the fault
 * through the sim device, a file-size limit or a swapped descriptor, and then checks three things.
 * These are the message boxes or status line, the dialog's flags, and the bytes left on disk.
 * Recovery is tested too: after the fault clears, a later start or retry is expected to record
 * again.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "files/byte_file.h"
#include "files/wave_header.h"
#include "panel/panel_ids.h"
#include "platform/sim/sim_sound_devices.h"
#include "recording/block_ring.h"
#include "tests/unit/capture_fixture.h"
#include "tests/unit/file_size_limit.h"
#include "tool/repair.h"

namespace harkdeck::test {
namespace {

// The descriptor this process writes path through is made read-only, as if
// the file turned unwritable under it.
void MakeUnwritable(const std::string& path) {
  // The link in /proc/self/fd is compared with the path itself, so the path must be written
  // exactly as the recorder opened it.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code code;
    if (std::filesystem::read_symlink(entry.path(), code) != path) continue;
    // Opening the same file read-only and placing that descriptor on the recorder's descriptor
    // number keeps the number valid. Writes through it then fail, while the recorder's own
    // bookkeeping is left alone.
    const int readOnly = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    // The descriptor number is the entry's file name; dup2 closes the recorder's descriptor and
    // puts the read-only one in its place.
    ASSERT_GE(::dup2(readOnly, std::stoi(entry.path().filename().string())), 0);
    ::close(readOnly);
    return;
  }
  // Reached only when no open descriptor points at the path, for example when the recorder has
  // already closed the file.
  FAIL() << "no descriptor for " << path;
}

class CaptureFaultsTest : public CCaptureFixture {
 protected:
  // Keeps the order in which boxes were raised, so tests that expect several boxes check their
  // sequence as well as their text.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : window.boxes) texts.push_back(box.text);
    return texts;
  }

  // After a start that failed: idle, nothing held, both files closed.
  void ExpectNothingHeld() {
    // Each open resource is listed on its own, so a start that fails half-way and forgets to
    // release one part shows up here.
    EXPECT_EQ(dlg->m_recording, 0);
    EXPECT_EQ(dlg->m_armed, 0);
    EXPECT_EQ(sound.openStreams, 0);
    EXPECT_FALSE(g_blockRing.IsOpen());
    EXPECT_FALSE(g_blockRing.HasHeaders());
    EXPECT_FALSE(g_blockRing.HasBuffers());
    EXPECT_FALSE(dlg->m_waveFile.IsOpen());
    EXPECT_FALSE(dlg->m_timeFile.IsOpen());
    EXPECT_FALSE(dlg->m_recordingWriter.IsOpen());
  }

  // A recording ended before its time: the header is final for what was
  // written, and the time file holds one record per block.
  void ExpectFinishedWith(std::uint32_t blocks) {
    EXPECT_EQ(dlg->m_recording, 0);
    EXPECT_EQ(sound.openStreams, 0);
    EXPECT_FALSE(dlg->m_waveFile.IsOpen());
    EXPECT_EQ(window.title, "Harkdeck - recording ended");
    const auto wave = ReadBytes(WavePath());
    // The file holds exactly the header plus whole blocks; a partly written block left on disk
    // would make this fail.
    ASSERT_EQ(wave.size(), kHeaderBytes + blocks * kBlockBytes);
    // The field at offset 4 is the audio size plus 38, which is the 46-byte header less the first
    // 8 bytes. With 2 blocks it holds 2 * kBlockBytes + 38.
    EXPECT_EQ(U32At(wave, 4), blocks * kBlockBytes + 38);
    EXPECT_EQ(U32At(wave, 42), blocks * kBlockBytes);
    EXPECT_EQ(TimeRecords().size(), blocks);
  }
};

TEST_F(CaptureFaultsTest, WaveErrorMessages) {
  struct CCase {
    MmResult code;
    const char* text;
  };
  // Codes 1 and 33 have no text of their own, so the box shows only the caller's prefix.
  const CCase cases[] = {
      {2, "On opening the wave device..The sound device does not exist"},
      {4, "On opening the wave device..Another program is using the sound device"},
      {5, "On opening the wave device..The specified wave handle is invalid"},
      {6, "On opening the wave device..No sound driver is present"},
      {7, "On opening the wave device..Unable to allocate or lock memory"},
      {32, "On opening the wave device..Your sound card does not support the audio format"},
      {34, "On opening the wave device..The buffer has not been prepared"},
      {1, "On opening the wave device.."},
      {33, "On opening the wave device.."},
  };
  for (const auto& c : cases) {
    window.boxes.clear();
    // The prefix is passed in by the caller, and the message for the code is appended directly
    // after it with no separator.
    dlg->ReportWaveError("On opening the wave device..", c.code);
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text, c.text) << "code " << c.code;
    EXPECT_EQ(window.boxes[0].kind, CBoxKind::kOk);
  }
}

TEST_F(CaptureFaultsTest, DeviceThatWillNotOpenLeavesTheProvisionalFiles) {
  // The open fails only after the provisional header has been written, so the 46-byte header stays
  // on disk. It keeps the same provisional data size that a successful start writes.
  sound.Fail(CSimOperation::kOpenInput, kWaveBadFormat);
  StartRecordingNow();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"On opening the wave device..Your sound card "
                                                 "does not support the audio format"});
  ExpectNothingHeld();
  const auto wave = ReadBytes(WavePath());
  ASSERT_EQ(wave.size(), 46u);
  EXPECT_EQ(U32At(wave, 42), 55125u);
  // The time file is created but holds no record, because no block was ever serviced.
  EXPECT_TRUE(ReadBytes(TimePath()).empty());
}

// Whatever the device answers at opening, the recorder ends up idle, says why,
// leaves a wave file the player accepts, and records once the device is back.
TEST_F(CaptureFaultsTest, EveryOpeningFailureLeavesAnIdleRecorderAndAPlayableFile) {
  struct CCase {
    MmResult code;
    const char* said;
  };
  const CCase cases[] = {
      {kMmError, ""},
      {kMmBadDeviceId, "The sound device does not exist"},
      {kMmAllocated, "Another program is using the sound device"},
      {kMmInvalidHandle, "The specified wave handle is invalid"},
      {kMmNoDriver, "No sound driver is present"},
      {kMmNoMemory, "Unable to allocate or lock memory"},
      {kWaveBadFormat, "Your sound card does not support the audio format"},
      {kWaveStillPlaying, ""},
      {kWaveUnprepared, "The buffer has not been prepared"},
      {99, ""},
  };
  // Failures set with Fail persist until ClearFailures, so every case fails at opening. Each
  // failed start leaves a new provisional pair under the same begin time.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    window.boxes.clear();
    sound.Fail(CSimOperation::kOpenInput, c.code);
    StartRecordingNow();
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{std::string("On opening the wave device..") + c.said});
    ExpectNothingHeld();
    EXPECT_EQ(dlg->m_playing, 0);
    EXPECT_EQ(window.Image(kCtlRec), kBmpRec) << "the panel shows no recording";
    CByteFile wave;
    ASSERT_TRUE(wave.Open(WavePath(), CByteFile::CMode::kRead));
    // Even after a failed start, the provisional header must pass the player's header check.
    EXPECT_TRUE(CheckWaveHeader(wave));
    EXPECT_EQ(wave.Length(), kHeaderBytes);
    EXPECT_TRUE(TimeRecords().empty());
  }
  // Ten failed starts each left a wave file named for begin time kT, so the next free name carries
  // -11.
  sound.ClearFailures();
  StartRecordingNow();
  DeliverAndTick({10}, kT + 2);
  EXPECT_EQ(dlg->m_recording, 1);
  // Every failed try left its provisional pair: this recording is the 11th.
  EXPECT_EQ(dlg->m_waveName, "1114221320-11.wav");
  EXPECT_EQ(ReadBytes(RecordFolder() + dlg->m_waveName).size(), kHeaderBytes + kBlockBytes);
}

TEST_F(CaptureFaultsTest, EveryFailingBufferCallIsReportedAndNothingStarts) {
  sound.Fail(CSimOperation::kPrepare, kMmNoMemory);
  StartRecordingNow();
  std::vector<std::string> expected;
  // A failed prepare does not stop the add for the same buffer, so each of the four buffers yields
  // a prepare box and then an unprepared-buffer box: eight boxes in total.
  for (int i = 0; i < 4; ++i) {
    expected.push_back("On preparing buffer ..Unable to allocate or lock memory");
    expected.push_back("On adding buffer ..The buffer has not been prepared");
  }
  EXPECT_EQ(BoxTexts(), expected);
  ExpectNothingHeld();
}

TEST_F(CaptureFaultsTest, AnyUnqueuedSlotStopsTheStart) {
  // Slot 0 would never come back, and the ring waits for it before the rest.
  sound.FailOnce(CSimOperation::kQueue, kMmInvalidHandle);
  StartRecordingNow();
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"On adding buffer ..The specified wave handle is invalid"});
  ExpectNothingHeld();
}

TEST_F(CaptureFaultsTest, DeviceThatWillNotStartIsReleased) {
  // The open and the queuing succeed here, so the device is already held when the start fails. The
  // next start working proves the device was released.
  sound.Fail(CSimOperation::kStart, kMmNoDriver);
  StartRecordingNow();
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"On starting recording..No sound driver is present"});
  ExpectNothingHeld();
  // The device is free for the next try.
  sound.ClearFailures();
  StartRecordingNow();
  EXPECT_EQ(dlg->m_recording, 1);
}

// No box, so a script goes on; the status line says why, and nothing is left.
TEST_F(CaptureFaultsTest, FilesThatCannotBeCreatedFailWithAStatusLine) {
  const std::filesystem::path folder(RecordFolder());
  std::filesystem::remove_all(folder);
  // Writing a regular file where the recordings folder's parent should be makes creating the
  // folder fail with "Not a directory".
  std::ofstream(folder.parent_path()) << "a file where the folder goes";
  StartRecordingNow();
  EXPECT_TRUE(window.boxes.empty());
  ExpectNothingHeld();
  EXPECT_EQ(window.Text(kCtlStatus), "Recording not started: " + WavePath() +
                                         " (Not a directory) cannot be created. Check the "
                                         "recordings folder and the free space.");
  // The blocking file is left in place; the recorder does not remove what stands in its way.
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.parent_path()));
}

TEST_F(CaptureFaultsTest, ARemovedRecordingsFolderIsCreatedAgain) {
  // Removes two folder levels above the recordings folder, so the start must create the whole
  // chain again.
  std::filesystem::remove_all(std::filesystem::path(RecordFolder()).parent_path().parent_path());
  StartRecordingNow();
  ASSERT_EQ(dlg->m_recording, 1);
  DeliverAndTick({10}, kT + 2);
  EXPECT_EQ(BlockValues(), std::vector<std::uint8_t>{10});
}

TEST_F(CaptureFaultsTest, AFinalHeaderThatCannotBeWrittenNamesTheRepair) {
  StartRecordingNow();
  DeliverAndTick({10, 20}, kT + 2);
  {
    // Too small even for the header: the disk filled up under the recording.
    const CFileSizeLimit limit(20);
    dlg->StopRecording();
  }
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].text,
            "Recording ended, but the final header of " + WavePath() +
                " (File too large) could not be written. The audio is kept: run harkdeck-tool "
                "repair " +
                WavePath() + " to finish the file.");
  EXPECT_EQ(window.boxes[0].kind, CBoxKind::kError);
  EXPECT_EQ(dlg->m_recording, 0);

  std::ostringstream out, err;
  // Repair fills in the size fields from the audio the file holds: 2 blocks give 2 * kBlockBytes
  // and 2 * kBlockBytes + 38.
  EXPECT_TRUE(RepairRecording(WavePath(), "", false, out, err)) << err.str();
  const auto wave = ReadBytes(WavePath());
  EXPECT_EQ(U32At(wave, 4), 2 * kBlockBytes + 38);
  EXPECT_EQ(U32At(wave, 42), 2 * kBlockBytes);
  EXPECT_EQ(BlockValues(), (std::vector<std::uint8_t>{10, 20}));
}

TEST_F(CaptureFaultsTest, FullDiskEndsTheRecordingWithWholeBlocksOnly) {
  StartRecordingNow();
  {
    // Room for two blocks and part of a third.
    const CFileSizeLimit limit(kHeaderBytes + 2 * kBlockBytes + 1000);
    DeliverAndTick({10, 20, 30, 40}, kT + 2);
  }
  ExpectFinishedWith(2);
  EXPECT_EQ(BlockValues(), (std::vector<std::uint8_t>{10, 20}));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Recording ended: writing to " + WavePath() +
                                                 " failed (File too large)"});
  EXPECT_EQ(window.boxes[0].kind, CBoxKind::kError);
  EXPECT_EQ(window.Image(kCtlRec), kBmpRec);
}

TEST_F(CaptureFaultsTest, FullDiskAtTheHeaderStopsTheStart) {
  // The limit is set before the start, so writing the 46-byte provisional header already fails,
  // and both new files are deleted again.
  const CFileSizeLimit limit(20);
  StartRecordingNow();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Recording not started: writing to " + WavePath() +
                                                 " failed (File too large)"});
  ExpectNothingHeld();
  EXPECT_FALSE(std::filesystem::exists(WavePath())) << "no empty files left behind";
  EXPECT_FALSE(std::filesystem::exists(TimePath()));
}

TEST_F(CaptureFaultsTest, FailedTimeRecordTakesItsBlockBackOut) {
  StartRecordingNow();
  DeliverAndTick({10}, kT + 2);
  // The time file turns unwritable under the recording.
  MakeUnwritable(TimePath());
  DeliverAndTick({20}, kT + 3);
  // One block remains: block 20's audio was removed again, so the wave file and the time file stay
  // one record per block.
  ExpectFinishedWith(1);
  EXPECT_EQ(BlockValues(), (std::vector<std::uint8_t>{10}));
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].text.rfind("Recording ended: writing to " + TimePath() + " failed", 0),
            0u)
      << window.boxes[0].text;
}

TEST_F(CaptureFaultsTest, RecordingEndsBeforeTheSizeFieldsOverflow) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct CCase {
    std::int32_t writtenBefore;
    bool fits;
  };
  // kMax - kBlockBytes plus one block comes to exactly kMax, so that block fits. One byte more and
  // the block would pass kMax, so the recording ends without writing it.
  for (const auto& c : {CCase{kMax - kBlockBytes, true}, CCase{kMax - kBlockBytes + 1, false}}) {
    window.boxes.clear();
    StartRecordingNow();
    // Only the counter is raised, not the file; the file's real audio stays small, and the header
    // check below sizes what is actually on disk.
    dlg->m_bytesWritten = c.writtenBefore;
    DeliverAndTick({10}, kT + 2);
    EXPECT_EQ(dlg->m_recording, c.fits ? 1 : 0) << c.writtenBefore;
    if (c.fits) {
      EXPECT_EQ(dlg->m_bytesWritten, kMax);
      EXPECT_TRUE(window.boxes.empty());
      dlg->StopRecording();
    } else {
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Recording ended: the wave file has reached "
                                                     "the largest size it can hold"});
      // No time record exists, which shows the refused block did not reach the time file either.
      EXPECT_TRUE(TimeRecords().empty());
    }
    // The header sizes the audio the file holds, whatever the count said.
    const auto wave = ReadBytes(WavePath());
    const auto audio = static_cast<std::uint32_t>(wave.size() - kHeaderBytes);
    EXPECT_EQ(U32At(wave, 42), audio);
    EXPECT_EQ(U32At(wave, 4), audio + 38);
    // Both files are removed so the second case can use the same names, since both cases start at
    // kT.
    std::filesystem::remove(WavePath());
    std::filesystem::remove(TimePath());
  }
}

TEST_F(CaptureFaultsTest, DeviceThatStopsDeliveringEndsTheRecording) {
  StartRecordingNow();
  DeliverAndTick({10, 20}, kT + 2);
  // From here the card completes no blocks, so the values 30 queued below never reach the file.
  sound.delivering = false;
  // About five seconds of ticks pass before the device counts as gone.
  for (int tick = 1; tick < 27; ++tick) DeliverAndTick({30}, kT + 2 + tick / 5);
  ASSERT_EQ(dlg->m_recording, 1);
  EXPECT_TRUE(window.boxes.empty());
  DeliverAndTick({30}, kT + 8);
  ExpectFinishedWith(2);
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"Recording ended: the sound device stopped delivering sound"});
}

TEST_F(CaptureFaultsTest, NextArmedRecordingStartsWhileTheEndedOneIsReported) {
  StartRecordingNow();
  DeliverAndTick({10, 20}, kT + 2);
  sound.delivering = false;
  for (int tick = 1; tick < 27; ++tick) DeliverAndTick({30}, kT + 2 + tick / 5);
  // The user leaves the box open; meanwhile the next recording comes due, as
  // a script's next window does, and the ticks go on under the box.
  std::int32_t recordingUnderBox = -1;
  std::string titleUnderBox;
  bool looked = false;
  // onModal runs while the box is shown. std::exchange makes the body run only at the first box,
  // so a box raised inside it does not run it again.
  window.onModal = [&] {
    if (std::exchange(looked, true)) return;
    ExpectFinishedWith(2);
    sound.delivering = true;
    dlg->m_beginTime = kT + 9;
    dlg->m_endTime = kT + 60;
    dlg->m_armed = 1;
    // Begin kT + 9 has passed at kT + 10, so the next recording starts while the box from the
    // previous one is still open.
    TickAt(kT + 10);
    recordingUnderBox = dlg->m_recording;
    titleUnderBox = window.title;
  };
  DeliverAndTick({30}, kT + 8);
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"Recording ended: the sound device stopped delivering sound"});
  EXPECT_EQ(recordingUnderBox, 1);
  EXPECT_NE(titleUnderBox.find(RecordFolder()), std::string::npos) << titleUnderBox;
  // Stops the recording started under the box, so the test ends with the device released.
  dlg->OnCommand(kCtlStop);
  TickAt(kT + 11);
}

// Lost at kT + 8; the device fails to open at the retry of kT + 14 and opens
// at kT + 20, recording on into a second pair of files until the end time.
TEST_F(CaptureFaultsTest, UnattendedRecorderTriesALostInputAgainUntilTheEndTime) {
  unattended = true;
  // The dialog is rebuilt so that it takes the unattended setting from its start.
  dlg.reset();
  Start();
  StartRecordingNow();
  dlg->m_endTime = kT + 40;
  DeliverAndTick({10, 20}, kT + 2);
  sound.delivering = false;
  for (int tick = 1; tick < 27; ++tick) DeliverAndTick({30}, kT + 2 + tick / 5);
  DeliverAndTick({30}, kT + 8);
  ExpectFinishedWith(2);
  EXPECT_EQ(dlg->m_armed, 1);
  // After the loss at kT + 8 the retry is armed five seconds later: 8 + 5 = 13. The end time is
  // kept.
  EXPECT_EQ(dlg->m_beginTime, kT + 13);
  EXPECT_EQ(dlg->m_endTime, kT + 40);
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"Recording ended: the sound device stopped delivering sound"});

  sound.Fail(CSimOperation::kOpenInput, kMmBadDeviceId);
  TickAt(kT + 14);
  EXPECT_EQ(dlg->m_recording, 0);
  EXPECT_EQ(dlg->m_armed, 1) << "armed for the next try";
  // The failed try at kT + 14 moves the next try to 14 + 5 = 19, without raising a box or leaving
  // files.
  EXPECT_EQ(dlg->m_beginTime, kT + 19);
  EXPECT_FALSE(std::filesystem::exists(RecordFolder() + "1114221333.wav"))
      << "a try that fails leaves no files";
  EXPECT_EQ(BoxTexts().size(), 1u) << "a try that fails raises no box";

  sound.ClearFailures();
  sound.delivering = true;
  // The begin time kT + 19 has passed, so the try at kT + 20 opens the device and names its files
  // for kT + 19.
  TickAt(kT + 20);
  ASSERT_EQ(dlg->m_recording, 1);
  DeliverAndTick({40, 50, 60}, kT + 21);
  // kT + 41 is past the end time kT + 40, so the second recording ends and nothing is armed again.
  TickAt(kT + 41);
  EXPECT_EQ(dlg->m_recording, 0);
  EXPECT_EQ(dlg->m_armed, 0) << "the end time is past: no more tries";
  const auto second = ReadBytes(RecordFolder() + "1114221339.wav");
  ASSERT_EQ(second.size(), kHeaderBytes + 3 * kBlockBytes);
  EXPECT_EQ(U32At(second, 42), 3 * kBlockBytes);
  // The time file holds 8 bytes per record, one record for each of the three blocks.
  EXPECT_EQ(ReadBytes(RecordFolder() + "1114221339.tim").size(), 3u * 8);
  // The first pair is left as it was finished before the retries.
  ExpectFinishedWith(2);
}

TEST_F(CaptureFaultsTest, LostInputIsNotTriedAgainInTheWindowOrPastTheEndTime) {
  for (const bool lateInTheWindow : {false, true}) {
    SCOPED_TRACE(lateInTheWindow);
    std::filesystem::remove_all(RecordFolder());
    unattended = lateInTheWindow;
    dlg.reset();
    Start();
    StartRecordingNow();
    // The first pass is attended, so there is no retry. The second pass is unattended, but its end
    // time of kT + 12 must also leave the recorder unarmed once the device is lost.
    if (lateInTheWindow) dlg->m_endTime = kT + 12;
    sound.delivering = false;
    // No block ever arrives after the start at kT + 1, and the ticks run up to kT + 7 (27 / 5 =
    // 5).
    for (int tick = 1; tick <= 27; ++tick) TickAt(kT + 2 + tick / 5);
    EXPECT_EQ(dlg->m_recording, 0);
    EXPECT_EQ(dlg->m_armed, 0);
    sound.delivering = true;
  }
}

TEST_F(CaptureFaultsTest, OneBlockNowAndThenKeepsAStutteringDeviceRecording) {
  StartRecordingNow();
  for (int round = 0; round < 3; ++round) {
    // Each round spends 26 silent ticks over about five seconds, one tick short of being counted
    // as lost. Each round starts 6 seconds after the previous one.
    for (int tick = 0; tick < 26; ++tick) TickAt(kT + 2 + round * 6 + tick / 5);
    // A single block at the end of each round is enough to reset the silence count, so three
    // rounds give three blocks and the recording goes on.
    DeliverAndTick({10}, kT + 2 + round * 6 + 5);
  }
  EXPECT_EQ(dlg->m_recording, 1);
  EXPECT_EQ(BlockValues().size(), 3u);
}

TEST_F(CaptureFaultsTest, CardThatHandsBlocksBackAtOnceIsServicedAtMostTheLimitPerTick) {
  // Each buffer comes back done as soon as it is queued, so there are always done buffers waiting
  // at every tick.
  sound.completeOnQueue = true;
  StartRecordingNow();
  for (int tick = 1; tick <= 3; ++tick) {
    TickAt(kT + 1 + tick);
    ASSERT_EQ(dlg->m_recording, 1);
    // Every tick services exactly kMaxBlocksPerService blocks, so the count grows by that many
    // blocks per tick and never more.
    EXPECT_EQ(dlg->m_bytesWritten, tick * CBlockRing::kMaxBlocksPerService * kBlockBytes);
  }
  EXPECT_TRUE(window.boxes.empty());
}

TEST_F(CaptureFaultsTest, BufferThatCannotBeQueuedAgainEndsTheRecording) {
  StartRecordingNow();
  DeliverAndTick({10}, kT + 2);
  sound.Fail(CSimOperation::kQueue, kMmInvalidHandle);
  // Block 20 is written, but queuing its buffer again fails, so the recording ends before block 30
  // is serviced.
  DeliverAndTick({20, 30}, kT + 3);
  ExpectFinishedWith(2);
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"On adding buffer ..The specified wave handle is invalid"});
}

}  // namespace
}  // namespace harkdeck::test
