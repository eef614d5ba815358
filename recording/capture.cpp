#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>

#include "control/harkdeck_dlg.h"
#include "files/recording_names.h"
#include "files/time_file.h"
#include "files/wave_header.h"
#include "panel/panel_ids.h"
#include "recording/block_ring.h"

namespace harkdeck {

namespace {

// The audio length must fit m_bytesWritten (signed 32-bit), which is below
// the RIFF size limit of 2^32 - 39 bytes.
constexpr std::int64_t kMaxAudioBytes = std::numeric_limits<std::int32_t>::max();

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

  // Whatever a failed start opened is closed again; the files stay behind.
  const auto abandon = [this] {
    g_blockRing.Release();
    m_waveFile.Close();
    m_timeFile.Close();
  };

  const std::string waveName = WaveFileName(m_beginTime);
  if (waveName.empty() ||
      !m_waveFile.Open(m_recordFolder + waveName, CByteFile::CMode::kCreateWrite)) {
    abandon();
    return;
  }
  m_waveName = waveName;
  if (!m_timeFile.Open(m_recordFolder + TimeFileName(m_beginTime),
                       CByteFile::CMode::kCreateWrite)) {
    abandon();
    return;
  }
  m_window.SetTitle("Harkdeck -> " + m_recordFolder + m_waveName);

  errno = 0;
  if (!WriteWaveHeader(m_waveFile, kProvisionalAudioBytes)) {
    const int error = errno;
    abandon();
    Tell(WriteFailureText("Recording not started", m_recordFolder + m_waveName, error),
         CBoxKind::kError);
    return;
  }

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
  }
}

// Appends one block and then its time record, so that a recording cut short at
// any moment never has a time record without its block. A failed write takes
// both files back to where they stood and ends the recording.
bool CHarkdeckDlg::WriteCapturedBlock(const std::uint8_t* block, std::uint32_t count, Time64 now) {
  if (m_bytesWritten + static_cast<std::int64_t>(count) > kMaxAudioBytes) {
    EndRecordingEarly();
    Tell("Recording ended: the wave file has reached the largest size it can hold", CBoxKind::kOk);
    return false;
  }
  const std::int64_t waveLength = m_waveFile.Length();
  const std::int64_t timeLength = m_timeFile.Length();
  const std::string wavePath = m_recordFolder + m_waveName;
  const std::string timePath = m_recordFolder + TimeFilePathFor(m_waveName);

  errno = 0;
  const bool waveWritten = m_waveFile.Write(block, count);
  const bool timeWritten = waveWritten && WriteTimeRecord(m_timeFile, now);
  if (waveWritten && timeWritten) {
    m_bytesWritten += static_cast<std::int32_t>(count);
    return true;
  }
  const int error = errno;
  std::error_code ignored;
  if (waveLength >= 0)
    std::filesystem::resize_file(wavePath, static_cast<std::uintmax_t>(waveLength), ignored);
  if (timeLength >= 0)
    std::filesystem::resize_file(timePath, static_cast<std::uintmax_t>(timeLength), ignored);
  EndRecordingEarly();
  Tell(WriteFailureText("Recording ended", waveWritten ? timePath : wavePath, error),
       CBoxKind::kError);
  return false;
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
  if (m_recording == 1) {
    m_recording = 0;
    g_blockRing.Release();
    m_waveFile.Seek(0, CByteFile::COrigin::kBegin);
    WriteWaveHeader(m_waveFile, static_cast<std::uint32_t>(m_bytesWritten));
    m_waveFile.Close();
    m_timeFile.Close();
  }
  m_window.SetMeter(0);
  if (m_voxOn == 1) m_window.SetImage(kCtlVox, kBmpVoxYellow);
  m_window.SetTitle(kRecordingEndedTitle);
}

void CHarkdeckDlg::ReportWaveError(const std::string& prefix, MmResult code) {
  const char* text = WaveErrorText(code);
  Tell(text != nullptr ? prefix + text : prefix, CBoxKind::kOk);
}

}  // namespace harkdeck
