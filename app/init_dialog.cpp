/*
 * Sets up the recorder dialog when it opens. It resets the recording, playing and display state,
 * loads the saved sound card and Vox slider, and starts the periodic tick. It then opens any
 * start-up script and prepares the recordings folder. SaveSettings writes back the same three
 * values that LoadSettings reads.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "app/command_line.h"
#include "app/record_folder.h"
#include "control/harkdeck_dlg.h"
#include "files/block_level.h"
#include "panel/panel_ids.h"
#include "recording/vox_threshold.h"

namespace harkdeck {

namespace {
constexpr const char* kWelcome = "Welcome to Harkdeck.  Click on 'Help' for user information.";
constexpr const char* kSoundCardValue = "soundcard";
constexpr const char* kSoundCardNameValue = "soundcardname";
constexpr const char* kLevelSliderValue = "levelslider";
}  // namespace

bool CHarkdeckDlg::OnInitDialog() {
  LoadPanelImages();
  m_walkFrame = 0;
  const Time64 now = m_clock.Now();
  m_beginTime = now;
  m_endTime = now;
  m_scriptActive = 0;
  m_skipSeconds = 4;
  m_armed = 0;
  m_recording = 0;
  m_playing = 0;
  SetDisplayMode(CDisplayMode::kBegin);
  m_voxHang = 0;
  m_voxOn = 0;
  m_waveName = "*.wav";
  m_soundCard = -1;
  m_soundCardName.clear();
  m_shortTimes = 0;
  m_timeRecordSize = 8;
  // The default threshold's position is set first so that it remains when nothing was saved;
  // LoadSettings may then replace it.
  m_window.SetSliderPosition(SliderPositionForThreshold(kDefaultVoxThreshold));
  LoadSettings();
  m_window.StartTimer(kTimerId, kTickPeriodMs);
  // The welcome message waits for the first tick to be pushed to the line.
  m_statusText = kWelcome;
  m_window.SetImage(kCtlMarker, kBmpMarkerLit);
  m_statusTime = now;
  OpenCommandLineScript();
  PrepareRecordFolder();
  return true;
}

void CHarkdeckDlg::LoadSettings() {
  ISettingsStore& store = m_services.settings;
  bool existed = false;
  if (!store.OpenKey(&existed)) return;
  if (existed) {
    // A saved card below -1 is ignored, leaving the -1 set in OnInitDialog.
    if (const auto card = store.ReadInt(kSoundCardValue); card && *card >= -1) m_soundCard = *card;
    if (auto name = store.ReadString(kSoundCardNameValue)) m_soundCardName = std::move(*name);
    if (const auto slider = store.ReadInt(kLevelSliderValue)) {
      // A stored slider outside 0..kSliderMax is clamped rather than ignored.
      m_window.SetSliderPosition(std::clamp(*slider, 0, kSliderMax));
    }
  }
  store.CloseKey();
  // Reached only when the key could be opened, whether or not it existed before.
  FindChosenSoundCard();
}

bool CHarkdeckDlg::SaveSettings() {
  ISettingsStore& store = m_services.settings;
  bool existed = false;
  if (!store.OpenKey(&existed)) return false;
  store.WriteInt(kSoundCardValue, m_soundCard);
  store.WriteString(kSoundCardNameValue, m_soundCardName);
  store.WriteInt(kLevelSliderValue, m_window.SliderPosition());
  // The result is that of CloseKey, since the writes report nothing of their own.
  return store.CloseKey();
}

void CHarkdeckDlg::OpenCommandLineScript() {
  const auto name = ScriptNameFromCommandLine(m_services.commandLine);
  if (!name) return;
  // On the status line, which a service's log also gets: an unattended
  // recorder that runs no script says why.
  std::string failure;
  // OpenScript fills failure with the reason, which the status text quotes.
  if (!OpenScript(*name, &failure)) {
    SetStatus("The script " + *name + " could not be opened (" + failure +
              "), so none runs. Name a readable text file after /script.");
  }
}

void CHarkdeckDlg::PrepareRecordFolder() {
  m_recordFolder = RecordFolderFor(m_services.homePath, m_services.profile);
  CreateFolderLevels(m_recordFolder);
}

}  // namespace harkdeck
