/*
 * Keeps a fixed ring of header pointers and marks each one done as it leaves the front. Capture
 * headers leave once filled; playback headers leave once the played position reaches the stream
 * end recorded for them at hand-over.
 */
#include "platform/pulse/block_queue.h"

namespace harkdeck {

namespace {

// The release on the flag makes the byte count stored just before it visible to any thread that
// sees the done bit.
void MarkDone(CBlockHeader& header, std::uint32_t bytes) {
  header.bytesRecorded.store(bytes, std::memory_order_relaxed);
  header.flags.fetch_or(kHeaderDone, std::memory_order_release);
}

}  // namespace

bool CBlockQueue::Contains(const CBlockHeader& header) const {
  for (std::size_t i = 0; i < m_count; ++i) {
    if (m_slots[(m_head + i) % kCapacity] == &header) return true;
  }
  return false;
}

void CBlockQueue::Push(CBlockHeader& header) {
  m_slots[(m_head + m_count) % kCapacity] = &header;
  ++m_count;
}

void CBlockQueue::CompleteFront(std::uint32_t bytes) {
  CBlockHeader& header = *m_slots[m_head];
  m_head = (m_head + 1) % kCapacity;
  --m_count;
  // A handed-over front only lowers the handed-over count. Otherwise the front was the pending
  // header, so its fill offset restarts at zero for the next one.
  if (m_handedOver > 0) {
    --m_handedOver;
  } else {
    m_pendingOffset = 0;
  }
  MarkDone(header, bytes);
}

void CBlockQueue::HandOver(std::uint64_t endInStream) {
  m_ends[(m_head + m_handedOver) % kCapacity] = endInStream;
  ++m_handedOver;
  m_pendingOffset = 0;
}

void CBlockQueue::CompletePlayed(std::uint64_t playedInStream) {
  while (m_handedOver > 0 && m_ends[m_head] <= playedInStream) {
    CompleteFront(m_slots[m_head]->bufferLength);
  }
}

void CBlockQueue::ReturnAll() {
  while (!Empty()) CompleteFront(0);
  m_handedOver = 0;
  m_pendingOffset = 0;
}

}  // namespace harkdeck
