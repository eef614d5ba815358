#pragma once

#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

namespace harkdeck {

// Syncs a recording's two files to disk on a thread of its own, so that a slow
// disk never stalls the tick that asks for it. The thread works on
// descriptors of its own on the same files, which it closes itself, so the
// recording may be closed meanwhile; it touches nothing but those descriptors
// and the atomic slot.
class CSyncThread {
 public:
  using CSyncFunction = std::function<int(int fd)>;

  explicit CSyncThread(CSyncFunction sync = ::fdatasync);
  // Waits for the sync under way and the one asked for, so nothing asked for
  // is lost at exit.
  ~CSyncThread();
  CSyncThread(const CSyncThread&) = delete;
  CSyncThread& operator=(const CSyncThread&) = delete;

  // Syncs the wave file and then the time file, so a time record never
  // reaches the disk ahead of its audio. Returns at once. While the thread has
  // not yet taken the previous request the new one is dropped: that request
  // syncs the same files when it runs, and the next one comes soon.
  void Request(int waveFd, int timeFd);
  // False while a request is waiting or being synced: the thread then holds
  // descriptors of its own.
  bool Idle() const { return m_pending.load(std::memory_order_acquire) == 0; }

 private:
  void Run();

  // kEmpty: the tick may fill the slot; kFull: the thread may take it.
  enum : int { kEmpty, kFull, kStop };

  CSyncFunction m_sync;
  std::atomic<int> m_slot{kEmpty};
  // Requests taken into the slot and not yet synced and closed.
  std::atomic<int> m_pending{0};
  // Written only while the slot is empty, read only while it is full.
  int m_waveFd = -1;
  int m_timeFd = -1;
  std::thread m_thread;
};

}  // namespace harkdeck
