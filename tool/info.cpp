/*
 * Prints what a recording holds: the wave file and its size, the header's two sizes with a verdict
 * on them, the format, and the count of whole blocks. Then it prints the time file, its records,
 * the first and last dated times, the number of unbroken runs, and every large gap or backward
 * clock step. WriteInfo writes the wave lines before it looks at the time file, so a missing time
 * file or undatable blocks still leave those lines printed before it returns false with a message.
 * SizesVerdict asks PlanRepair whether repair would accept the file.
 */
#include "tool/info.h"

#include "files/datetime_text.h"
#include "files/wave_header.h"
#include "tool/repair.h"
#include "tool/report_text.h"
#include "tool/transmissions.h"

namespace harkdeck {

namespace {

// What the header's sizes are, and what repair does about them.
std::string SizesVerdict(const CRecording& recording) {
  const CRepairPlan plan = PlanRepair(recording);
  const std::string repairs =
      plan.refusal.empty() ? "repair sets them" : "repair refuses the file, see repair --dry-run";
  // Both fields still hold the provisional values while the audio is some other length. When the
  // audio is exactly the provisional length, the case falls through and the sizes count as final.
  if (recording.audioBytesField == kProvisionalAudioBytes &&
      recording.riffSize == kProvisionalAudioBytes + kRiffSizeOverAudio &&
      recording.AudioBytes() != kProvisionalAudioBytes) {
    return "provisional: the recording never ended; " + repairs;
  }
  if (recording.audioBytesField == recording.AudioBytes() &&
      recording.riffSize == recording.AudioBytes() + kRiffSizeOverAudio) {
    return "final";
  }
  // Any other pairing, such as fields from a header rewritten half-way, is reported with the true
  // audio length.
  return "do not match the " + std::to_string(recording.AudioBytes()) + " bytes of audio; " +
         repairs;
}

void WriteGapsAndSteps(CRecording& recording, std::ostream& out) {
  CTimeRecordCursor reader = DatedRecords(recording);
  Time64 previous = 0;
  Time64 time = 0;
  bool any = false;
  bool first = true;
  while (reader.Next(time)) {
    // The first record has no predecessor to compare with. A later record is listed when it comes
    // more than kListedGapSeconds after the one before it, or when it is earlier than that one.
    if (!first && (time - previous > kListedGapSeconds || time < previous)) {
      // The heading is written once, just before the first listed pair.
      if (!any) out << "Gaps over a minute and clock steps back:\n";
      any = true;
      out << "  block " << reader.Record() << ": " << DateTimeText(previous) << " -> "
          << DateTimeText(time);
      if (time < previous) {
        out << "  (clock back " << FormatDuration(previous - time) << ")\n";
      } else {
        out << "  (" << FormatDuration(time - previous) << ")\n";
      }
    }
    // previous always moves on, even after a step back, so each record is compared only with the
    // one just before it.
    previous = time;
    first = false;
  }
  if (!any) out << "Gaps over a minute: none\n";
}

}  // namespace

bool WriteInfo(CRecording& recording, std::ostream& out, std::string& error) {
  const CWaveFormat& f = recording.format;
  out << "Wave file     " << recording.wavePath << " (" << recording.waveBytes << " bytes)\n";
  out << "Header sizes  RIFF " << recording.riffSize << ", audio " << recording.audioBytesField
      << " (" << SizesVerdict(recording) << ")\n";
  out << "Format        tag " << f.formatTag << ", " << f.channels << " channel, "
      << f.samplesPerSec << " Hz, " << f.avgBytesPerSec << " bytes/s, alignment " << f.blockAlign
      << ", " << f.bitsPerSample << " bits, " << f.extraSize << " extra bytes\n";
  out << "Blocks        " << recording.Blocks() << " (" << BlockSecondsText(recording.Blocks())
      << " s of audio)";
  if (recording.PartialBlockBytes() != 0) {
    out << " and a partial block of " << recording.PartialBlockBytes() << " bytes";
  }
  out << '\n';
  // The wave lines are already written when this error returns.
  if (!recording.hasTimeFile) {
    error = "No time file " + recording.timePath + ": the blocks cannot be dated.";
    return false;
  }
  out << "Time file     " << recording.timePath << " (" << recording.timeBytes << " bytes)\n";
  out << "Records       " << recording.Records() << " of " << recording.recordSize << " bytes";
  // Leftover bytes that make no whole record, for example 20 bytes with 8-byte records, print as 4
  // bytes cut short.
  if (recording.timeBytes % recording.recordSize != 0) {
    out << " and " << recording.timeBytes % recording.recordSize << " bytes of a record cut short";
  }
  out << '\n';
  CRecordSummary summary;
  // SummariseRecords sets error itself, and WriteInfo passes it through.
  if (!SummariseRecords(recording, summary, error)) return false;
  if (summary.blocks == 0) {
    out << "No block has a time record\n";
    // An empty wave file with no dated block is not an error; any blocks that cannot be dated are.
    if (recording.Blocks() == 0) return true;
    error = "No block of " + recording.wavePath + " can be dated.";
    return false;
  }
  out << "First         " << DateTimeText(summary.first) << '\n';
  out << "Last          " << DateTimeText(summary.last) << '\n';
  out << "Unbroken runs " << summary.transmissions << '\n';
  WriteGapsAndSteps(recording, out);
  return true;
}

}  // namespace harkdeck
