/*
 * Meters each captured block and drives the Vox gate. A block louder than the slider's threshold
 * reloads m_voxHang; quieter blocks count it down. While the hang stays above zero, capture keeps
 * blocks and the Vox dot shows green.
 */
#include "control/harkdeck_dlg.h"
#include "files/block_level.h"
#include "panel/panel_ids.h"
#include "recording/vox_threshold.h"

namespace harkdeck {

namespace {

constexpr char kVoxPaused[] = "Recording paused by Vox level";
constexpr char kVoxResumed[] = "Recording resumed";

}  // namespace

double CHarkdeckDlg::MeasureBlockLevel(const std::uint8_t* block, std::uint32_t count) {
  const double level = BlockLevel(block, count);
  m_window.SetMeter(MeterPosition(level));
  return level;
}

void CHarkdeckDlg::UpdateVoxGate(double level, Time64 now) {
  const int threshold = VoxThreshold(m_window.SliderPosition());
  // Strictly above: a block at the threshold counts as quiet. A slider at 30 gives a threshold of
  // 70.
  if (level > static_cast<double>(threshold)) {
    m_voxHang = kVoxHangBlocks;
    // Replaces only the paused message, so any other status text stays in place.
    if (m_statusText == kVoxPaused) {
      m_statusText = kVoxResumed;
      m_window.SetText(kCtlStatus, m_statusText);
      m_statusTime = now;
    }
  } else if (m_voxHang > 0) {
    // Stops at zero, where the gate stays closed until a loud block comes.
    --m_voxHang;
  }
}

// Renewed with every dropped block, so the tick's six-second clearing leaves
// it standing while the gate stays closed.
void CHarkdeckDlg::ShowVoxPaused(Time64 now) {
  m_statusText = kVoxPaused;
  m_statusTime = now;
  m_window.SetImage(kCtlMarker, kBmpMarkerLit);
  m_window.SetText(kCtlStatus, m_statusText);
}

void CHarkdeckDlg::ShowVoxDot() {
  m_window.SetImage(kCtlVox, m_voxHang > 0 ? kBmpVoxGreen : kBmpVoxRed);
}

}  // namespace harkdeck
