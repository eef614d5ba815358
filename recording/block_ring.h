#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "files/wave_format.h"
#include "platform/sound_devices.h"

namespace harkdeck {

// The prefix of the message for a block the device would not take.
inline constexpr char kAddingBufferPrefix[] = "On adding buffer ..";

// What the tick made of one completed block.
enum class CBlockOutcome {
  kMoved,  // sound went through: the device is alive
  kEmpty,  // the device handed the block back with nothing in it
  kEnded,  // the block ended the recording or playback, which released the ring
};

// Why one service of the ring returned.
enum class CServiceEnd {
  kCaughtUp,       // no completed block is left, or the per-service limit was met
  kEnded,          // a block ended the recording or playback
  kRequeueFailed,  // the device refused a block back; `code` says why
  kStalled,        // the device has completed nothing for about five seconds
  kSourceEnded,    // the device's sound has ended for good (its pipe closed)
};

struct CServiceResult {
  CServiceEnd end = CServiceEnd::kCaughtUp;
  MmResult code = kMmNoError;
};

// The four-block ring of capture and of playback, which never run together:
// the buffers, their headers, the device and the slot awaited next. Slots are
// queued in slot order and the device completes them in queue order, so
// servicing strictly by the index follows the device.
class CBlockRing {
 public:
  // A device holds at most the four queued blocks. More than twice that in
  // one service means one that completes a block as soon as it is queued
  // again, and the tick must not spin on it.
  static constexpr int kMaxBlocksPerService = 2 * kRingSlots;
  // A device that completes no block for about five seconds of ticks has gone
  // away (unplugged, sound server ended); a running one completes five a second.
  static constexpr int kStalledTickLimit = 27;

  using CFill = std::function<void(std::uint8_t* block)>;
  using CReport = std::function<void(const char* prefix, MmResult code)>;
  using CTake = std::function<CBlockOutcome(CBlockHeader& header)>;

  // Both allocate the four buffers, holding silence, and open the device.
  MmResult OpenInput(ISoundDevices& devices, int device, const CWaveFormat& format);
  // Inputs and outputs are numbered apart, so the chosen card's number may
  // name no output device: then the default output plays.
  MmResult OpenOutput(ISoundDevices& devices, int device, const CWaveFormat& format);
  // Gives every slot a header, fills its buffer (fill may be empty), prepares
  // it and queues it, in slot order. A failing call goes to report and does
  // not stop the loop; true when all four slots were queued.
  bool Prime(const CFill& fill, const CReport& report);
  MmResult Start();
  // Hands each completed slot in ring order to take and queues it again, at
  // most kMaxBlocksPerService of them, and counts the ticks in a row in which
  // no sound went through. A source that says it is only quiet never stalls.
  CServiceResult Service(const CTake& take);
  // Stops and closes the device, then frees the headers and the buffers.
  void Release();

  bool IsOpen() const { return m_device != nullptr; }
  bool HasBuffers() const { return !m_buffers[0].empty(); }
  // An empty first slot means that no headers exist.
  bool HasHeaders() const { return m_headers[0] != nullptr; }
  int Index() const { return m_index; }
  CBlockHeader* Header(int slot) const { return m_headers[static_cast<std::size_t>(slot)].get(); }

 private:
  void Allocate();

  std::array<std::vector<std::uint8_t>, kRingSlots> m_buffers;
  std::array<std::unique_ptr<CBlockHeader>, kRingSlots> m_headers;
  std::unique_ptr<ISoundStream> m_device;
  int m_index = 0;
  int m_ticksWithoutBlock = 0;
};

extern CBlockRing g_blockRing;

}  // namespace harkdeck
