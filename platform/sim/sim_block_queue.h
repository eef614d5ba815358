#pragma once

#include <array>
#include <atomic>
#include <cstddef>

#include "platform/sound_devices.h"

namespace harkdeck {

// The headers queued on a simulated stream, in queue order. The recorder's
// thread pushes; one completing side at a time pops (the pacing thread, or the
// recorder's thread once that has been joined). Fixed storage and atomic ends,
// so neither side allocates or waits for the other.
class CSimBlockQueue {
 public:
  static constexpr std::size_t kCapacity = 16;

  // False when full.
  bool Push(CBlockHeader& header);
  // The oldest header, taken off the queue; null when none is queued.
  CBlockHeader* Pop();
  std::size_t Size() const;

 private:
  std::array<CBlockHeader*, kCapacity> m_slots{};
  std::atomic<std::size_t> m_head{0};
  std::atomic<std::size_t> m_tail{0};
};

}  // namespace harkdeck
