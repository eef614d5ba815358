/*
 * Keeps one ring of kRingSlots block buffers and headers around a single sound stream, used by
 * capture or playback. OpenInput or OpenOutput fills the buffers with silence and opens the
 * stream; Prime then gives each slot a header, fills it, prepares it and queues it; Start runs the
 * device. Each tick calls Service, which takes completed headers from m_index in slot order, hands
 * each to the caller and queues it again. Release stops the device before it frees headers and
 * buffers.
 */
#include "recording/block_ring.h"

namespace harkdeck {

CBlockRing g_blockRing;

void CBlockRing::Allocate() {
  // Refilled on every open, so a reopened ring starts from silence and not from the last
  // recording's audio.
  for (auto& buffer : m_buffers) buffer.assign(kBlockBytes, kSilence);
  m_index = 0;
}

MmResult CBlockRing::OpenInput(ISoundDevices& devices, int device, const CWaveFormat& format) {
  Allocate();
  return devices.OpenInput(&m_device, device, format);
}

MmResult CBlockRing::OpenOutput(ISoundDevices& devices, int device, const CWaveFormat& format) {
  Allocate();
  MmResult result = devices.OpenOutput(&m_device, device, format);
  // Only an unknown device number falls back, and only when it was not already the default; any
  // other failure is returned as it came. Device 3 with kMmBadDeviceId is tried again as
  // kDefaultDevice, and that second result is returned.
  if (result == kMmBadDeviceId && device != kDefaultDevice) {
    result = devices.OpenOutput(&m_device, kDefaultDevice, format);
  }
  return result;
}

bool CBlockRing::Prime(const CFill& fill, const CReport& report) {
  bool allQueued = true;
  for (std::size_t slot = 0; slot < kRingSlots; ++slot) {
    // A new header each time starts with flags at zero, so no slot reads as done before the device
    // completes it.
    auto header = std::make_unique<CBlockHeader>();
    header->data = m_buffers[slot].data();
    header->bufferLength = kBlockBytes;
    m_headers[slot] = std::move(header);
    CBlockHeader& primed = *m_headers[slot];
    if (fill) fill(primed.data);
    // A failed prepare is only reported; only a failed queue makes Prime return false.
    if (const MmResult result = m_device->PrepareHeader(primed); result != kMmNoError) {
      report("On preparing buffer ..", result);
    }
    if (const MmResult result = m_device->Queue(primed); result != kMmNoError) {
      report(kAddingBufferPrefix, result);
      allQueued = false;
    }
  }
  // Slots were queued from 0, so the device completes slot 0 first.
  m_index = 0;
  m_ticksWithoutBlock = 0;
  return allQueued;
}

MmResult CBlockRing::Start() { return m_device->Start(); }

CServiceResult CBlockRing::Service(const CTake& take) {
  // Read before the blocks: a source delivers all it has before it says it
  // has ended, so none of its last blocks is left behind.
  const CSourceState source = m_device->SourceState();
  bool moved = false;
  for (int serviced = 0; serviced < kMaxBlocksPerService; ++serviced) {
    CBlockHeader* header = m_headers[static_cast<std::size_t>(m_index)].get();
    // Later slots complete after this one, so the pass stops at the first slot that is missing or
    // not done.
    if (header == nullptr || !header->IsDone()) break;
    switch (take(*header)) {
      case CBlockOutcome::kEnded:
        // Returns without queuing again or advancing, because the ring has been released.
        return {CServiceEnd::kEnded};
      case CBlockOutcome::kMoved:
        moved = true;
        break;
      case CBlockOutcome::kEmpty:
        break;
    }
    // A header left done would be taken again on every pass.
    if (const MmResult result = m_device->Queue(*header); result != kMmNoError) {
      return {CServiceEnd::kRequeueFailed, result};
    }
    m_index = (m_index + 1) % kRingSlots;
  }

  if (moved) {
    m_ticksWithoutBlock = 0;
    return {};
  }
  // The source is consulted only on a tick where nothing moved. With a limit of 27, the 27th such
  // tick in a row in the unknown state reports a stall.
  switch (source) {
    case CSourceState::kEnded:
      return {CServiceEnd::kSourceEnded};
    case CSourceState::kQuiet:
      m_ticksWithoutBlock = 0;
      break;
    case CSourceState::kUnknown:
      if (++m_ticksWithoutBlock >= kStalledTickLimit) return {CServiceEnd::kStalled};
      break;
  }
  return {};
}

void CBlockRing::Release() {
  if (m_device) {
    // Reset hands every queued header back as done, so each can be unprepared before Close.
    m_device->Reset();
    for (const auto& header : m_headers) {
      if (header && header->IsPrepared()) m_device->UnprepareHeader(*header);
    }
    m_device->Close();
    m_device.reset();
  }
  // Only once the device is closed: until then its thread may still write
  // into a queued header.
  m_headers = {};
  // Swapping with an empty vector frees the storage, so HasBuffers is false afterwards.
  for (auto& buffer : m_buffers) std::vector<std::uint8_t>().swap(buffer);
  m_index = 0;
  m_ticksWithoutBlock = 0;
}

}  // namespace harkdeck
