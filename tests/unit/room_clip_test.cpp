/*
 * Tests the parts that serve recordings and clips. How a wave's served length and size fields
 * follow from its header and file size. How CServedContent joins held bytes and runs of an open
 * file into one readable stream. How a clip is planned from a recording. AddToClipPlan fills a
 * plan from an opened recording and a time range, then ClipWave and ClipTimes turn the plan into
 * served content, so the test reads back what a client would download. ClipRangeFault checks a
 * requested range and ClipFileName names the download.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "files/datetime_text.h"
#include "tests/unit/temp_folder.h"
#include "tests/unit/time_zone.h"
#include "tests/unit/tool_recording_builder.h"
#include "tool/room/clip_plan.h"
#include "tool/room/served_content.h"
#include "tool/room/served_recording.h"

namespace harkdeck {
namespace {

// The most whole blocks that fit in kMostAudioBytes; the past-4-GiB case caps its audio at this
// many blocks.
constexpr std::uint64_t kMostBlocks = kMostAudioBytes / kBlockBytes;

TEST(ServedWaveTest, AHeaderOfOursIsServedWithWholeBlocksOnly) {
  struct CCase {
    const char* what;
    CHeaderFault fault;
    std::uint64_t fileSize;
    std::uint64_t length;
    bool sizesSet;
    std::uint32_t audioBytes;
  };
  // Taking the header as 46 bytes and a block as 2205, as the cases show, a good header is served
  // with its audio cut to whole blocks: 46 + 30 × 2205 + 100 becomes 46 + 30 × 2205, and 46 + 2204
  // leaves no block at all.
  const CCase cases[] = {
      {"final", CHeaderFault::kNone, 46 + 20 * 2205, 46 + 20 * 2205, true, 20 * 2205},
      {"partial block", CHeaderFault::kNone, 46 + 30 * 2205 + 100, 46 + 30 * 2205, true, 30 * 2205},
      {"one byte short of a block", CHeaderFault::kNone, 46 + 2204, 46, true, 0},
      {"header only", CHeaderFault::kNone, 46, 46, true, 0},
      {"past 4 GiB", CHeaderFault::kNone, 46 + (kMostBlocks + 3) * 2205, 46 + kMostBlocks * 2205,
       true, static_cast<std::uint32_t>(kMostBlocks * 2205)},
      {"too short", CHeaderFault::kTooShort, 20, 20, false, 0},
      {"not ours", CHeaderFault::kForeignFormat, 46 + 2205 + 7, 46 + 2205 + 7, false, 0},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    CWaveHeader header;
    header.fault = c.fault;
    // The header's size fields hold provisional values, so the served sizes must come from the
    // file size and not from them.
    header.riffSize = kProvisionalAudioBytes + kRiffSizeOverAudio;
    header.audioBytesField = kProvisionalAudioBytes;
    const CServedWave served = ServedWaveForm(header, c.fileSize);
    EXPECT_EQ(served.length, c.length);
    EXPECT_EQ(served.sizesSet, c.sizesSet);
    // A header with a fault is served at its file size unchanged with no sizes set, so audioBytes
    // is not compared there.
    if (!c.sizesSet) continue;
    EXPECT_EQ(served.audioBytes, c.audioBytes);
  }
}

TEST(ServedContentTest, ReadsAcrossHeldBytesAndFileRuns) {
  CTempFolder folder;
  folder.WriteBytes("f", "0123456789");
  auto file = std::make_shared<CByteFile>();
  ASSERT_TRUE(file->Open(folder.Path("f"), CByteFile::CMode::kReadUnlocked));
  CServedContent content;
  content.AddBytes("ab");
  // The content reads "ab", then file bytes 3 to 6, nothing, bytes 8 and 9, then "xyz".
  content.AddFileRun(file, 3, 4);
  content.AddBytes("");
  content.AddFileRun(file, 8, 2);
  content.AddBytes("xyz");
  const std::string whole = "ab345689xyz";
  ASSERT_EQ(content.Length(), whole.size());
  // Every start up to and including the end, and every length up to two past it, must give the
  // matching piece of the whole; a read starting at the end gives nothing.
  for (std::uint64_t offset = 0; offset <= whole.size(); ++offset) {
    for (std::size_t wanted = 1; wanted <= whole.size() + 2; ++wanted) {
      std::string out(wanted, '?');
      const std::size_t got = content.Read(offset, out.data(), wanted);
      EXPECT_EQ(out.substr(0, got), whole.substr(offset, wanted)) << offset << " " << wanted;
    }
  }
  // A file cut short since: the reading stops where it ends.
  folder.WriteBytes("f", "01234");
  std::string out(11, '?');
  // Cut to five bytes, the file gives the first run only "34" of its four bytes, and the read
  // stops there instead of going on to "89" or "xyz".
  EXPECT_EQ(content.Read(0, out.data(), out.size()), 4u);
  EXPECT_EQ(out.substr(0, 4), "ab34");
}

TEST(ClipPlanTest, ARangeIsAtMostADayAndLaterAtItsEnd) {
  struct CCase {
    Time64 from;
    Time64 to;
    bool fits;
  };
  // A range fits when it ends after it starts and spans at most 86400 seconds: 1000 to 87400 fits,
  // 1000 to 87401 does not, and a start of 0 is allowed.
  const CCase cases[] = {
      {1000, 1001, true},  {1000, 1000 + 86400, true}, {1000, 1000 + 86401, false},
      {1000, 1000, false}, {1000, 999, false},         {0, 86400, true},
  };
  for (const CCase& c : cases) {
    EXPECT_EQ(!ClipRangeFault(c.from, c.to).has_value(), c.fits) << c.from << " " << c.to;
  }
  // A range that ends where it starts is refused with this message.
  EXPECT_EQ(*ClipRangeFault(5, 5), "to must be later than from.");
}

TEST(ClipPlanTest, TheDownloadIsNamedForTheChannelAndTheStart) {
  const CTimeZone zone("Europe/Berlin");
  // The start is given in local clock fields, and the name must show those same fields.
  const Time64 from = LocalTimeFromFields(2026, 12, 11, 18, 0, 5);
  // Letters, digits and hyphens stay; each other byte the cases show, such as a space, a quote, a
  // backslash or either escaped byte, becomes one underscore.
  const std::pair<const char*, const char*> cases[] = {
      {"Harkdeck", "Harkdeck-20261211-180005.wav"},
      {"Harkdeck-2", "Harkdeck-2-20261211-180005.wav"},
      {"my \"radio\"\\x", "my__radio__x-20261211-180005.wav"},
      {"Z\xc3\xbcrich", "Z__rich-20261211-180005.wav"},
  };
  for (const auto& [label, name] : cases) EXPECT_EQ(ClipFileName(label, from, "wav"), name);
  // The extension is taken as given, so the same start also names the times file.
  EXPECT_EQ(ClipFileName("Harkdeck", from, "tim"), "Harkdeck-20261211-180005.tim");
}

// A clock set back dates later blocks before earlier ones: every block in
// range is taken in the file's order, in runs of neighbours.
TEST(ClipPlanTest, BlocksInRangeAreTakenInFileOrderWhateverTheirRecords) {
  CTempFolder folder;
  const Time64 t = 1'800'000'000;
  // Four stamp groups, the second starting a second before the first, as a clock set back would
  // write them.
  const std::vector<Time64> stamps =
      Joined({Stamps(t, 10), Stamps(t - 1, 10), Stamps(t + 5, 5), Stamps(t + 1, 3)});
  // killed and missingRecords = 2 leave the last two blocks without a time record.
  BuildRecording(folder.Path("0101000000.wav"), folder.Path("0101000000.tim"), stamps,
                 {.killed = true, .missingRecords = 2});
  auto recording = std::make_shared<CRecording>();
  std::string error;
  ASSERT_TRUE(OpenRecording(folder.Path("0101000000.wav"), "", CByteFile::CMode::kReadUnlocked,
                            CTimeFileNeed::kRequired, *recording, error))
      << error;
  CClipPlan plan;
  // The range is half-open and covers two seconds from t.
  ASSERT_TRUE(AddToClipPlan(recording, {t, t + 2}, plan, error)) << error;
  std::vector<Time64> expected;
  std::vector<std::pair<std::int64_t, std::int64_t>> expectedRuns;
  // The last two blocks have no record: they are not dated, so never taken.
  for (std::size_t k = 0; k + 2 < stamps.size(); ++k) {
    // Half-open like the plan's range, so a stamp at t + 2 is left out.
    if (stamps[k] < t || stamps[k] >= t + 2) continue;
    expected.push_back(stamps[k]);
    const auto block = static_cast<std::int64_t>(k);
    // A block joins the last run when it starts exactly where that run ends; otherwise it starts a
    // new run of one.
    if (!expectedRuns.empty() && expectedRuns.back().first + expectedRuns.back().second == block) {
      ++expectedRuns.back().second;
    } else {
      expectedRuns.push_back({block, 1});
    }
  }
  EXPECT_EQ(plan.times, expected);
  std::vector<std::pair<std::int64_t, std::int64_t>> runs;
  for (const CClipRun& run : plan.runs) runs.push_back({run.firstBlock, run.blocks});
  EXPECT_EQ(runs, expectedRuns);
  // The fixed runs pin down the loop's result: 10 + 5 + 1 = 16 blocks, the count the wave length
  // below checks.
  EXPECT_EQ(runs, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 10}, {15, 5}, {25, 1}}));

  const auto wave = ClipWave(plan);
  ASSERT_TRUE(wave);
  // One header followed by the 16 planned blocks, with nothing between the runs.
  EXPECT_EQ(wave->Length(), kWaveHeaderBytes + 16 * kBlockBytes);
  // The wave file alone needs no records: the same blocks, none held.
  CClipPlan waveOnly;
  // With keepTimes off the plan holds no times, yet the blocks and the wave length stay the same.
  waveOnly.keepTimes = false;
  ASSERT_TRUE(AddToClipPlan(recording, {t, t + 2}, waveOnly, error)) << error;
  EXPECT_TRUE(waveOnly.times.empty());
  EXPECT_EQ(waveOnly.Blocks(), 16);
  ASSERT_TRUE(ClipWave(waveOnly));
  EXPECT_EQ(ClipWave(waveOnly)->Length(), wave->Length());
  // The recording grows between the plan and the sending: only what was
  // planned is sent.
  {
    CByteFile more;
    ASSERT_TRUE(more.Open(folder.Path("0101000000.wav"), CByteFile::CMode::kUpdate));
    // Appends one more block to the end of the wave after the plan was made.
    ASSERT_GE(more.Seek(more.Length(), CByteFile::COrigin::kBegin), 0);
    const std::string block = BlockAudio(99);
    ASSERT_TRUE(more.Write(block.data(), block.size()));
  }
  // The buffer is ten bytes larger than planned, so a read that took in the appended block would
  // return more than Length.
  std::string bytes(wave->Length() + 10, '\0');
  ASSERT_EQ(wave->Read(0, bytes.data(), bytes.size()), wave->Length());
  bytes.resize(wave->Length());
  std::vector<std::int64_t> blocks;
  for (const auto& [first, count] : expectedRuns) {
    for (std::int64_t k = first; k < first + count; ++k) blocks.push_back(k);
  }
  // The numbers read back from the bytes must be exactly the planned blocks, in file order.
  EXPECT_EQ(BlockNumbersIn(bytes), blocks);
  const auto times = ClipTimes(plan);
  std::string records(times->Length(), '\0');
  ASSERT_EQ(times->Read(0, records.data(), records.size()), records.size());
  // The times content holds the same dated stamps, in the same file order.
  EXPECT_EQ(RecordsIn(records), expected);
}

}  // namespace
}  // namespace harkdeck
