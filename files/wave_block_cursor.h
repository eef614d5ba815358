#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/byte_file.h"

namespace harkdeck {

// The whole blocks of a recording's audio read in order through a buffer of
// many blocks, so a day of audio is read in large pieces.
class CWaveBlockCursor {
 public:
  static constexpr std::int64_t kBlocksPerPiece = 256;

  // Reads from block `first` and no further than the first `blocks` blocks.
  // Seeks before every piece, so the file may be read elsewhere between calls.
  CWaveBlockCursor(CByteFile& file, std::int64_t blocks, std::int64_t first = 0);

  // The next block's kBlockBytes bytes, valid until the next call; null past
  // the last block or when the read fails.
  const std::uint8_t* Next();
  // The file ended or failed before the blocks the cursor was to read.
  bool Failed() const { return m_failed; }

 private:
  bool Fill();

  CByteFile& m_file;
  std::int64_t m_blocks;
  std::vector<std::uint8_t> m_piece;
  std::int64_t m_pieceFirst = 0;
  std::int64_t m_held = 0;
  std::int64_t m_next = 0;
  bool m_failed = false;
};

}  // namespace harkdeck
