#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "control/harkdeck_dlg.h"
#include "files/recording_names.h"
#include "files/time_file.h"
#include "files/wave_header.h"
#include "panel/panel_ids.h"
#include "playback/recorded_time.h"
#include "recording/block_ring.h"

namespace harkdeck {

namespace {

constexpr const char* kPlaybackTitle = "Harkdeck - playback ";
constexpr const char* kPlaybackEndedTitle = "Harkdeck - playback ended";
constexpr const char* kUnopenableWave = "Unable to open the wave file for playback";

struct CPrimingFailure {
  const char* prefix;
  MmResult code;
};

// Fills the four slots from the files and queues them. Failures are handed
// back, to be reported once the recorder is playing.
std::vector<CPrimingFailure> PrimeOutputRing(CHarkdeckDlg& dlg) {
  std::vector<CPrimingFailure> failures;
  g_blockRing.Prime(
      [&dlg](std::uint8_t* block) {
        dlg.m_waveFile.Read(block, kBlockBytes);
        if (dlg.m_hasTimeFile == 1) {
          ReadTimeRecord(dlg.m_timeFile, dlg.m_timeRecordSize, dlg.m_recordedTime);
        }
      },
      [&failures](const char* prefix, MmResult code) {
        failures.push_back({prefix, code});
      });
  return failures;
}

}  // namespace

void CHarkdeckDlg::StartPlayback() {
  CFileDialogRequest request;
  request.defaultExtension = "wav";
  request.fileName = m_waveName;
  request.filterName = "Wave files (*.wav)";
  request.filterPattern = "*.wav";
  request.initialFolder = m_recordFolder;
  request.subject = "recording";
  const std::optional<std::string> chosen = m_window.ChooseFileToOpen(request);
  if (!chosen) return;
  // Ticks went on while the dialog was open: a script may have armed the
  // recorder, and a recording started since then owns the files and the ring.
  if (State() != CRecorderState::kIdle) return;
  const std::string& path = *chosen;

  if (!m_waveFile.Open(path, CByteFile::CMode::kRead)) {
    Tell(kUnopenableWave, CBoxKind::kOk);
    return;
  }
  m_shortTimes = 0;
  m_timeRecordSize = kLongTimeRecordBytes;
  m_window.SetTitle(kPlaybackTitle + path);

  const std::string timePath = TimeFilePathFor(path);
  m_hasTimeFile = m_timeFile.Open(timePath, CByteFile::CMode::kRead) ? 1 : 0;
  if (m_hasTimeFile == 1) {
    m_timeRecordSize = TimeRecordSizeOf(m_timeFile, path, FileSize(path).value_or(0));
    m_shortTimes = m_timeRecordSize == kShortTimeRecordBytes ? 1 : 0;
  }
  CWaveFormat format;
  const bool headerOk = CheckWaveHeader(m_waveFile, &format);
  if (m_hasTimeFile == 0 || !headerOk) {
    // A hint lets ticks in, and a recording that one of them starts opens
    // m_waveFile and m_timeFile for itself: no file is held across a hint.
    m_waveFile.Close();
    m_timeFile.Close();
    if (m_hasTimeFile == 0) {
      m_window.ShowDialog(kNoTimeTemplate);
      m_recordedTime = Now();
    }
    if (!headerOk) {
      m_window.ShowDialog(kForeignWaveTemplate);
      m_window.SetImage(kCtlPlay, kBmpPlay);
      return;
    }
    if (State() != CRecorderState::kIdle) return;
    if (!m_waveFile.Open(path, CByteFile::CMode::kRead) || !CheckWaveHeader(m_waveFile, &format)) {
      m_waveFile.Close();
      Tell(kUnopenableWave, CBoxKind::kOk);
      return;
    }
  }

  // Freshly allocated buffers hold silence, so a recording shorter than the
  // four priming blocks plays what it has and then silence.
  m_bytesWritten = 0;
  const MmResult opened = g_blockRing.OpenOutput(m_services.sound, m_soundCard, format);
  if (opened != kMmNoError) {
    g_blockRing.Release();
    m_waveFile.Close();
    m_timeFile.Close();
    ReportWaveError("On opening the wave device..", opened);
    return;
  }

  const std::vector<CPrimingFailure> failures = PrimeOutputRing(*this);

  m_playing = 1;
  m_window.SetImage(kCtlBack, kBmpBack);
  m_window.SetImage(kCtlForward, kBmpForward);
  // An error box lets ticks in; they must find the recorder already playing,
  // holding its ring and its files.
  for (const CPrimingFailure& failure : failures) ReportWaveError(failure.prefix, failure.code);
}

void CHarkdeckDlg::ServicePlaybackBlocks() {
  const CServiceResult service = g_blockRing.Service([this](CBlockHeader& header) {
    // A refill needs more than one block left, so the last block is never
    // read and the blocks still queued are cut off by the stop.
    if (m_waveFile.Length() <= m_waveFile.Position() + kBlockBytes) {
      StopPlayback();
      return CBlockOutcome::kEnded;
    }
    // With more than a block left a short read is a read error: trying again
    // would spin inside this tick.
    if (m_waveFile.Read(header.data, kBlockBytes) < static_cast<std::size_t>(kBlockBytes)) {
      StopPlayback();
      return CBlockOutcome::kEnded;
    }
    if (m_hasTimeFile == 1) ReadTimeRecord(m_timeFile, m_timeRecordSize, m_recordedTime);
    return CBlockOutcome::kMoved;
  });

  switch (service.end) {
    case CServiceEnd::kCaughtUp:
    case CServiceEnd::kEnded:
      break;
    case CServiceEnd::kRequeueFailed:
      StopPlayback();
      ReportWaveError(kAddingBufferPrefix, service.code);
      break;
    case CServiceEnd::kStalled:
    case CServiceEnd::kSourceEnded:
      StopPlayback();
      Tell("Playback ended: the sound device stopped taking sound", CBoxKind::kError);
      break;
  }
}

void CHarkdeckDlg::StopPlayback() {
  if (m_playing == 1) {
    m_playing = 0;
    m_window.SetImage(kCtlPlay, kBmpPlay);
    m_window.SetImage(kCtlBack, kBmpArrowBlank);
    m_window.SetImage(kCtlForward, kBmpArrowBlank);
    SetDisplayMode(CDisplayMode::kBegin);
    g_blockRing.Release();
    m_waveFile.Close();
    if (m_hasTimeFile == 1) m_timeFile.Close();
  }
  m_window.SetTitle(kPlaybackEndedTitle);
}

}  // namespace harkdeck
