/*
 * Writes a recording as a wave file and a time file kept in step. Create takes the first free pair
 * of numbered names through OpenPair and writes a provisional header. Append writes an audio block
 * and then its time records, and counts the bytes. Finish rewrites the header with the real audio
 * size. m_audioBytes and m_timeBytes hold where each file ended after the last whole append, so a
 * failed append can cut both files back to that point. A sync is requested from Append every
 * kSyncAudioBytes of audio and once more at Finish.
 */
#include "files/recording_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "files/little_endian.h"
#include "files/recording_names.h"
#include "files/time_file.h"

namespace harkdeck {

namespace {

// Recordings of one begin time: a yearly schedule over more than a century.
constexpr int kMostNumbers = 999;

std::string PathIn(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / name).string();
}

// Captures errno at the moment of the call, so it must come before any other call that may change
// errno.
CFileFault FaultNow(CFileFault::CStep step, const std::string& path) {
  return CFileFault{step, path, errno};
}

}  // namespace

// Adds the strerror text only when an errno was recorded.
std::string CFileFault::PathAndReason() const {
  if (error == 0) return path;
  return path + " (" + std::strerror(error) + ")";
}

CRecordingWriter::CRecordingWriter(std::int64_t mostAudioBytes, CSyncRequest syncRequest)
    : m_mostAudioBytes(mostAudioBytes), m_syncRequest(std::move(syncRequest)) {}

// The result of Finish is dropped here, so a failure at this point goes unreported.
CRecordingWriter::~CRecordingWriter() {
  if (IsOpen()) Finish();
}

std::optional<CFileFault> CRecordingWriter::OpenPair(const std::string& folder, Time64 beginTime) {
  const std::string waveName = WaveFileName(beginTime);
  const std::string timeName = TimeFileName(beginTime);
  // An empty name means the begin time could not be broken down; EINVAL stands for that, and the
  // path names only the folder.
  if (waveName.empty()) return CFileFault{CFileFault::CStep::kCreate, PathIn(folder, ""), EINVAL};
  for (int number = 1; number <= kMostNumbers; ++number) {
    m_wavePath = PathIn(folder, NumberedFileName(waveName, number));
    m_timePath = PathIn(folder, NumberedFileName(timeName, number));
    // kCreateNew fails with EEXIST on a taken name, which moves on to the next number; any other
    // errno ends the search.
    if (!m_wave.Open(m_wavePath, CByteFile::CMode::kCreateNew)) {
      if (errno == EEXIST) continue;
      return FaultNow(CFileFault::CStep::kCreate, m_wavePath);
    }
    if (!m_time.Open(m_timePath, CByteFile::CMode::kCreateNew)) {
      // The fault is taken before Close and unlink, which may overwrite errno. A taken time name
      // then drops the new wave file, so both names move to the next number together.
      const CFileFault fault = FaultNow(CFileFault::CStep::kCreate, m_timePath);
      m_wave.Close();
      ::unlink(m_wavePath.c_str());
      if (fault.error == EEXIST) continue;
      return fault;
    }
    return std::nullopt;
  }
  // Every number from 1 to 999 was taken; this is reported as EEXIST on the last wave path tried.
  return CFileFault{CFileFault::CStep::kCreate, m_wavePath, EEXIST};
}

std::optional<CFileFault> CRecordingWriter::Create(const std::string& folder, Time64 beginTime) {
  // The counters are reset before opening, so a writer used again after Finish starts from zero.
  m_audioBytes = 0;
  m_timeBytes = 0;
  m_unsyncedAudioBytes = 0;
  if (auto fault = OpenPair(folder, beginTime)) return fault;
  // errno is cleared so that a header write which sets no errno reports 0, which PathAndReason
  // prints as the path alone.
  errno = 0;
  if (!WriteWaveHeader(m_wave, kProvisionalAudioBytes)) {
    const CFileFault fault = FaultNow(CFileFault::CStep::kWrite, m_wavePath);
    Abandon();
    return fault;
  }
  return std::nullopt;
}

bool CRecordingWriter::HasRoomFor(std::size_t audioBytes) const {
  // Example: with 1000 bytes written and a limit of 1100, 100 more pass and 101 do not.
  return m_audioBytes + static_cast<std::int64_t>(audioBytes) <= m_mostAudioBytes;
}

std::optional<CFileFault> CRecordingWriter::Append(const std::uint8_t* audio,
                                                   std::size_t audioBytes, const Time64* times,
                                                   std::size_t records) {
  if (!HasRoomFor(audioBytes)) return CFileFault{CFileFault::CStep::kWrite, m_wavePath, EFBIG};
  std::vector<unsigned char>& recordBytes = m_recordBytes;
  recordBytes.resize(records * kLongTimeRecordBytes);
  for (std::size_t i = 0; i < records; ++i) {
    PutLittleEndian(times[i], recordBytes.data() + i * kLongTimeRecordBytes);
  }
  errno = 0;
  std::optional<CFileFault> fault;
  if (!m_wave.Write(audio, audioBytes)) {
    fault = FaultNow(CFileFault::CStep::kWrite, m_wavePath);
  } else if (!m_time.Write(recordBytes.data(), recordBytes.size())) {
    fault = FaultNow(CFileFault::CStep::kWrite, m_timePath);
  }
  if (fault) {
    // Through the open descriptors: the names may point elsewhere by now.
    const std::int64_t waveBytes = kWaveHeaderBytes + m_audioBytes;
    // Example: after 10 blocks of 2205 bytes the wave file is cut to 46 + 22050 = 22096 bytes. The
    // seek puts the position back at that end, so the next append writes there.
    m_wave.Truncate(waveBytes);
    m_wave.Seek(waveBytes, CByteFile::COrigin::kBegin);
    m_time.Truncate(m_timeBytes);
    m_time.Seek(m_timeBytes, CByteFile::COrigin::kBegin);
    return fault;
  }
  // The counters advance only after both writes succeed, which keeps the cut-back points true.
  m_audioBytes += static_cast<std::int64_t>(audioBytes);
  m_timeBytes += static_cast<std::int64_t>(recordBytes.size());
  m_unsyncedAudioBytes += static_cast<std::int64_t>(audioBytes);
  // 5 s is 55125 bytes of audio. The counter is reset before the request.
  if (m_syncRequest && m_unsyncedAudioBytes >= kSyncAudioBytes) {
    m_unsyncedAudioBytes = 0;
    m_syncRequest(m_wave.Fd(), m_time.Fd());
  }
  return std::nullopt;
}

std::optional<CFileFault> CRecordingWriter::Finish() {
  errno = 0;
  std::optional<CFileFault> fault;
  if (m_wave.Seek(0, CByteFile::COrigin::kBegin) != 0 ||
      !WriteWaveHeader(m_wave, static_cast<std::uint32_t>(m_audioBytes))) {
    fault = FaultNow(CFileFault::CStep::kWrite, m_wavePath);
  }
  // The sync is requested after the final header, so it covers that header too.
  if (m_syncRequest) m_syncRequest(m_wave.Fd(), m_time.Fd());
  m_wave.Close();
  m_time.Close();
  return fault;
}

// Neither rewrites the header nor requests a sync.
void CRecordingWriter::Close() {
  m_wave.Close();
  m_time.Close();
}

void CRecordingWriter::Abandon() {
  // The open state is read before closing, so only files this writer still held are removed; after
  // Finish or Close nothing is unlinked.
  const bool hadWave = m_wave.IsOpen();
  const bool hadTime = m_time.IsOpen();
  m_wave.Close();
  m_time.Close();
  if (hadWave) ::unlink(m_wavePath.c_str());
  if (hadTime) ::unlink(m_timePath.c_str());
}

}  // namespace harkdeck
