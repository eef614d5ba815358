#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "control/platform_services.h"
#include "control/recorder_state.h"
#include "files/byte_file.h"
#include "files/recording_writer.h"
#include "files/sync_thread.h"
#include "files/time_value.h"
#include "platform/window_events.h"
#include "recording/free_space.h"
#include "script/line_reader.h"

namespace harkdeck {

// The main window: the whole recorder's state and every handler. Member
// functions live in the folder of their subsystem (app/, control/, recording/,
// playback/, panel/, script/).
//
// Flags are 32-bit integers holding 0 or 1; handlers compare with 0 and 1
// explicitly and do nothing for any other value.
class CHarkdeckDlg final : public IWindowEvents {
 public:
  explicit CHarkdeckDlg(const CPlatformServices& services);
  ~CHarkdeckDlg() override;
  CHarkdeckDlg(const CHarkdeckDlg&) = delete;
  CHarkdeckDlg& operator=(const CHarkdeckDlg&) = delete;

  // app/
  bool OnInitDialog() override;
  void OnExit();
  void OnDestroy() override;
  void OnSysCommand(int commandId) override;
  void OnHelp();
  // Opens the running listening room's page in the desktop's browser, or
  // starts the room for the recordings folder; a tick opens the page once the
  // room tells its address.
  void OpenListeningRoom();
  // The dialog's standard keys: Escape and the close box (cancel), Enter (OK).
  void OnCancel() override;
  void OnOK() override;

  // control/
  void OnTimer(int timerId) override;
  void SetStatus(const std::string& text);
  // A click on a notify control, routed through the message map.
  void OnCommand(int controlId) override;
  CRecorderState State() const { return RecorderStateOf(m_armed, m_recording, m_playing); }
  // Any other number in m_displayMode matches no mode and shows nothing.
  CDisplayMode DisplayMode() const { return static_cast<CDisplayMode>(m_displayMode); }
  void SetDisplayMode(CDisplayMode mode) { m_displayMode = static_cast<std::int32_t>(mode); }
  void OnArm();
  void OnRec();
  void OnStop();
  void OnPlay();
  void OnVox();
  void EditTimes();
  void SkipBack();
  void SkipForward();
  void SeekToTarget();

  // recording/
  void StartRecording();
  void ServiceCaptureBlocks(Time64 now);
  void StopRecording();
  void ReportWaveError(const std::string& prefix, MmResult code);
  double MeasureBlockLevel(const std::uint8_t* block, std::uint32_t count);
  void UpdateVoxGate(double level, Time64 now);
  void ChooseSoundCard();

  // playback/
  void StartPlayback();
  void ServicePlaybackBlocks();
  void StopPlayback();

  // panel/
  void LoadPanelImages();
  void ShowStateImages();
  void ShowNow();
  void ShowModeDisplay();
  void CycleDisplayMode();
  void DoubleSkipStep();
  void HalveSkipStep();

  // script/
  // The reason a script did not open goes to failure when given.
  bool OpenScript(const std::string& path, std::string* failure = nullptr);
  void ToggleScript();
  void RunScript();
  Time64 NextTimeOfDay(int hour, int minute, int second);

  // Recorder state, in declaration order.
  std::int32_t m_bytesWritten = 0;
  CByteFile m_waveFile;
  CByteFile m_timeFile;
  // Syncs the running recording to disk off the tick; outlives the writer,
  // whose finish asks it for a last sync.
  CSyncThread m_syncThread;
  // The files of a running recording; m_waveFile and m_timeFile are playback's.
  // The free space of the recordings folder, before a recording starts.
  std::function<std::optional<std::uint64_t>(const std::string&)> m_freeBytes = FreeBytesIn;
  CRecordingWriter m_recordingWriter{
      kMostAudioBytes, [this](int waveFd, int timeFd) { m_syncThread.Request(waveFd, timeFd); }};
  std::string m_waveName;
  std::int32_t m_hasTimeFile = 0;
  Time64 m_recordedTime = 0;
  Time64 m_statusTime = 0;
  std::int32_t m_skipSeconds = 0;
  std::int32_t m_soundCard = 0;
  // The chosen card's name, which finds it again when its number has moved.
  std::string m_soundCardName;
  Time64 m_seekTarget = 0;
  std::string m_recordFolder;
  std::int32_t m_shortTimes = 0;
  std::int32_t m_timeRecordSize = 0;
  std::string m_statusText;
  std::string m_skipText;
  Time64 m_beginTime = 0;
  Time64 m_endTime = 0;
  std::int32_t m_armed = 0;
  std::int32_t m_recording = 0;
  std::int32_t m_playing = 0;
  std::int32_t m_displayMode = 0;
  std::int32_t m_voxHang = 0;
  std::int32_t m_voxOn = 0;
  std::int32_t m_scriptActive = 0;
  CLineReader m_scriptFile;
  // The armed recording is another try at an input that was lost.
  bool m_retryingInput = false;
  // The script's last begin: and end: lines gave times of day, not dates.
  bool m_scriptBeginDaily = false;
  bool m_scriptEndDaily = false;

  // Panel.
  int m_walkFrame = 0;

 private:
  friend class CHarkdeckDlgTestAccess;

  void OnTick();
  // Starts the recording whose begin time has passed.
  void BeginArmedRecording();
  // Outside a tick shows an OK or error box at once; inside one holds it
  // until the tick has returned, so that the box's wait lets ticks go on and
  // no tick runs inside another.
  void Tell(const std::string& text, CBoxKind kind);
  void ShowHeldBoxes();
  void ClearStatus(Time64 now);
  // Opens the listening room's page once the room started by the menu tells
  // its address, or says why it did not open.
  void ServiceOpeningRoom();
  // Pushes the status text and the step text to their controls.
  void UpdateTexts();
  void LoadSettings();
  // False when the settings could not be stored.
  bool SaveSettings();
  // Points m_soundCard at the device named m_soundCardName if the number now
  // names another one and the named one is present.
  void FindChosenSoundCard();
  void OpenCommandLineScript();
  void PrepareRecordFolder();
  // The clock reading of the running tick, or a fresh one between ticks.
  Time64 Now();
  // The edit bar's dialog for whatever the second read-out shows; true when
  // a value was accepted and applied.
  bool EditShownValue();
  // Refuses to skip or seek a recording that has no time file; true when it did.
  bool RefuseWithoutTimeFile();
  // recording/
  bool WriteCapturedBlock(const std::uint8_t* block, std::uint32_t count, Time64 now);
  void EndRecordingEarly();
  void RetryLostInput(Time64 now, bool announce);
  void ShowVoxPaused(Time64 now);
  void ShowVoxDot();
  // script/: closes the script and darkens its key.
  void EndScript();
  void OpenDailyWindowNow();

  CPlatformServices m_services;
  IClock& m_clock;
  IWindow& m_window;
  // Set while a tick runs: a box it opens must not let another tick in.
  bool m_inTick = false;
  Time64 m_tickNow = 0;
  struct CHeldBox {
    std::string text;
    CBoxKind kind;
  };
  std::deque<CHeldBox> m_heldBoxes;
  // A room started from the menu has not told its address yet.
  bool m_openingRoom = false;
};

}  // namespace harkdeck
