/*
 * A fixed ring of header pointers for one pushing and one popping thread. Head and tail only ever
 * grow, their difference is the count and a slot is its index modulo kCapacity, so neither side
 * needs a lock.
 */
#include "platform/sim/sim_block_queue.h"

namespace harkdeck {

bool CSimBlockQueue::Push(CBlockHeader& header) {
  const std::size_t tail = m_tail.load(std::memory_order_relaxed);
  // Exactly kCapacity apart is full; unsigned wraparound of both counters keeps the difference
  // right.
  if (tail - m_head.load(std::memory_order_acquire) == kCapacity) return false;
  m_slots[tail % kCapacity] = &header;
  m_tail.store(tail + 1, std::memory_order_release);
  return true;
}

CBlockHeader* CSimBlockQueue::Pop() {
  const std::size_t head = m_head.load(std::memory_order_relaxed);
  if (head == m_tail.load(std::memory_order_acquire)) return nullptr;
  CBlockHeader* header = m_slots[head % kCapacity];
  m_head.store(head + 1, std::memory_order_release);
  return header;
}

std::size_t CSimBlockQueue::Size() const {
  return m_tail.load(std::memory_order_acquire) - m_head.load(std::memory_order_acquire);
}

}  // namespace harkdeck
