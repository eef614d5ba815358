#include "control/harkdeck_dlg.h"

#include "recording/block_ring.h"

namespace harkdeck {

CHarkdeckDlg::CHarkdeckDlg(const CPlatformServices& services)
    : m_services(services), m_clock(services.clock), m_window(services.window) {}

CHarkdeckDlg::~CHarkdeckDlg() {
  // The ring outlives no window: a playback still running at destruction
  // holds it.
  g_blockRing.Release();
}

Time64 CHarkdeckDlg::Now() { return m_inTick ? m_tickNow : m_clock.Now(); }

}  // namespace harkdeck
