#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <utility>

#include "app/record_folder.h"
#include "control/harkdeck_dlg.h"
#include "files/recording_writer.h"
#include "panel/panel_ids.h"
#include "recording/block_ring.h"
#include "recording/free_space.h"

namespace harkdeck {

namespace {

// The recorder counts its audio in m_bytesWritten, a signed 32-bit member, so
// a recording ends at the lower of that count's limit and the header's.
constexpr std::int64_t kRecorderMostAudioBytes = std::min<std::int64_t>(
    kMostAudioBytes, std::numeric_limits<decltype(CHarkdeckDlg::m_bytesWritten)>::max());

constexpr char kRecordingEndedTitle[] = "Harkdeck - recording ended";

constexpr Time64 kInputRetrySeconds = 5;

// Nothing for a code without a text of its own.
const char* WaveErrorText(MmResult code) {
  switch (code) {
    case kMmBadDeviceId:
      return "The sound device does not exist";
    case kMmAllocated:
      return "Another program is using the sound device";
    case kMmInvalidHandle:
      return "The specified wave handle is invalid";
    case kMmNoDriver:
      return "No sound driver is present";
    case kMmNoMemory:
      return "Unable to allocate or lock memory";
    case kWaveBadFormat:
      return "Your sound card does not support the audio format";
    case kWaveUnprepared:
      return "The buffer has not been prepared";
    default:
      return nullptr;
  }
}

// error is the errno of the failed write; 0 when it set none.
std::string WriteFailureText(const std::string& outcome, const std::string& path, int error) {
  std::string text = outcome + ": writing to " + path + " failed";
  if (error != 0) text += std::string(" (") + std::strerror(error) + ")";
  return text;
}

}  // namespace

void CHarkdeckDlg::StartRecording() {
  if (m_recording == 1) return;
  m_bytesWritten = 0;
  const bool retrying = std::exchange(m_retryingInput, false);

  // Whatever a failed start opened is closed again; files begun stay behind
  // with their provisional header, but a retry of a lost input removes its
  // own, which hold nothing, and tries again a little later without a box.
  const auto abandon = [this, retrying] {
    g_blockRing.Release();
    if (retrying) {
      m_recordingWriter.Abandon();
    } else {
      m_recordingWriter.Close();
    }
  };
  const auto deviceFailed = [this, retrying](const std::string& prefix, MmResult code) {
    if (retrying) {
      m_window.SetTitle(kRecordingEndedTitle);
      RetryLostInput(Now(), false);
    } else {
      ReportWaveError(prefix, code);
    }
  };

  // The folder may have gone since start-up (a removable disk, a clean-up).
  CreateFolderLevels(m_recordFolder);
  if (const auto fault = m_recordingWriter.Create(m_recordFolder, m_beginTime)) {
    abandon();
    // No box: a script goes on to its next recording.
    if (fault->step == CFileFault::CStep::kCreate) {
      SetStatus("Recording not started: " + fault->PathAndReason() +
                " cannot be created. Check the recordings folder and the free space.");
    } else {
      Tell(WriteFailureText("Recording not started", fault->path, fault->error), CBoxKind::kError);
    }
    return;
  }
  m_waveName = std::filesystem::path(m_recordingWriter.WavePath()).filename().string();
  m_window.SetTitle("Harkdeck -> " + m_recordFolder + m_waveName);
  // Said, not refused: Vox may leave enough out, and space may be freed.
  if (const auto free = m_freeBytes(m_recordFolder)) {
    if (const auto warning = FreeSpaceWarning(*free, m_endTime - m_beginTime)) SetStatus(*warning);
  }

  if (const MmResult result = g_blockRing.OpenInput(m_services.sound, m_soundCard, CWaveFormat{});
      result != kMmNoError) {
    abandon();
    deviceFailed("On opening the wave device..", result);
    return;
  }

  // The ring is serviced strictly in slot order, so a slot that is not queued
  // would hold up every block after it: start only with all four.
  const bool allQueued = g_blockRing.Prime(
      {}, [&deviceFailed](const char* prefix, MmResult code) { deviceFailed(prefix, code); });
  if (!allQueued) {
    abandon();
    return;
  }

  if (const MmResult result = g_blockRing.Start(); result != kMmNoError) {
    abandon();
    deviceFailed("On starting recording..", result);
    return;
  }
  m_recording = 1;
}

void CHarkdeckDlg::ServiceCaptureBlocks(Time64 now) {
  const CServiceResult service = g_blockRing.Service([this, now](CBlockHeader& header) {
    const std::uint32_t count =
        std::min(header.bytesRecorded.load(std::memory_order_relaxed), header.bufferLength);
    // An empty block is no audio: it gets neither a level nor a time record.
    if (count > 0) {
      const double level = MeasureBlockLevel(header.data, count);
      UpdateVoxGate(level, now);
      if (m_voxOn == 0 || m_voxHang > 0) {
        if (!WriteCapturedBlock(header.data, count, now)) return CBlockOutcome::kEnded;
      }
      if (m_voxOn == 1 && m_voxHang == 0) ShowVoxPaused(now);
    }
    if (m_voxOn == 1) ShowVoxDot();
    return count > 0 ? CBlockOutcome::kMoved : CBlockOutcome::kEmpty;
  });

  switch (service.end) {
    case CServiceEnd::kCaughtUp:
    case CServiceEnd::kEnded:
      break;
    case CServiceEnd::kRequeueFailed:
      EndRecordingEarly();
      ReportWaveError(kAddingBufferPrefix, service.code);
      RetryLostInput(now, true);
      break;
    case CServiceEnd::kStalled:
      EndRecordingEarly();
      Tell("Recording ended: the sound device stopped delivering sound", CBoxKind::kError);
      RetryLostInput(now, true);
      break;
    case CServiceEnd::kSourceEnded:
      EndRecordingEarly();
      Tell(
          "Recording ended: the sound input has ended (the program sending it stopped or its "
          "pipe could not be read); start it again and record anew",
          CBoxKind::kError);
      if (m_services.endedInputReturns) RetryLostInput(now, true);
      break;
  }
}

// Appends one block and its time record; a failed write ends the recording.
bool CHarkdeckDlg::WriteCapturedBlock(const std::uint8_t* block, std::uint32_t count, Time64 now) {
  if (m_bytesWritten + static_cast<std::int64_t>(count) > kRecorderMostAudioBytes) {
    EndRecordingEarly();
    Tell("Recording ended: the wave file has reached the largest size it can hold", CBoxKind::kOk);
    return false;
  }
  if (const auto fault = m_recordingWriter.Append(block, count, &now, 1)) {
    EndRecordingEarly();
    Tell(WriteFailureText("Recording ended", fault->path, fault->error), CBoxKind::kError);
    return false;
  }
  m_bytesWritten += static_cast<std::int32_t>(count);
  return true;
}

// Ends a recording that the device or the disk will not let go on, the way the
// tick ends one whose time is up. The files are final before the caller tells
// the user why.
void CHarkdeckDlg::EndRecordingEarly() {
  m_window.SetImage(kCtlRec, kBmpRec);
  StopRecording();
}

// With nobody at the keys, a lost input (a restarted sound server, a card
// plugged in again) is armed again a few seconds on, until the end time; each
// start that takes is a new recording.
void CHarkdeckDlg::RetryLostInput(Time64 now, bool announce) {
  if (!m_services.retryLostInput || m_endTime <= now + kInputRetrySeconds) return;
  m_beginTime = now + kInputRetrySeconds;
  m_armed = 1;
  m_retryingInput = true;
  m_window.SetImage(kCtlArm, kBmpArmSunken);
  SetDisplayMode(CDisplayMode::kCountdown);
  if (announce) SetStatus("The sound device is tried again every 5 seconds until the end time.");
}

void CHarkdeckDlg::StopRecording() {
  m_armed = 0;
  std::optional<CFileFault> headerFault;
  if (m_recording == 1) {
    m_recording = 0;
    g_blockRing.Release();
    headerFault = m_recordingWriter.Finish();
  }
  m_window.SetMeter(0);
  if (m_voxOn == 1) m_window.SetImage(kCtlVox, kBmpVoxYellow);
  m_window.SetTitle(kRecordingEndedTitle);
  // The recorder is idle by now, so the box may let ticks in.
  if (headerFault) {
    Tell("Recording ended, but the final header of " + headerFault->PathAndReason() +
             " could not be written. The audio is kept: run harkdeck-tool repair " +
             headerFault->path + " to finish the file.",
         CBoxKind::kError);
  }
}

void CHarkdeckDlg::ReportWaveError(const std::string& prefix, MmResult code) {
  const char* text = WaveErrorText(code);
  Tell(text != nullptr ? prefix + text : prefix, CBoxKind::kOk);
}

}  // namespace harkdeck
