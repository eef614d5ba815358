#include "tool/export.h"

#include <cstdio>
#include <vector>

#include "files/recording_writer.h"
#include "tool/report_text.h"
#include "tool/transmissions.h"

namespace harkdeck {

namespace {

constexpr std::int64_t kBlocksPerCopy = 64;

// One recording being written: audio copied from the source by runs of up to
// kBlocksPerCopy consecutive blocks, each run appended with its time records.
class CExportWriter {
 public:
  CExportWriter(CRecording& source, std::string folder)
      : m_source(source),
        m_folder(std::move(folder)),
        m_copy(static_cast<std::size_t>(kBlocksPerCopy * kBlockBytes)) {
    m_times.reserve(static_cast<std::size_t>(kBlocksPerCopy));
  }
  // An export that did not finish leaves nothing behind.
  ~CExportWriter() { m_writer.Abandon(); }

  bool IsOpen() const { return m_writer.IsOpen(); }

  // Creates the two files named from the first block's date-time, numbered
  // when the name is taken.
  bool Begin(Time64 firstTime, std::string& error) {
    m_firstTime = firstTime;
    m_runFirst = 0;
    m_times.clear();
    if (const auto fault = m_writer.Create(m_folder, firstTime)) {
      error = fault->PathAndReason() +
              (fault->step == CFileFault::CStep::kCreate
                   ? " cannot be created; name a folder you can write to with --out FOLDER."
                   : " could not be written (disk full?).");
      return false;
    }
    return true;
  }

  bool Append(std::int64_t block, Time64 time, std::string& error) {
    // The run gathered so far and this block must still fit the header.
    if (!m_writer.HasRoomFor((m_times.size() + 1) * static_cast<std::size_t>(kBlockBytes))) {
      error = m_writer.WavePath() +
              " would pass the 4 GiB that a wave header can size; cut a shorter range.";
      m_writer.Abandon();
      return false;
    }
    const bool continues =
        !m_times.empty() && block == m_runFirst + static_cast<std::int64_t>(m_times.size());
    if (!m_times.empty() &&
        (!continues || static_cast<std::int64_t>(m_times.size()) == kBlocksPerCopy) &&
        !CopyRun(error)) {
      return false;
    }
    if (m_times.empty()) m_runFirst = block;
    m_times.push_back(time);
    return true;
  }

  // Copies what is left, writes the final header and closes both files.
  bool Finish(std::ostream& out, Time64 lastTime, std::string& error) {
    if (!CopyRun(error)) return false;
    const std::string wavePath = m_writer.WavePath();
    const std::int64_t blocks = m_writer.AudioBytes() / kBlockBytes;
    if (const auto fault = m_writer.Finish()) {
      error = fault->PathAndReason() + " could not be written (disk full?).";
      std::remove(wavePath.c_str());
      std::remove(m_writer.TimePath().c_str());
      return false;
    }
    out << wavePath << "  " << DateTimeText(m_firstTime) << " .. " << DateTimeText(lastTime) << "  "
        << BlockSecondsText(blocks) << " s\n";
    return true;
  }

 private:
  // Appends the gathered run: its audio read from the source, then its records.
  bool CopyRun(std::string& error) {
    if (m_times.empty()) return true;
    const auto bytes = m_times.size() * static_cast<std::size_t>(kBlockBytes);
    if (m_source.wave.Seek(kWaveHeaderBytes + m_runFirst * kBlockBytes,
                           CByteFile::COrigin::kBegin) < 0 ||
        m_source.wave.Read(m_copy.data(), bytes) != bytes) {
      error = m_source.wavePath + " cannot be read.";
      m_writer.Abandon();
      return false;
    }
    if (const auto fault = m_writer.Append(m_copy.data(), bytes, m_times.data(), m_times.size())) {
      error = fault->PathAndReason() + " could not be written (disk full?).";
      m_writer.Abandon();
      return false;
    }
    m_times.clear();
    return true;
  }

  CRecording& m_source;
  std::string m_folder;
  CRecordingWriter m_writer;
  std::vector<std::uint8_t> m_copy;
  std::vector<Time64> m_times;
  std::int64_t m_runFirst = 0;
  Time64 m_firstTime = 0;
};

// Reads the time records once, refusing a time file that is damaged or
// belongs to another file before anything is written.
bool SummariseForExport(CRecording& recording, CRecordSummary& summary, std::ostream& err) {
  std::string error;
  if (SummariseRecords(recording, summary, error)) return true;
  err << error << '\n';
  return false;
}

// Writes the dated blocks that keep holds to one recording; false when
// anything failed, each failure told on err.
template <typename Keep>
bool ExportBlocks(CRecording& recording, const std::string& folder, Keep keep, std::ostream& out,
                  std::ostream& err, std::int64_t& written) {
  CRecordSummary summary;
  if (!SummariseForExport(recording, summary, err)) return false;
  std::string error;
  CExportWriter writer(recording, folder);
  CTimeRecordCursor reader = DatedRecords(recording);
  Time64 time = 0;
  Time64 lastTime = 0;
  while (reader.Next(time)) {
    if (!keep(time)) continue;
    if (!writer.IsOpen() && !writer.Begin(time, error)) {
      err << error << '\n';
      return false;
    }
    if (!writer.Append(reader.Record(), time, error)) {
      err << error << '\n';
      return false;
    }
    lastTime = time;
  }
  if (reader.Failed()) {
    err << recording.timePath << " could not be read to the end.\n";
    return false;
  }
  if (writer.IsOpen()) {
    if (!writer.Finish(out, lastTime, error)) {
      err << error << '\n';
      return false;
    }
    ++written;
  }
  return true;
}

}  // namespace

bool ExportRange(CRecording& recording, const CExportRange& range, const std::string& folder,
                 std::ostream& out, std::ostream& err) {
  std::int64_t written = 0;
  const bool done = ExportBlocks(
      recording, folder, [&](Time64 t) { return range.Holds(t); }, out, err, written);
  if (done && written == 0) {
    err << "No block of " << recording.wavePath << " lies in the range; nothing was written.\n";
    return false;
  }
  return done;
}

bool ExportEach(CRecording& recording, int threshold, const std::string& folder, std::ostream& out,
                std::ostream& err) {
  CRecordSummary summary;
  if (!SummariseForExport(recording, summary, err)) return false;
  std::string error;
  CExportWriter writer(recording, folder);
  // A cursor of its own: the transmissions' cursor reads ahead of their blocks.
  CTimeRecordCursor times = DatedRecords(recording);
  std::int64_t written = 0;
  bool failed = false;
  const bool scanned = ForEachTransmission(
      recording, threshold,
      [&](const CTransmission& t) {
        failed = !writer.Begin(t.start, error);
        const bool read =
            !failed && ForEachTransmissionBlock(times, recording.recordSize, t,
                                                [&](std::int64_t block, Time64 time) {
                                                  failed = !writer.Append(block, time, error);
                                                  return !failed;
                                                });
        if (!failed && !read) {
          error = recording.timePath + " could not be read to the end.";
          failed = true;
        }
        failed = failed || !writer.Finish(out, t.end, error);
        if (!failed) ++written;
        return !failed;
      },
      error);
  if (!scanned || failed) {
    err << error << '\n';
    return false;
  }
  if (written == 0 && summary.blocks == 0) {
    err << "No block of " << recording.wavePath << " has a time record; nothing was written.\n";
    return false;
  }
  if (written == 0) {
    err << "No block of " << recording.wavePath << " is louder than level " << threshold
        << "; nothing was written. A lower --level counts quieter blocks as talk.\n";
    return false;
  }
  return true;
}

}  // namespace harkdeck
