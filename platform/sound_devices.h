#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "files/wave_format.h"

namespace harkdeck {

// Result codes of the device operations, as the recorder reports them.
using MmResult = unsigned;
inline constexpr MmResult kMmNoError = 0;
inline constexpr MmResult kMmError = 1;
inline constexpr MmResult kMmBadDeviceId = 2;
inline constexpr MmResult kMmAllocated = 4;
inline constexpr MmResult kMmInvalidHandle = 5;
inline constexpr MmResult kMmNoDriver = 6;
inline constexpr MmResult kMmNoMemory = 7;
inline constexpr MmResult kWaveBadFormat = 32;
inline constexpr MmResult kWaveStillPlaying = 33;
inline constexpr MmResult kWaveUnprepared = 34;

inline constexpr std::uint32_t kHeaderDone = 1;
inline constexpr std::uint32_t kHeaderPrepared = 2;

inline constexpr int kDefaultDevice = -1;

// One queued block. The device's own thread may complete it: it writes
// bytesRecorded and then sets kHeaderDone with release order; the tick reads
// flags with acquire order before touching data. Nothing else is shared.
struct CBlockHeader {
  std::uint8_t* data = nullptr;
  std::uint32_t bufferLength = 0;
  std::atomic<std::uint32_t> bytesRecorded{0};
  std::atomic<std::uint32_t> flags{0};

  bool IsDone() const { return (flags.load(std::memory_order_acquire) & kHeaderDone) != 0; }
  bool IsPrepared() const { return (flags.load(std::memory_order_acquire) & kHeaderPrepared) != 0; }
};

struct CInputCaps {
  std::string name;
  std::uint32_t formats = 0;  // non-zero: usable
};

// What a capture stream that completes nothing says of itself. A card says
// nothing, and the ring's stall rule judges it; a pipe knows: quiet while its
// sender holds back (a squelch), ended once it has closed.
enum class CSourceState { kUnknown, kQuiet, kEnded };

// An open capture or playback stream. Blocks complete in the order they were
// queued: a capture block once filled, a playback block once played.
class ISoundStream {
 public:
  virtual ~ISoundStream() = default;
  virtual MmResult PrepareHeader(CBlockHeader& header) = 0;
  virtual MmResult Queue(CBlockHeader& header) = 0;
  // Capture opens paused and runs from here; playback runs from its first
  // queued block, and Start changes nothing for it.
  virtual MmResult Start() = 0;
  // Stops the stream at once; every queued header comes back done, captured
  // data dropped and unplayed blocks not heard.
  virtual MmResult Reset() = 0;
  virtual MmResult UnprepareHeader(CBlockHeader& header) = 0;
  virtual MmResult Close() = 0;
  virtual CSourceState SourceState() const { return CSourceState::kUnknown; }
};

// Inputs and outputs are numbered apart: input n and output n need not be
// the same card, and either may not exist. Device kDefaultDevice is the
// system's default of its kind.
class ISoundDevices {
 public:
  virtual ~ISoundDevices() = default;
  virtual int InputDeviceCount() = 0;
  virtual MmResult InputCaps(int device, CInputCaps* caps) = 0;
  virtual MmResult OpenInput(std::unique_ptr<ISoundStream>* out, int device,
                             const CWaveFormat& format) = 0;
  virtual MmResult OpenOutput(std::unique_ptr<ISoundStream>* out, int device,
                              const CWaveFormat& format) = 0;
};

}  // namespace harkdeck
