/*
 * Builds a clip from one or more recordings. ClipRangeFault checks the range first. AddToClipPlan
 * then gathers each recording's in-range dated blocks into runs of consecutive blocks inside one
 * shared plan, counting them as it goes. From the finished plan, ClipWave streams a header
 * followed by file runs, or ClipTimes writes one time record per block. Because the count is known
 * before anything is sent, the wave header can carry the final size. ClipFileName names the
 * download.
 */
#include "tool/room/clip_plan.h"

#include <ctime>

#include "files/datetime_text.h"
#include "files/little_endian.h"
#include "files/wave_header.h"
#include "tool/room/served_recording.h"

namespace harkdeck {

// The range is half-open, so from equal to to is refused as empty; a span of exactly
// kMostClipSeconds passes, and one second more does not.
std::optional<std::string> ClipRangeFault(Time64 from, Time64 to) {
  if (to <= from) return "to must be later than from.";
  if (to - from > kMostClipSeconds)
    return "A clip spans at most 24 hours; ask for a shorter range, or for several.";
  return std::nullopt;
}

bool AddToClipPlan(std::shared_ptr<CRecording> recording, const CExportRange& range,
                   CClipPlan& plan, std::string& error) {
  CTimeRecordCursor records = DatedRecords(*recording);
  Time64 time = 0;
  CClipRun* run = nullptr;
  while (records.Next(time)) {
    if (!range.Holds(time)) continue;
    const std::int64_t block = records.Record();
    // A run grows only while each block follows the run's last one. For example, a run starting at
    // block 10 with 3 blocks ends at 12, so block 13 extends it, while block 20, or a block
    // repeated by a clock set back, opens a new run. run starts null on each call, so a run never
    // crosses two recordings.
    if (run == nullptr || block != run->firstBlock + run->blocks) {
      plan.runs.push_back({recording, block, 0});
      // The pointer is retaken right after push_back, so a reallocation of plan.runs never leaves
      // it pointing at old storage.
      run = &plan.runs.back();
    }
    ++run->blocks;
    ++plan.blocks;
    if (plan.keepTimes) plan.times.push_back(time);
  }
  if (records.Failed()) {
    error = recording->timePath + " could not be read to the end.";
    return false;
  }
  return true;
}

std::shared_ptr<CServedContent> ClipWave(const CClipPlan& plan) {
  const std::int64_t audioBytes = plan.Blocks() * kBlockBytes;
  // The size is checked before the narrowing cast to 32 bits below, so the header's size field
  // cannot wrap.
  if (plan.runs.empty() || audioBytes > kMostAudioBytes) return nullptr;
  // Every recording passed the header check when it was opened, so all hold
  // audio of the one format the header names.
  const auto header = WaveHeaderBytes(static_cast<std::uint32_t>(audioBytes));
  auto content = std::make_shared<CServedContent>();
  content->AddBytes(std::string(header.begin(), header.end()));
  for (const CClipRun& run : plan.runs) {
    // This shared_ptr shares ownership of the whole recording but points at its wave member, so
    // the recording stays alive for as long as the served content holds the run.
    const std::shared_ptr<const CByteFile> wave(run.recording, &run.recording->wave);
    // In each file, block n starts after the file's own header, at kWaveHeaderBytes + n ×
    // kBlockBytes.
    content->AddFileRun(wave,
                        static_cast<std::uint64_t>(kWaveHeaderBytes + run.firstBlock * kBlockBytes),
                        static_cast<std::uint64_t>(run.blocks * kBlockBytes));
  }
  return content;
}

std::shared_ptr<CServedContent> ClipTimes(const CClipPlan& plan) {
  // The buffer is sized and zero-filled up front, and each time is written into its own slot; with
  // no times kept the body is empty.
  std::string records(plan.times.size() * kLongTimeRecordBytes, '\0');
  auto* at = reinterpret_cast<unsigned char*>(records.data());
  for (const Time64 time : plan.times) {
    PutLittleEndian(time, at);
    at += kLongTimeRecordBytes;
  }
  auto content = std::make_shared<CServedContent>();
  content->AddBytes(std::move(records));
  return content;
}

std::string ClipFileName(const std::string& label, Time64 from, const std::string& extension) {
  std::string name;
  // The test is byte by byte, so each byte of a multi-byte UTF-8 character becomes its own '_':
  // "Café" gives "Caf__".
  for (const char c : label) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || c == '-' || c == '_' || c == '.';
    name += plain ? c : '_';
  }
  std::tm fields{};
  char stamp[32] = "";
  // When from cannot be broken down, the stamp stays empty and the name is just "LABEL.ext".
  if (BreakDownLocalTime(from, fields))
    std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &fields);
  return name + stamp + "." + extension;
}

}  // namespace harkdeck
