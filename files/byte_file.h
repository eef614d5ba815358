#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace harkdeck {

// A byte-stream file with a lock taken at open: shared for reading, exclusive
// for writing. An open fails while a lock it conflicts with is held, by this
// process too. kReadUnlocked takes none. Closed by its destruction.
class CByteFile {
 public:
  enum class CMode { kCreateWrite, kCreateNew, kRead, kUpdate, kReadUnlocked };
  enum class COrigin { kBegin, kCurrent };

  CByteFile() = default;
  ~CByteFile();
  CByteFile(const CByteFile&) = delete;
  CByteFile& operator=(const CByteFile&) = delete;

  // kCreateWrite creates the file or truncates an existing one; kCreateNew
  // creates one that does not exist yet, and follows no symbolic link, not
  // even a dangling one; kRead needs a regular file that exists; kUpdate opens
  // one that exists for reading and writing and keeps its content;
  // kReadUnlocked reads a regular file beside the recorder that writes it,
  // neither locking nor following a link, so it never blocks the recorder and
  // never reads through a link planted in its folder. On failure errno says
  // why (EEXIST: the name is taken).
  bool Open(const std::string& path, CMode mode);
  bool IsOpen() const { return m_fd >= 0; }
  // The descriptor, -1 when closed; for what works on the file as a whole.
  int Fd() const { return m_fd; }
  void Close();

  // Bytes read; 0 at the end of the file or on failure.
  std::size_t Read(void* buffer, std::size_t count);
  // True only when every byte was written.
  bool Write(const void* data, std::size_t count);
  // The new position, or -1 when the file is not open or the seek fails.
  std::int64_t Seek(std::int64_t offset, COrigin origin);
  // -1 when the file is not open.
  std::int64_t Position() const;
  std::int64_t Length() const;
  // Cuts or extends the file to length bytes; the position stays. False when
  // the file is not open for writing or the change fails.
  bool Truncate(std::int64_t length);

 private:
  int m_fd = -1;
};

enum class CFileLock { kExclusive, kShared, kNone };

// Opens a regular file (flags as for open(2)) and takes its lock without ever
// waiting: a fifo, a device or a folder is refused, as is a file someone holds
// against the lock asked for. The descriptor, or -1 with errno set and the
// reason in failure when given.
int OpenRegularFile(const std::string& path, int flags, CFileLock lock,
                    std::string* failure = nullptr);

// Size of a file from the file system, or nothing when it cannot be read.
std::optional<std::uint64_t> FileSize(const std::string& path);

}  // namespace harkdeck
