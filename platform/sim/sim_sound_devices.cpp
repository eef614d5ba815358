/*
 * Implements the simulated card: each open stream is a CSimStream holding its own queue of
 * headers, and blocks are completed by the test through CompleteInput and CompleteOutput, by the
 * stream's pacing thread every period, or by a reader thread through FeedInput. Every guarded
 * operation first asks Failure, so injected codes come back before any other check. Opening
 * records the stream in m_input or m_output, which allows one stream of each direction and routes
 * the Complete, Queued and Feed calls; Close clears it. Reset and Close stop pacing and feeding
 * before draining the queue, so the drain is the only side popping.
 */
#include "platform/sim/sim_sound_devices.h"

#include <chrono>
#include <cstring>
#include <semaphore>
#include <thread>

#include "platform/sim/sim_block_queue.h"

namespace harkdeck {

namespace {

// One block completed per period in real-time pacing.
constexpr auto kBlockPeriod = std::chrono::milliseconds(200);

// The count is written before the release of the done flag, so a reader that sees kHeaderDone with
// acquire order also sees the count and the data written into the block.
void MarkDone(CBlockHeader& header, std::uint32_t bytes) {
  header.bytesRecorded.store(bytes, std::memory_order_relaxed);
  header.flags.fetch_or(kHeaderDone, std::memory_order_release);
}

}  // namespace

// One simulated stream of either direction. In real-time pacing its thread
// completes one block per period from the lock-free queue and waits only on
// a semaphore that stopping releases, never on the recorder's thread.
class CSimStream final : public ISoundStream {
 public:
  enum class CDirection { kInput, kOutput };

  // Only a capture stream is fed; under fed pacing a playback stream completes only through
  // CompleteOutput or completeOnQueue.
  CSimStream(CSimSoundDevices& devices, CDirection direction, CSimSoundDevices::CPacing pacing)
      : m_devices(devices),
        m_direction(direction),
        m_realTime(pacing == CSimSoundDevices::CPacing::kRealTime),
        m_fed(pacing == CSimSoundDevices::CPacing::kFed && direction == CDirection::kInput) {
    // Playback runs from its first queued block without Start, so its pacing starts at
    // construction.
    if (m_realTime && m_direction == CDirection::kOutput) StartPacing();
  }
  ~CSimStream() override { Close(); }
  CSimStream(const CSimStream&) = delete;
  CSimStream& operator=(const CSimStream&) = delete;

  MmResult PrepareHeader(CBlockHeader& header) override {
    if (const MmResult failure = m_devices.Failure(CSimOperation::kPrepare); failure != kMmNoError)
      return failure;
    header.flags.fetch_or(kHeaderPrepared, std::memory_order_acq_rel);
    return kMmNoError;
  }

  MmResult Queue(CBlockHeader& header) override {
    if (const MmResult failure = m_devices.Failure(CSimOperation::kQueue); failure != kMmNoError)
      return failure;
    if (!header.IsPrepared()) return kWaveUnprepared;
    // Only the recorder's thread pushes, so after this check the Push below cannot fail.
    if (m_queue.Size() == CSimBlockQueue::kCapacity) return kMmNoMemory;
    // Cleared so the recorder sees the header pending until it is completed again.
    header.flags.fetch_and(~kHeaderDone, std::memory_order_acq_rel);
    m_queue.Push(header);
    // Completes the oldest queued header, not necessarily this one; an unstarted capture completes
    // nothing here.
    if (m_devices.completeOnQueue) Complete(1);
    return kMmNoError;
  }

  MmResult Start() override {
    if (m_direction == CDirection::kOutput) return kMmNoError;
    if (const MmResult failure = m_devices.Failure(CSimOperation::kStart); failure != kMmNoError)
      return failure;
    m_started.store(true, std::memory_order_release);
    // Up to all queued capture blocks come back at once, since capture could complete none before
    // Start.
    if (m_devices.completeOnQueue) Complete(static_cast<int>(CSimBlockQueue::kCapacity));
    if (m_realTime) StartPacing();
    // Published to FeedInput only after m_started is set, so a feed never finds the stream
    // unstarted.
    if (m_fed) m_devices.m_fed.store(this);
    return kMmNoError;
  }

  MmResult Reset() override {
    ReturnAll();
    // Output plays on whatever is queued after a reset; input waits for Start.
    if (m_realTime && m_direction == CDirection::kOutput) StartPacing();
    return kMmNoError;
  }

  MmResult UnprepareHeader(CBlockHeader& header) override {
    header.flags.fetch_and(~kHeaderPrepared, std::memory_order_acq_rel);
    return kMmNoError;
  }

  MmResult Close() override {
    ReturnAll();
    // A reference to the device's slot, so clearing it clears the device's own pointer. A second
    // Close, as from the destructor after an explicit one, finds the slot no longer pointing here
    // and leaves openStreams alone.
    CSimStream*& open = m_direction == CDirection::kInput ? m_devices.m_input : m_devices.m_output;
    if (open == this) {
      open = nullptr;
      --m_devices.openStreams;
    }
    return kMmNoError;
  }

  CSourceState SourceState() const override {
    // Only a fed capture knows its source; it reports ended or quiet from the device's flag.
    if (!m_fed) return CSourceState::kUnknown;
    return m_devices.m_inputEnded.load(std::memory_order_acquire) ? CSourceState::kEnded
                                                                  : CSourceState::kQuiet;
  }

  // On the feeding thread, while this stream is the one fed.
  bool Feed(const std::uint8_t* block) {
    // The oldest queued header; none queued gives false, which FeedInput reports as kNoRoom. The
    // block must hold at least bufferLength bytes.
    CBlockHeader* header = m_queue.Pop();
    if (header == nullptr) return false;
    std::memcpy(header->data, block, header->bufferLength);
    MarkDone(*header, header->bufferLength);
    return true;
  }

  // On the recorder's thread, where the played record may grow.
  int Complete(int blocks) {
    // Stops at the first block that cannot complete: asked for 5 with 3 queued, it returns 3.
    int done = 0;
    while (done < blocks && CompleteNext(true)) ++done;
    return done;
  }

  int Queued() const { return static_cast<int>(m_queue.Size()); }

 private:
  // An unstarted capture or a device that stopped delivering completes nothing and leaves the
  // header queued. Playback is appended to played only on the recorder's thread, since the pacing
  // thread must not allocate.
  bool CompleteNext(bool onRecorderThread) {
    if (m_direction == CDirection::kInput && !m_started.load(std::memory_order_acquire))
      return false;
    if (!m_devices.delivering.load(std::memory_order_acquire)) return false;
    CBlockHeader* header = m_queue.Pop();
    if (header == nullptr) return false;
    if (m_direction == CDirection::kInput) {
      if (m_devices.signal) {
        m_devices.signal(header->data, header->bufferLength);
      } else {
        std::memset(header->data, kSilence, header->bufferLength);
      }
    } else if (onRecorderThread && m_devices.keepPlayed) {
      m_devices.played.insert(m_devices.played.end(), header->data,
                              header->data + header->bufferLength);
    }
    MarkDone(*header, header->bufferLength);
    return true;
  }

  // Stops the pacing thread first, so that the queue has one completing side.
  void ReturnAll() {
    // Feeding is stopped too, so that the drain below is the only side that pops.
    StopPacing();
    StopFeeding();
    // Cleared so a later Complete on this capture does nothing until Start.
    m_started.store(false, std::memory_order_release);
    while (CBlockHeader* header = m_queue.Pop()) MarkDone(*header, 0);
  }

  void StartPacing() {
    // Each deadline moves on by a fixed period from the last one, not from when the work ended, so
    // lateness does not add up; after a late wake the passed deadlines return at once and blocks
    // complete back to back.
    m_thread = std::thread([this] {
      auto next = std::chrono::steady_clock::now() + kBlockPeriod;
      while (!m_stop.try_acquire_until(next)) {
        CompleteNext(false);
        next += kBlockPeriod;
      }
    });
  }

  void StopPacing() {
    if (!m_thread.joinable()) return;
    // The thread takes this count as it leaves, so the semaphore is back at zero for the next
    // StartPacing.
    m_stop.release();
    m_thread.join();
  }

  void StopFeeding() {
    CSimStream* self = this;
    // Clears the fed stream only when it is this one; then waits until any FeedInput that already
    // loaded the old pointer has left.
    if (!m_devices.m_fed.compare_exchange_strong(self, nullptr)) return;
    while (m_devices.m_feeding.load()) std::this_thread::yield();
  }

  CSimSoundDevices& m_devices;
  CDirection m_direction;
  bool m_realTime;
  bool m_fed;
  CSimBlockQueue m_queue;
  std::atomic<bool> m_started{false};
  std::binary_semaphore m_stop{0};
  std::thread m_thread;
};

CSimSoundDevices::CSimSoundDevices(CPacing pacing) : m_pacing(pacing) {}

CSimSoundDevices::~CSimSoundDevices() = default;

// A once-failure counts down: FailOnce(op, code, 2) lets two calls pass (2 to 1, 1 to 0) and fails
// the third, then is erased. Until it fires, calls fall through to the lasting failures; the
// counter is mutable because Failure is const.
MmResult CSimSoundDevices::Failure(CSimOperation operation) const {
  if (const auto once = m_onceFailures.find(operation); once != m_onceFailures.end()) {
    if (once->second.first-- == 0) {
      const MmResult code = once->second.second;
      m_onceFailures.erase(once);
      return code;
    }
  }
  const auto found = m_failures.find(operation);
  return found == m_failures.end() ? kMmNoError : found->second;
}

int CSimSoundDevices::InputDeviceCount() { return static_cast<int>(inputs.size()); }

MmResult CSimSoundDevices::InputCaps(int device, CInputCaps* caps) {
  if (const MmResult failure = Failure(CSimOperation::kInputCaps); failure != kMmNoError)
    return failure;
  // Injected failures win over a bad device number.
  if (device < 0 || device >= InputDeviceCount()) return kMmBadDeviceId;
  caps->name = inputs[static_cast<std::size_t>(device)].name;
  // A usable device reports a non-zero format mask, an unusable one zero.
  caps->formats = inputs[static_cast<std::size_t>(device)].usable ? 0x00000FFFu : 0u;
  return kMmNoError;
}

namespace {

// Device n of the list, or the default when there is any device at all.
bool DeviceExists(const std::vector<CSimSoundDevices::CDevice>& devices, int device) {
  if (device == kDefaultDevice) return !devices.empty();
  return device >= 0 && static_cast<std::size_t>(device) < devices.size();
}

}  // namespace

MmResult CSimSoundDevices::OpenInput(std::unique_ptr<ISoundStream>* out, int device,
                                     const CWaveFormat& format) {
  if (const MmResult failure = Failure(CSimOperation::kOpenInput); failure != kMmNoError)
    return failure;
  if (!DeviceExists(inputs, device)) return kMmBadDeviceId;
  // While an input that can return has ended, opening it fails as if no driver were there.
  if (inputReturns && m_inputEnded.load(std::memory_order_acquire)) return kMmNoDriver;
  if (m_input != nullptr) return kMmAllocated;
  auto stream = std::make_unique<CSimStream>(*this, CSimStream::CDirection::kInput, m_pacing);
  m_input = stream.get();
  ++openStreams;
  // Kept for tests to inspect; lastFormat is shared by both directions, so the latest open of
  // either wins.
  lastInputDevice = device;
  lastFormat = format;
  *out = std::move(stream);
  return kMmNoError;
}

MmResult CSimSoundDevices::OpenOutput(std::unique_ptr<ISoundStream>* out, int device,
                                      const CWaveFormat& format) {
  if (const MmResult failure = Failure(CSimOperation::kOpenOutput); failure != kMmNoError)
    return failure;
  if (!DeviceExists(outputs, device)) return kMmBadDeviceId;
  if (m_output != nullptr) return kMmAllocated;
  auto stream = std::make_unique<CSimStream>(*this, CSimStream::CDirection::kOutput, m_pacing);
  m_output = stream.get();
  ++openStreams;
  lastOutputDevice = device;
  lastFormat = format;
  *out = std::move(stream);
  return kMmNoError;
}

int CSimSoundDevices::CompleteInput(int blocks) {
  return m_input == nullptr ? 0 : m_input->Complete(blocks);
}

int CSimSoundDevices::CompleteOutput(int blocks) {
  return m_output == nullptr ? 0 : m_output->Complete(blocks);
}

CSimSoundDevices::CFeedResult CSimSoundDevices::FeedInput(const std::uint8_t* block) {
  // Set before m_fed is loaded, so either this call sees the pointer already cleared or
  // StopFeeding sees this flag and waits.
  m_feeding.store(true);
  CSimStream* stream = m_fed.load();
  CFeedResult result = CFeedResult::kNotCapturing;
  if (stream != nullptr) result = stream->Feed(block) ? CFeedResult::kTaken : CFeedResult::kNoRoom;
  m_feeding.store(false);
  return result;
}

int CSimSoundDevices::QueuedInput() { return m_input == nullptr ? 0 : m_input->Queued(); }

int CSimSoundDevices::QueuedOutput() { return m_output == nullptr ? 0 : m_output->Queued(); }

}  // namespace harkdeck
