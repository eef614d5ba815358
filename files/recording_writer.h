#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/byte_file.h"
#include "files/time_value.h"
#include "files/wave_format.h"
#include "files/wave_header.h"

namespace harkdeck {

// What a step of writing a recording failed on.
struct CFileFault {
  enum class CStep { kCreate, kWrite };
  CStep step = CStep::kWrite;
  std::string path;
  int error = 0;  // errno; 0 when the failure set none

  // "PATH (No space left on device)", or the path alone without an errno.
  std::string PathAndReason() const;
};

// Audio between syncs: a power cut loses at most this much of a recording
// (5 s).
inline constexpr std::int64_t kSyncAudioBytes = 5 * kBytesPerSecond;

// Asked to sync a recording's files to disk, the wave file first; given the
// open descriptors, it must return without waiting for the disk.
using CSyncRequest = std::function<void(int waveFd, int timeFd)>;

// Writes one recording: the wave file and its time file, created together,
// appended to together and finished with the final header.
class CRecordingWriter {
 public:
  // With a sync request, the files are synced every kSyncAudioBytes of audio
  // and once more at the finish.
  explicit CRecordingWriter(std::int64_t mostAudioBytes = kMostAudioBytes,
                            CSyncRequest syncRequest = {});
  // A recording still open is finished, as a safety net: callers finish
  // explicitly to hear of a failure.
  ~CRecordingWriter();
  CRecordingWriter(const CRecordingWriter&) = delete;
  CRecordingWriter& operator=(const CRecordingWriter&) = delete;

  // Creates the pair named from beginTime in folder, or "-2", "-3"... when a
  // name is taken: an existing file is never opened, and no symbolic link
  // followed. Writes the provisional header. On failure nothing is left behind.
  std::optional<CFileFault> Create(const std::string& folder, Time64 beginTime);

  // Appends audioBytes of audio and then the records times[0..records), so a
  // recording cut short at any moment never has a record without its block.
  // A failed write takes both files back to where they stood.
  std::optional<CFileFault> Append(const std::uint8_t* audio, std::size_t audioBytes,
                                   const Time64* times, std::size_t records);
  // False when audioBytes more would pass the most audio this writer takes.
  bool HasRoomFor(std::size_t audioBytes) const;

  // Writes the final header and closes both files; they stay closed whatever
  // the outcome.
  std::optional<CFileFault> Finish();
  // Closes both files as they stand: a recording that ends without a final
  // header keeps its provisional one.
  void Close();
  // Closes and removes both files: a recording that is not wanted after all.
  void Abandon();

  bool IsOpen() const { return m_wave.IsOpen(); }
  const std::string& WavePath() const { return m_wavePath; }
  const std::string& TimePath() const { return m_timePath; }
  std::int64_t AudioBytes() const { return m_audioBytes; }

 private:
  std::optional<CFileFault> OpenPair(const std::string& folder, Time64 beginTime);

  std::int64_t m_mostAudioBytes;
  CSyncRequest m_syncRequest;
  CByteFile m_wave;
  CByteFile m_time;
  std::string m_wavePath;
  std::string m_timePath;
  std::int64_t m_audioBytes = 0;
  std::int64_t m_timeBytes = 0;
  std::int64_t m_unsyncedAudioBytes = 0;
  // Kept between appends, so a block costs no allocation.
  std::vector<unsigned char> m_recordBytes;
};

}  // namespace harkdeck
