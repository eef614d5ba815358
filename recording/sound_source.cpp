#include "control/harkdeck_dlg.h"

namespace harkdeck {

namespace {
// The desktop's mixer, opened on its input devices page. It has no way to be
// told a device, so the choice does not change the parameters.
constexpr const char* kMixerProgram = "pavucontrol";
constexpr const char* kMixerInputPage = "--tab=4";
}  // namespace

void CHarkdeckDlg::ChooseSoundCard() {
  ISoundDevices& devices = m_services.sound;
  const int count = devices.InputDeviceCount();
  m_soundCard = kDefaultDevice;
  m_soundCardName.clear();
  for (int device = 0; device < count && m_soundCard == kDefaultDevice; ++device) {
    CInputCaps caps;
    // A device that cannot describe itself is as unusable as one without formats.
    if (devices.InputCaps(device, &caps) != kMmNoError || caps.formats == 0) continue;
    if (m_window.MessageBox("Use this soundcard? :\n" + caps.name, CBoxKind::kYesNo) ==
        CBoxAnswer::kYes) {
      m_soundCard = device;
      m_soundCardName = caps.name;
    }
  }
  m_services.shell.Launch(kMixerProgram, kMixerInputPage);
}

// After a reboot or a device plugged in, the saved number may name another
// card; the name finds the chosen one again. Without it the number stands.
void CHarkdeckDlg::FindChosenSoundCard() {
  if (m_soundCard == kDefaultDevice || m_soundCardName.empty()) return;
  ISoundDevices& devices = m_services.sound;
  // Counting lists the devices afresh, and their capabilities come from that list.
  const int count = devices.InputDeviceCount();
  CInputCaps caps;
  if (devices.InputCaps(m_soundCard, &caps) == kMmNoError && caps.name == m_soundCardName) return;
  for (int device = 0; device < count; ++device) {
    if (devices.InputCaps(device, &caps) == kMmNoError && caps.name == m_soundCardName) {
      m_soundCard = device;
      return;
    }
  }
}

}  // namespace harkdeck
