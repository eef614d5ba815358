/*
 * Tests what CRecordingWriter leaves on disk. It creates a wave and time file pair named from the
 * begin time, appends audio blocks with one time record each, and finishes the headers. Further
 * tests cover taken names, links, failed creates, failed appends, the audio cap and abandonment.
 * Each test runs in UTC inside its own temporary folder. CFileSizeLimit makes writes past a given
 * file size fail with EFBIG, which is how these tests bring about write faults.
 */
#include "files/recording_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "files/little_endian.h"
#include "tests/unit/file_size_limit.h"
#include "tests/unit/temp_folder.h"
#include "tests/unit/time_zone.h"

namespace harkdeck {
namespace {

// 2023-11-14 22:13:20 UTC: named 1114221320.
constexpr Time64 kBegin = 1'700'000'000;

class RecordingWriterTest : public ::testing::Test {
 protected:
  RecordingWriterTest() : zone("UTC") {}

  // Sorted, so comparisons do not depend on directory order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path(""))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Reads the little-endian 32-bit value at a byte offset of a file in the folder.
  std::uint32_t U32At(const std::string& name, std::size_t at) const {
    const std::string bytes = folder.ReadBytes(name);
    return GetLittleEndian<std::uint32_t>(reinterpret_cast<const unsigned char*>(bytes.data()) +
                                          at);
  }

  CTimeZone zone;
  CTempFolder folder;
  std::vector<std::uint8_t> block = std::vector<std::uint8_t>(kBlockBytes, 7);
};

TEST_F(RecordingWriterTest, CreatesAppendsAndFinishesThePair) {
  CRecordingWriter writer;
  ASSERT_EQ(writer.Create(folder.Path(""), kBegin), std::nullopt);
  EXPECT_EQ(writer.WavePath(), folder.Path("1114221320.wav"));
  EXPECT_EQ(writer.TimePath(), folder.Path("1114221320.tim"));
  EXPECT_EQ(U32At("1114221320.wav", 42), kProvisionalAudioBytes) << "provisional until finished";

  const Time64 times[] = {kBegin + 1, kBegin + 1};
  // Only the first count entries of times are used, one stamp per block: 1 here, and 2 for the
  // two-block append below.
  ASSERT_EQ(writer.Append(block.data(), block.size(), times, 1), std::nullopt);
  std::vector<std::uint8_t> two(2 * kBlockBytes, 9);
  ASSERT_EQ(writer.Append(two.data(), two.size(), times, 2), std::nullopt);
  EXPECT_EQ(writer.AudioBytes(), 3 * kBlockBytes);
  ASSERT_EQ(writer.Finish(), std::nullopt);
  EXPECT_FALSE(writer.IsOpen());

  EXPECT_EQ(folder.ReadBytes("1114221320.wav").size(), 46u + 3 * kBlockBytes);
  EXPECT_EQ(U32At("1114221320.wav", 42), 3u * kBlockBytes);
  // The field at 4 is the file size minus 8: 46 + audio - 8, that is audio + 38.
  EXPECT_EQ(U32At("1114221320.wav", 4), 3u * kBlockBytes + 38);
  // One 8-byte time record for each block.
  EXPECT_EQ(folder.ReadBytes("1114221320.tim").size(), 3u * 8);
  CByteFile wave;
  ASSERT_TRUE(wave.Open(folder.Path("1114221320.wav"), CByteFile::CMode::kRead));
  EXPECT_TRUE(CheckWaveHeader(wave));
}

TEST_F(RecordingWriterTest, ATakenNameGetsTheNextNumberAndNothingIsTruncated) {
  folder.WriteBytes("1114221320.wav", "last year's");
  // Only the time file of -2 is taken: the pair moves on to -3 together.
  folder.WriteBytes("1114221320-2.tim", "taken");
  CRecordingWriter writer;
  // The plain wave name and the -2 time name are both taken, so the pair goes to -3 together, and
  // neither existing file is truncated.
  ASSERT_EQ(writer.Create(folder.Path(""), kBegin), std::nullopt);
  EXPECT_EQ(writer.WavePath(), folder.Path("1114221320-3.wav"));
  EXPECT_EQ(writer.TimePath(), folder.Path("1114221320-3.tim"));
  ASSERT_EQ(writer.Finish(), std::nullopt);
  EXPECT_EQ(folder.ReadBytes("1114221320.wav"), "last year's");
  EXPECT_EQ(folder.ReadBytes("1114221320-2.tim"), "taken");
  EXPECT_EQ(Names(), (std::vector<std::string>{"1114221320-2.tim", "1114221320-3.tim",
                                               "1114221320-3.wav", "1114221320.wav"}));

  CRecordingWriter second;
  ASSERT_EQ(second.Create(folder.Path(""), kBegin), std::nullopt);
  // A second writer also counts -3 as taken and goes to -4.
  EXPECT_EQ(second.WavePath(), folder.Path("1114221320-4.wav"));
}

TEST_F(RecordingWriterTest, ADanglingLinkIsATakenNameAndIsNotFollowed) {
  const std::string outside = folder.Path("outside.wav");
  // The link's target does not exist, yet Create must still treat the link's name as taken.
  std::filesystem::create_symlink(outside, folder.Path("1114221320.wav"));
  CRecordingWriter writer;
  ASSERT_EQ(writer.Create(folder.Path(""), kBegin), std::nullopt);
  EXPECT_EQ(writer.WavePath(), folder.Path("1114221320-2.wav"));
  // Nothing was created at the link's target.
  EXPECT_FALSE(std::filesystem::exists(outside));
}

TEST_F(RecordingWriterTest, AFailedStartLeavesNoFilesBehind) {
  {
    CRecordingWriter writer;
    // A missing folder fails at the create step for the first wave name, with ENOENT.
    const auto fault = writer.Create(folder.Path("missing"), kBegin);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->step, CFileFault::CStep::kCreate);
    EXPECT_EQ(fault->path, folder.Path("missing/1114221320.wav"));
    EXPECT_EQ(fault->error, ENOENT);
  }
  {
    // The time file's name is a folder the pair cannot take, though free.
    std::filesystem::create_directory(folder.Path("1114221320.tim"));
    // The .tim folder pushes the pair to -2; the 20-byte limit is below the 46-byte header, so
    // writing the header fails.
    const CFileSizeLimit limit(20);  // and the disk is full
    CRecordingWriter writer;
    const auto fault = writer.Create(folder.Path(""), kBegin);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->step, CFileFault::CStep::kWrite);
    EXPECT_EQ(fault->path, folder.Path("1114221320-2.wav"));
    // PathAndReason appends the errno text in parentheses.
    EXPECT_EQ(fault->PathAndReason(), fault->path + " (File too large)");
    EXPECT_FALSE(writer.IsOpen());
  }
  // The -2 wave whose header failed was removed; only the folder made by the test remains.
  EXPECT_EQ(Names(), std::vector<std::string>{"1114221320.tim"});
}

TEST_F(RecordingWriterTest, AFailedAppendTakesBothFilesBackAndWritingGoesOnFromThere) {
  CRecordingWriter writer;
  ASSERT_EQ(writer.Create(folder.Path(""), kBegin), std::nullopt);
  const Time64 time = kBegin + 1;
  ASSERT_EQ(writer.Append(block.data(), block.size(), &time, 1), std::nullopt);
  {
    // Part of the next block fits.
    const CFileSizeLimit limit(46 + kBlockBytes + 1000);
    const auto fault = writer.Append(block.data(), block.size(), &time, 1);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->path, writer.WavePath());
    EXPECT_EQ(fault->error, EFBIG);
  }
  // The part-written block was cut back off, and its time record was never kept.
  EXPECT_EQ(folder.ReadBytes("1114221320.wav").size(), 46u + kBlockBytes);
  EXPECT_EQ(folder.ReadBytes("1114221320.tim").size(), 8u);
  {
    // The block fits, part of its record does not: the block comes back out.
    const CFileSizeLimit limit(12);
    // A zero-length append still writes one time record; 8 existing bytes plus 8 more passes the
    // 12-byte limit, so the record write fails.
    const auto fault = writer.Append(nullptr, 0, &time, 1);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->path, writer.TimePath());
  }
  EXPECT_EQ(folder.ReadBytes("1114221320.tim").size(), 8u);
  // Neither failed append advanced the audio count.
  EXPECT_EQ(writer.AudioBytes(), kBlockBytes);

  // Rolled back to the ends, not leaving holes: the next append follows on.
  ASSERT_EQ(writer.Append(block.data(), block.size(), &time, 1), std::nullopt);
  ASSERT_EQ(writer.Finish(), std::nullopt);
  const std::string wave = folder.ReadBytes("1114221320.wav");
  EXPECT_EQ(wave.size(), 46u + 2 * kBlockBytes);
  // Every audio byte is 7, so a zero byte after the 46-byte header would mean a gap left by a
  // rollback.
  EXPECT_EQ(wave.find('\0', 46), std::string::npos) << "no hole in the audio";
  // Two records for two blocks.
  EXPECT_EQ(folder.ReadBytes("1114221320.tim").size(), 16u);
}

TEST_F(RecordingWriterTest, NoAppendPassesTheMostAudio) {
  // The constructor argument caps the audio bytes of one recording, here two blocks.
  CRecordingWriter writer(2 * kBlockBytes);
  ASSERT_EQ(writer.Create(folder.Path(""), kBegin), std::nullopt);
  const Time64 time = kBegin;
  EXPECT_TRUE(writer.HasRoomFor(2 * kBlockBytes));
  EXPECT_FALSE(writer.HasRoomFor(2 * kBlockBytes + 1));
  ASSERT_EQ(writer.Append(block.data(), block.size(), &time, 1), std::nullopt);
  ASSERT_EQ(writer.Append(block.data(), block.size(), &time, 1), std::nullopt);
  // Even one more byte fails with EFBIG and leaves the count unchanged.
  const auto fault = writer.Append(block.data(), 1, &time, 1);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->error, EFBIG);
  EXPECT_EQ(writer.AudioBytes(), 2 * kBlockBytes);
}

TEST_F(RecordingWriterTest, AbandonRemovesBothFiles) {
  CRecordingWriter writer;
  ASSERT_EQ(writer.Create(folder.Path(""), kBegin), std::nullopt);
  // Abandon removes both files without finishing them, leaving the folder empty.
  writer.Abandon();
  EXPECT_TRUE(Names().empty());
}

}  // namespace
}  // namespace harkdeck
