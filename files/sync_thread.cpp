#include "files/sync_thread.h"

#include <fcntl.h>

#include <cstdio>
#include <system_error>

namespace harkdeck {

namespace {

// A descriptor of its own on the same file, not a duplicate: a duplicate
// shares the open file and with it the recording's lock, which would then
// outlast the recording's close by as long as the sync takes.
int Reopen(int fd) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  return ::open(path, O_RDONLY | O_CLOEXEC);
}

}  // namespace

CSyncThread::CSyncThread(CSyncFunction sync) : m_sync(std::move(sync)) {}

CSyncThread::~CSyncThread() {
  if (!m_thread.joinable()) return;
  int expected = kEmpty;
  while (!m_slot.compare_exchange_weak(expected, kStop, std::memory_order_acq_rel)) {
    if (expected == kFull) m_slot.wait(kFull, std::memory_order_acquire);
    expected = kEmpty;
  }
  m_slot.notify_all();
  m_thread.join();
}

void CSyncThread::Request(int waveFd, int timeFd) {
  if (!m_thread.joinable()) {
    // Without a thread nothing is synced, as before there was one; the
    // recording itself goes on.
    try {
      m_thread = std::thread(&CSyncThread::Run, this);
    } catch (const std::system_error&) {
      return;
    }
  }
  if (m_slot.load(std::memory_order_acquire) != kEmpty) return;
  const int wave = Reopen(waveFd);
  const int time = wave < 0 ? -1 : Reopen(timeFd);
  if (time < 0) {
    if (wave >= 0) ::close(wave);
    return;
  }
  m_waveFd = wave;
  m_timeFd = time;
  m_pending.fetch_add(1, std::memory_order_acq_rel);
  m_slot.store(kFull, std::memory_order_release);
  m_slot.notify_all();
}

void CSyncThread::Run() {
  for (;;) {
    m_slot.wait(kEmpty, std::memory_order_acquire);
    if (m_slot.load(std::memory_order_acquire) == kStop) return;
    const int wave = m_waveFd;
    const int time = m_timeFd;
    m_slot.store(kEmpty, std::memory_order_release);
    // The destructor may be waiting for the slot to empty.
    m_slot.notify_all();
    m_sync(wave);
    m_sync(time);
    ::close(wave);
    ::close(time);
    m_pending.fetch_sub(1, std::memory_order_acq_rel);
  }
}

}  // namespace harkdeck
