#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/sound_devices.h"

namespace harkdeck {

enum class CSimOperation { kInputCaps, kOpenInput, kOpenOutput, kPrepare, kQueue, kStart };

class CSimStream;

// A sound card in software. In manual pacing the test completes blocks one at
// a time; in real-time pacing a thread of the device's own completes one block
// every 0.2 s, as a real card does; fed, a thread of the caller's (a pipe's
// reader) completes a block with FeedInput whenever one has arrived. The
// completing thread touches only the queued headers and their buffers,
// `delivering`, `signal` and the feeding atomics; everything else here belongs
// to the recorder's thread.
class CSimSoundDevices final : public ISoundDevices {
 public:
  enum class CPacing { kManual, kRealTime, kFed };
  enum class CFeedResult {
    kTaken,         // into the next queued capture block, now done
    kNoRoom,        // capturing, but every block is waiting for the recorder
    kNotCapturing,  // no capture is running: the sound is not heard
  };
  struct CDevice {
    std::string name;
    bool usable = true;
  };
  // Fills a captured block. Called on the thread that completes the block,
  // which in real-time pacing must not allocate or wait.
  using CSignal = std::function<void(std::uint8_t* block, std::uint32_t count)>;

  explicit CSimSoundDevices(CPacing pacing = CPacing::kManual);
  ~CSimSoundDevices() override;

  int InputDeviceCount() override;
  MmResult InputCaps(int device, CInputCaps* caps) override;
  MmResult OpenInput(std::unique_ptr<ISoundStream>* out, int device,
                     const CWaveFormat& format) override;
  MmResult OpenOutput(std::unique_ptr<ISoundStream>* out, int device,
                      const CWaveFormat& format) override;

  // Every later call of that operation fails with the code, until cleared.
  void Fail(CSimOperation operation, MmResult code) { m_failures[operation] = code; }
  void ClearFailures() { m_failures.clear(); }
  // Only one call fails: the one after `after` further calls of the operation.
  void FailOnce(CSimOperation operation, MmResult code, int after = 0) {
    m_onceFailures[operation] = {after, code};
  }

  // Manual pacing: completes up to this many queued blocks, in queue order,
  // and gives how many it completed. Capture completes only once started.
  int CompleteInput(int blocks);
  int CompleteOutput(int blocks);

  // Blocks queued and not yet completed.
  // Fed pacing, on the feeding thread: completes the next queued capture block
  // with one block of sound. Does not allocate or wait.
  CFeedResult FeedInput(const std::uint8_t* block);
  // Fed pacing: nothing more will be fed; a capture stream says it has ended.
  void EndInput() { m_inputEnded.store(true, std::memory_order_release); }
  // Fed pacing: sound is fed again after an end.
  void ResumeInput() { m_inputEnded.store(false, std::memory_order_release); }

  int QueuedInput();
  int QueuedOutput();

  std::vector<CDevice> inputs{{"Simulated line input", true}};
  std::vector<CDevice> outputs{{"Simulated line output", true}};
  CSignal signal;
  // A device that has stopped delivering (unplugged) completes nothing.
  std::atomic<bool> delivering{true};
  // Manual pacing: a driver that hands every block back the moment it is
  // queued (a capture block once started).
  bool completeOnQueue = false;
  // Everything completed on the recorder's thread (manual pacing, or
  // completeOnQueue) was given to play, in order; the pacing thread keeps no
  // record, since it must not allocate.
  std::vector<std::uint8_t> played;
  // Off for long runs, where keeping everything played would only grow.
  bool keepPlayed = true;
  // An input that can come back is not there to open while it has ended.
  bool inputReturns = false;
  int lastInputDevice = 0;
  int lastOutputDevice = 0;
  CWaveFormat lastFormat;
  int openStreams = 0;

 private:
  friend class CSimStream;

  MmResult Failure(CSimOperation operation) const;

  CPacing m_pacing;
  std::map<CSimOperation, MmResult> m_failures;
  // Calls still to pass before the failure, and its code.
  mutable std::map<CSimOperation, std::pair<int, MmResult>> m_onceFailures;
  CSimStream* m_input = nullptr;
  CSimStream* m_output = nullptr;
  // The capture stream the feeding thread may complete, and whether it is
  // inside FeedInput: a stream stops being fed by clearing the first and then
  // waiting out the second, so no feed runs on into a stream that has stopped.
  std::atomic<CSimStream*> m_fed{nullptr};
  std::atomic<bool> m_feeding{false};
  std::atomic<bool> m_inputEnded{false};
};

}  // namespace harkdeck
