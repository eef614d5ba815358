/*
 * Plans and applies the repair of a recording. The repair cuts a partial last block, sets both
 * header sizes from the whole blocks, and drops time records past the last block. RefusalOf
 * decides whether the file may be touched at all. PlanRepair turns the sizes into a CRepairPlan,
 * DescribeRepair words its steps, and ApplyRepair carries them out. RepairRecording opens
 * read-only for a dry run and for update otherwise, checks the records with SummariseRecords
 * before any write, prints the steps, then applies them.
 */
#include "tool/repair.h"

#include <algorithm>
#include <cctype>

#include "files/wave_header.h"
#include "tool/transmissions.h"

namespace harkdeck {

namespace {

std::string RefusalOf(const CRecording& recording) {
  const std::string nothingDone = " Nothing was changed.";
  if (!recording.hasTimeFile) {
    return "No time file " + recording.timePath + ": " + recording.wavePath +
           " may not be a Harkdeck recording, and its blocks cannot be dated." + nothingDone +
           " Put its time file beside it, or name it with --time FILE.";
  }
  // Only whole blocks count, since repair cuts the partial one.
  if (recording.Blocks() * kBlockBytes > kMostAudioBytes) {
    return recording.wavePath + " holds more audio than a wave header can size (" +
           std::to_string(recording.AudioBytes()) + " bytes, at most " +
           std::to_string(kMostAudioBytes) + ")." + nothingDone +
           " It plays as it is; export cuts it into shorter recordings.";
  }
  // A killed recording keeps the provisional audio size, and a final header
  // that failed half-way may have its RIFF size alone.
  if (recording.audioBytesField == kProvisionalAudioBytes) return {};
  // A field below the real audio length means data follows the audio. A field above it, as in a
  // file cut short, is accepted.
  if (recording.audioBytesField < recording.AudioBytes()) {
    return recording.wavePath + " is not a Harkdeck recording: its header says the audio ends " +
           std::to_string(recording.audioBytesField) + " bytes in, before the file does (" +
           std::to_string(recording.AudioBytes()) + "), so another chunk follows." + nothingDone;
  }
  return {};
}

}  // namespace

CRepairPlan PlanRepair(const CRecording& recording) {
  CRepairPlan plan;
  plan.refusal = RefusalOf(recording);
  if (!plan.refusal.empty()) return plan;
  plan.cutAudioBytes = recording.PartialBlockBytes();
  plan.audioBytes = recording.Blocks() * kBlockBytes;
  // The header is rewritten when either size disagrees with the whole-block length.
  plan.rewriteHeader = recording.audioBytesField != plan.audioBytes ||
                       recording.riffSize != plan.audioBytes + kRiffSizeOverAudio;
  const std::int64_t keptRecords = std::min(recording.Records(), recording.Blocks());
  // With 10 blocks and a 100-byte time file of 8-byte records, 10 records are kept and 20 bytes
  // go: two records and 4 cut-short bytes.
  plan.cutTimeBytes = recording.timeBytes - keptRecords * recording.recordSize;
  // Blocks without a record are reported only; repair cannot date them.
  plan.blocksWithoutRecord = recording.Blocks() - keptRecords;
  return plan;
}

std::vector<std::string> DescribeRepair(const CRecording& recording, const CRepairPlan& plan) {
  std::vector<std::string> steps;
  if (plan.cutAudioBytes > 0) {
    steps.push_back("cut the partial last block (" + std::to_string(plan.cutAudioBytes) +
                    " bytes) from " + recording.wavePath);
  }
  if (plan.rewriteHeader) {
    steps.push_back("set the header sizes from RIFF " + std::to_string(recording.riffSize) +
                    ", audio " + std::to_string(recording.audioBytesField) + " to RIFF " +
                    std::to_string(plan.audioBytes + kRiffSizeOverAudio) + ", audio " +
                    std::to_string(plan.audioBytes));
  }
  if (plan.cutTimeBytes > 0) {
    steps.push_back("drop the " + std::to_string(plan.cutTimeBytes) +
                    " bytes past the last block's time record from " + recording.timePath);
  }
  return steps;
}

namespace {

// The steps run in order: cut the wave file, write the header, cut the time file. The first
// failure returns and leaves the earlier steps done.
bool ApplyRepair(CRecording& recording, const CRepairPlan& plan, std::string& error) {
  const std::int64_t waveBytes = kWaveHeaderBytes + plan.audioBytes;
  if (plan.cutAudioBytes > 0 && !recording.wave.Truncate(waveBytes)) {
    error = recording.wavePath + " could not be cut.";
    return false;
  }
  if (plan.rewriteHeader &&
      (recording.wave.Seek(0, CByteFile::COrigin::kBegin) != 0 ||
       !WriteWaveHeader(recording.wave, static_cast<std::uint32_t>(plan.audioBytes)))) {
    error = "The header of " + recording.wavePath + " could not be written.";
    return false;
  }
  if (plan.cutTimeBytes > 0 && !recording.time.Truncate(recording.timeBytes - plan.cutTimeBytes)) {
    error = recording.timePath + " could not be cut.";
    return false;
  }
  // Read back what was written rather than trust it.
  if (!CheckWaveHeader(recording.wave) || recording.wave.Length() != waveBytes) {
    error = recording.wavePath + " does not read back as repaired.";
    return false;
  }
  return true;
}

}  // namespace

bool RepairRecording(const std::string& wavePath, const std::string& timePath, bool dryRun,
                     std::ostream& out, std::ostream& err) {
  CRecording recording;
  std::string error;
  // A dry run opens read-only, so it cannot write.
  const auto mode = dryRun ? CByteFile::CMode::kRead : CByteFile::CMode::kUpdate;
  if (!OpenRecording(wavePath, timePath, mode, CTimeFileNeed::kOptional, recording, error)) {
    err << error << '\n';
    return false;
  }
  const CRepairPlan plan = PlanRepair(recording);
  if (!plan.refusal.empty()) {
    err << plan.refusal << '\n';
    return false;
  }
  CRecordSummary summary;
  // The records are checked before any write, so a failure here leaves both files unchanged.
  if (!SummariseRecords(recording, summary, error)) {
    err << error << " Nothing was changed.\n";
    return false;
  }
  const std::vector<std::string> steps = DescribeRepair(recording, plan);
  if (steps.empty()) out << wavePath << " needs no repair.\n";
  // Each step is copied so that it can be edited for printing.
  for (std::string step : steps) {
    if (dryRun) {
      step.insert(0, "Would ");
    } else {
      // Each step starts in lower case so that it reads after "Would "; a real run capitalises the
      // first letter instead.
      step[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(step[0])));
    }
    out << step << '\n';
  }
  // Flushing first puts the printed steps ahead of any error message.
  if (!dryRun && plan.WritesSomething()) {
    out.flush();
    if (!ApplyRepair(recording, plan, error)) {
      err << error << '\n';
      return false;
    }
    out << wavePath << " repaired.\n";
  }
  // Undated blocks are reported after a successful repair or dry run, and the result stays true.
  if (plan.blocksWithoutRecord > 0) {
    err << plan.blocksWithoutRecord << " blocks have no time record in " << recording.timePath
        << "; they play but cannot be dated.\n";
  }
  return true;
}

}  // namespace harkdeck
