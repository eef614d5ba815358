#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>

#include "app/record_folder.h"
#include "control/harkdeck_dlg.h"
#include "files/recording_writer.h"
#include "panel/panel_ids.h"
#include "recording/block_ring.h"

namespace harkdeck {

namespace {

// The recorder counts its audio in m_bytesWritten, a signed 32-bit member, so
// a recording ends at the lower of that count's limit and the header's.
constexpr std::int64_t kRecorderMostAudioBytes = std::min<std::int64_t>(
    kMostAudioBytes, std::numeric_limits<decltype(CHarkdeckDlg::m_bytesWritten)>::max());

constexpr char kRecordingEndedTitle[] = "Harkdeck - recording ended";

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

  // Whatever a failed start opened is closed again; files begun stay behind
  // with their provisional header.
  const auto abandon = [this] {
    g_blockRing.Release();
    m_recordingWriter.Close();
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

  if (const MmResult result = g_blockRing.OpenInput(m_services.sound, m_soundCard, CWaveFormat{});
      result != kMmNoError) {
    abandon();
    ReportWaveError("On opening the wave device..", result);
    return;
  }

  // The ring is serviced strictly in slot order, so a slot that is not queued
  // would hold up every block after it: start only with all four.
  const bool allQueued = g_blockRing.Prime(
      {}, [this](const char* prefix, MmResult code) { ReportWaveError(prefix, code); });
  if (!allQueued) {
    abandon();
    return;
  }

  if (const MmResult result = g_blockRing.Start(); result != kMmNoError) {
    abandon();
    ReportWaveError("On starting recording..", result);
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
      break;
    case CServiceEnd::kStalled:
      EndRecordingEarly();
      Tell("Recording ended: the sound device stopped delivering sound", CBoxKind::kError);
      break;
    case CServiceEnd::kSourceEnded:
      EndRecordingEarly();
      Tell(
          "Recording ended: the sound input has ended (the program sending it stopped or its "
          "pipe could not be read); start it again and record anew",
          CBoxKind::kError);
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
