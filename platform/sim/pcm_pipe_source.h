#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "files/wave_format.h"
#include "platform/sim/pcm_converter.h"
#include "platform/sim/sim_sound_devices.h"

namespace harkdeck {

// Raw PCM read from a pipe (or any file) as another program writes it, in
// real time from a radio, converted and fed to a simulated card block by
// block as it arrives: the pipe sets the pace. A pause in the pipe is only
// quiet. Its end or a read error ends the input; the last partial block is
// padded with silence, so no sound that arrived is lost. A named FIFO is
// opened again after its writer has gone, and its input comes back with the
// next writer's sound.
class CPcmPipeSource {
 public:
  // "-" reads standard input. Throws std::runtime_error when the file cannot
  // be opened or the resampler cannot be made.
  CPcmPipeSource(const std::string& path, const CPcmLayout& layout, CSimSoundDevices& devices);
  ~CPcmPipeSource();
  CPcmPipeSource(const CPcmPipeSource&) = delete;
  CPcmPipeSource& operator=(const CPcmPipeSource&) = delete;

  bool CanReturn() const { return m_fifo; }

 private:
  void Read();
  // After the input's end: the rest handed on, and the card told.
  bool End();
  // Hands the samples on a block at a time; false once asked to stop.
  bool Take(const std::vector<std::uint8_t>& samples);
  // Waits until the recorder has a block free, a capture stops, or stopping.
  bool Deliver();
  // Waits up to `ms` for the stop pipe; true when stopping.
  bool Stopping(int ms) const;

  CSimSoundDevices& m_devices;
  CPcmLayout m_layout;
  CPcmConverter m_converter;
  int m_fd = -1;
  bool m_ownsFd = false;
  std::string m_path;
  bool m_fifo = false;
  int m_stop[2] = {-1, -1};
  std::vector<std::uint8_t> m_chunk;
  std::size_t m_chunkFill = 0;
  std::array<std::uint8_t, kBlockBytes> m_block{};
  std::size_t m_blockFill = 0;
  std::thread m_reader;
};

}  // namespace harkdeck
