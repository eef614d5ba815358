/*
 * Checks that `CWaveBlockCursor` hands out the numbered audio blocks after the wave header,
 * reading them in pieces of `kBlocksPerPiece`. It starts at a chosen first block and stops at the
 * count asked for, and `Failed` tells when the file runs short. Each block's leading four bytes
 * hold its number, read little-endian, so a test can compare the numbers returned with the ones
 * expected.
 */
#include "files/wave_block_cursor.h"

#include <gtest/gtest.h>

#include "files/wave_header.h"
#include "tests/unit/temp_folder.h"
#include "tests/unit/tool_recording_builder.h"

namespace harkdeck {
namespace {

class WaveBlockCursorTest : public ::testing::Test {
 protected:
  // A wave file of `blocks` numbered blocks and `extra` bytes after them.
  void Write(std::int64_t blocks, int extra = 0) {
    // The header is filler of the right length, so the blocks start exactly at `kWaveHeaderBytes`.
    std::string bytes(kWaveHeaderBytes, 'h');
    for (std::int64_t k = 0; k < blocks; ++k) bytes += BlockAudio(k);
    bytes.append(static_cast<std::size_t>(extra), 'x');
    folder.WriteBytes("a.wav", bytes);
    ASSERT_TRUE(file.Open(folder.Path("a.wav"), CByteFile::CMode::kRead));
  }

  std::vector<std::int64_t> ReadAll(CWaveBlockCursor& cursor) {
    std::vector<std::int64_t> numbers;
    while (const std::uint8_t* block = cursor.Next()) {
      numbers.push_back(GetLittleEndian<std::uint32_t>(block));
      // Others reading the file between blocks must not move the cursor.
      file.Seek(3, CByteFile::COrigin::kBegin);
    }
    return numbers;
  }

  CTempFolder folder;
  CByteFile file;
};

std::vector<std::int64_t> Numbers(std::int64_t count) {
  std::vector<std::int64_t> numbers;
  for (std::int64_t k = 0; k < count; ++k) numbers.push_back(k);
  return numbers;
}

TEST_F(WaveBlockCursorTest, ReadsTheWholeBlocksAskedForAcrossPieces) {
  // Two full pieces and three more blocks make the reads cross piece edges. Asking for 0, 1, all
  // but one or all of the blocks never reaches the trailing bytes.
  const std::int64_t blocks = CWaveBlockCursor::kBlocksPerPiece * 2 + 3;
  Write(blocks, 100);
  for (const std::int64_t wanted : {std::int64_t{0}, std::int64_t{1}, blocks - 1, blocks}) {
    SCOPED_TRACE(wanted);
    CWaveBlockCursor cursor(file, wanted);
    EXPECT_EQ(ReadAll(cursor), Numbers(wanted));
    EXPECT_FALSE(cursor.Failed());
    // Once the wanted blocks are used up, `Next` keeps returning null.
    EXPECT_EQ(cursor.Next(), nullptr);
  }
}

// A summary brought up to date reads on from the blocks it has.
TEST_F(WaveBlockCursorTest, StartsAtTheFirstBlockAskedFor) {
  const std::int64_t blocks = CWaveBlockCursor::kBlocksPerPiece + 7;
  Write(blocks);
  for (const std::int64_t first : {std::int64_t{1}, std::int64_t{100}, blocks - 1, blocks}) {
    SCOPED_TRACE(first);
    CWaveBlockCursor cursor(file, blocks, first);
    std::vector<std::int64_t> rest = Numbers(blocks);
    // The expected result drops the blocks before `first`; with first equal to blocks, nothing is
    // left.
    rest.erase(rest.begin(), rest.begin() + first);
    EXPECT_EQ(ReadAll(cursor), rest);
    EXPECT_FALSE(cursor.Failed());
  }
}

TEST_F(WaveBlockCursorTest, AFileShorterThanTheBlocksAskedForFails) {
  // Five whole blocks and a sixth one byte short: the five come back, then `Failed` reports the
  // missing one.
  Write(5, kBlockBytes - 1);
  CWaveBlockCursor cursor(file, 6);
  EXPECT_EQ(ReadAll(cursor), Numbers(5));
  EXPECT_TRUE(cursor.Failed());
}

}  // namespace
}  // namespace harkdeck
