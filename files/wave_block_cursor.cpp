/*
 * Reads whole audio blocks in order through a buffer of up to 256 blocks. Next returns a pointer
 * into the buffer and calls Fill once the next block lies past those held. Fill seeks to that
 * block's offset past the wave header before each read.
 */
#include "files/wave_block_cursor.h"

#include <algorithm>

#include "files/wave_format.h"
#include "files/wave_header.h"

namespace harkdeck {

CWaveBlockCursor::CWaveBlockCursor(CByteFile& file, std::int64_t blocks, std::int64_t first)
    : m_file(file),
      m_blocks(blocks),
      m_piece(static_cast<std::size_t>(
          std::clamp<std::int64_t>(blocks - first, 0, kBlocksPerPiece) * kBlockBytes)),
      m_pieceFirst(first),
      m_next(first) {}

const std::uint8_t* CWaveBlockCursor::Next() {
  if (m_next >= m_blocks) return nullptr;
  if (m_next >= m_pieceFirst + m_held && !Fill()) {
    m_failed = true;
    return nullptr;
  }
  return m_piece.data() + (m_next++ - m_pieceFirst) * kBlockBytes;
}

bool CWaveBlockCursor::Fill() {
  m_pieceFirst = m_next;
  m_held = 0;
  const std::int64_t wanted = std::min(kBlocksPerPiece, m_blocks - m_next);
  if (m_file.Seek(kWaveHeaderBytes + m_next * kBlockBytes, CByteFile::COrigin::kBegin) < 0) {
    return false;
  }
  const std::size_t got =
      m_file.Read(m_piece.data(), static_cast<std::size_t>(wanted * kBlockBytes));
  // A block cut short is dropped. Example: a read of 2204 bytes holds 0 blocks, so Fill fails and
  // Next marks the cursor failed.
  m_held = static_cast<std::int64_t>(got) / kBlockBytes;
  return m_held > 0;
}

}  // namespace harkdeck
