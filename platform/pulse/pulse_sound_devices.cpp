/*
 * Maps the recorder's device numbers and stream calls onto the sound server. Input counts and
 * names come from a source listing cached in m_sources. Each open lists sources or sinks afresh,
 * finds the server name for the number, and opens a CPulseStream in the matching direction,
 * wrapped as an ISoundStream. Allocation failures along that path come back as kMmNoMemory instead
 * of escaping.
 */
#include "platform/pulse/pulse_sound_devices.h"

#include <new>

#include "platform/pulse/pulse_errors.h"
#include "platform/pulse/pulse_stream.h"

namespace harkdeck {

namespace {

// Every PCM layout the caps record can name: the server converts as needed.
constexpr std::uint32_t kAllFormats = 0x00000FFFu;

// Forwards each stream call to its CPulseStream; Close always reports success because the stream's
// close gives no result.
class CPulseWave final : public ISoundStream {
 public:
  explicit CPulseWave(CPulseStream::CDirection direction) : stream(direction) {}

  CPulseStream stream;

  MmResult PrepareHeader(CBlockHeader& header) override { return stream.Prepare(header); }
  MmResult Queue(CBlockHeader& header) override { return stream.Queue(header); }
  MmResult Start() override { return stream.Start(); }
  MmResult Reset() override { return stream.Reset(); }
  MmResult UnprepareHeader(CBlockHeader& header) override { return stream.Unprepare(header); }
  MmResult Close() override {
    stream.Close();
    return kMmNoError;
  }
};

// The server's name of device n of the listing, or null for the default.
MmResult DeviceName(int device, MmResult (*list)(std::vector<CPulseDevice>*),
                    std::vector<CPulseDevice>* devices, const char** name) {
  *name = nullptr;
  // The default device leaves name null, which Open takes as the server's default, and skips the
  // listing altogether.
  if (device == kDefaultDevice) return kMmNoError;
  if (device < 0) return kMmBadDeviceId;
  // The name points into devices, so the caller must keep that vector alive until the stream is
  // opened.
  if (const MmResult result = list(devices); result != kMmNoError) return result;
  if (static_cast<std::size_t>(device) >= devices->size()) return kMmBadDeviceId;
  *name = (*devices)[static_cast<std::size_t>(device)].name.c_str();
  return kMmNoError;
}

}  // namespace

int CPulseSoundDevices::InputDeviceCount() {
  // A failed listing counts as zero inputs, and the emptied cache makes the next InputCaps list
  // again.
  if (ListPulseSources(&m_sources) != kMmNoError) m_sources.clear();
  return static_cast<int>(m_sources.size());
}

MmResult CPulseSoundDevices::InputCaps(int device, CInputCaps* caps) {
  // An empty cache, as before any count or after a failed one, is filled here, and device numbers
  // then follow this listing.
  if (m_sources.empty()) {
    if (const MmResult result = ListPulseSources(&m_sources); result != kMmNoError) return result;
  }
  if (device < 0 || static_cast<std::size_t>(device) >= m_sources.size()) return kMmBadDeviceId;
  try {
    caps->name = m_sources[static_cast<std::size_t>(device)].description;
  } catch (const std::bad_alloc&) {
    return kMmNoMemory;
  }
  caps->formats = kAllFormats;
  return kMmNoError;
}

MmResult CPulseSoundDevices::OpenInput(std::unique_ptr<ISoundStream>* out, int device,
                                       const CWaveFormat& format) {
  CSampleLayout layout;
  // The format is checked before any listing, so a bad format never reaches the server.
  if (!SampleLayoutFromFormat(format, &layout)) return kWaveBadFormat;
  try {
    std::vector<CPulseDevice> sources;
    const char* name = nullptr;
    if (const MmResult result = DeviceName(device, ListPulseSources, &sources, &name);
        result != kMmNoError) {
      return result;
    }
    auto wave = std::make_unique<CPulseWave>(CPulseStream::CDirection::kRecord);
    // On failure wave is destroyed, and its stream's destructor closes whatever Open had already
    // set up.
    if (const MmResult result = wave->stream.Open(name, layout); result != kMmNoError)
      return result;
    *out = std::move(wave);
    return kMmNoError;
  } catch (const std::bad_alloc&) {
    return kMmNoMemory;
  }
}

MmResult CPulseSoundDevices::OpenOutput(std::unique_ptr<ISoundStream>* out, int device,
                                        const CWaveFormat& format) {
  CSampleLayout layout;
  if (!SampleLayoutFromFormat(format, &layout)) return kWaveBadFormat;
  try {
    std::vector<CPulseDevice> sinks;
    const char* name = nullptr;
    if (const MmResult result = DeviceName(device, ListPulseSinks, &sinks, &name);
        result != kMmNoError) {
      return result;
    }
    auto wave = std::make_unique<CPulseWave>(CPulseStream::CDirection::kPlayback);
    if (const MmResult result = wave->stream.Open(name, layout); result != kMmNoError)
      return result;
    *out = std::move(wave);
    return kMmNoError;
  } catch (const std::bad_alloc&) {
    return kMmNoMemory;
  }
}

}  // namespace harkdeck
