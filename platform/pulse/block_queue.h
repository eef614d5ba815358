#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/sound_devices.h"

namespace harkdeck {

// The headers queued on one stream, in queue order. A capture header is done
// once filled. A playback header is first handed to the server, byte by byte,
// and is done only once the server has played past its last byte, so done
// means heard. Fixed storage, so the audio thread never allocates; whoever
// touches it holds the stream's loop lock.
class CBlockQueue {
 public:
  static constexpr std::size_t kCapacity = 16;

  bool Empty() const { return m_count == 0; }
  bool Full() const { return m_count == kCapacity; }
  bool Contains(const CBlockHeader& header) const;
  void Push(CBlockHeader& header);

  // True while a queued header is still to be filled, or handed to the server.
  bool HasPending() const { return m_handedOver < m_count; }
  // The oldest such header, and how far it has been filled or handed over.
  CBlockHeader& Pending() const { return *m_slots[(m_head + m_handedOver) % kCapacity]; }
  std::uint32_t& PendingOffset() { return m_pendingOffset; }
  // Capture: hands the oldest header back done with this many bytes in it.
  void CompleteFront(std::uint32_t bytes);
  // Playback: the pending header is all with the server, and ends at this
  // byte of the stream.
  void HandOver(std::uint64_t endInStream);
  // True while a header handed over waits for the server to play it.
  bool AwaitsPlaying() const { return m_handedOver > 0; }
  // Hands back done, whole, every header handed over that ends at or before
  // this byte of the stream.
  void CompletePlayed(std::uint64_t playedInStream);
  // Hands every queued header back done and empty.
  void ReturnAll();

 private:
  std::array<CBlockHeader*, kCapacity> m_slots{};
  // Where each header handed over ends in the stream, by slot.
  std::array<std::uint64_t, kCapacity> m_ends{};
  std::size_t m_head = 0;
  std::size_t m_count = 0;
  // The oldest headers, already all with the server.
  std::size_t m_handedOver = 0;
  std::uint32_t m_pendingOffset = 0;
};

}  // namespace harkdeck
