/*
 * Wraps a POSIX descriptor as a byte file that is locked when opened. Open maps each mode to open
 * flags and a lock kind. OpenRegularFile then opens without blocking, refuses anything but a
 * regular file, takes an flock without waiting and restores blocking mode. Only after the lock is
 * held does kCreateWrite truncate. Read and Write loop over partial transfers and EINTR. Position,
 * Length and Seek report -1 once closed, and Close marks the descriptor -1, so closing twice does
 * nothing.
 */
#include "files/byte_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace harkdeck {

namespace {

int OpenFlags(CByteFile::CMode mode) {
  switch (mode) {
    case CByteFile::CMode::kRead:
      return O_RDONLY;
    case CByteFile::CMode::kUpdate:
      return O_RDWR;
    case CByteFile::CMode::kCreateWrite:
      return O_RDWR | O_CREAT;
    case CByteFile::CMode::kCreateNew:
      // With O_CREAT, O_EXCL fails with EEXIST when the name exists. O_NOFOLLOW refuses a symbolic
      // link as the last component.
      return O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
    case CByteFile::CMode::kReadUnlocked:
      return O_RDONLY | O_NOFOLLOW;
  }
  // Reached only for a value outside the enum's named modes.
  return O_RDONLY;
}

// A file system without flock (ENOLCK, EOPNOTSUPP: some NFS mounts) still
// lets a file be read under a shared lock.
bool Lock(int fd, CFileLock lock) {
  if (lock == CFileLock::kNone) return true;
  const bool shared = lock == CFileLock::kShared;
  // LOCK_NB makes a conflicting lock fail at once instead of waiting for its holder.
  if (::flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0) return true;
  // An exclusive lock that cannot be taken always fails the open.
  return shared && (errno == ENOLCK || errno == EOPNOTSUPP);
}

CFileLock FileLockFor(CByteFile::CMode mode) {
  switch (mode) {
    case CByteFile::CMode::kRead:
      return CFileLock::kShared;
    case CByteFile::CMode::kReadUnlocked:
      return CFileLock::kNone;
    case CByteFile::CMode::kUpdate:
    case CByteFile::CMode::kCreateWrite:
    case CByteFile::CMode::kCreateNew:
      return CFileLock::kExclusive;
  }
  return CFileLock::kExclusive;
}

}  // namespace

int OpenRegularFile(const std::string& path, int flags, CFileLock lock, std::string* failure) {
  const auto fail = [failure](const char* text) {
    if (failure != nullptr) *failure = text;
    return -1;
  };
  // Non-blocking, so that a fifo returns at once (and is refused below)
  // instead of waiting for a writer that may never come.
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
  // errno still holds open's reason, and the failure text is its strerror.
  if (fd < 0) return fail(std::strerror(errno));
  struct stat info {};
  int error = 0;
  const char* refusal = nullptr;
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(info.st_mode)) {
    error = EINVAL;
    refusal = "Not a regular file";
  } else if (!Lock(fd, lock)) {
    error = errno;
    refusal = "In use by another program";
  }
  // Blocking again for the reads and writes that follow.
  if (error == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error = errno;
  if (error == 0) return fd;
  ::close(fd);
  errno = error;
  return fail(refusal != nullptr ? refusal : std::strerror(error));
}

CByteFile::~CByteFile() { Close(); }

bool CByteFile::Open(const std::string& path, CMode mode) {
  Close();
  // Readers share, writers exclude. The lock is taken before truncating, so a
  // file held by a running recording is never emptied by a second open.
  const int fd = OpenRegularFile(path, OpenFlags(mode), FileLockFor(mode));
  if (fd < 0) return false;
  // Truncation happens only once the exclusive lock is held. If it fails, the descriptor is closed
  // and errno kept for the caller.
  if (mode == CMode::kCreateWrite && ::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return false;
  }
  // The Close at the top has already released any earlier file, even when this open fails.
  m_fd = fd;
  return true;
}

void CByteFile::Close() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
}

std::size_t CByteFile::Read(void* buffer, std::size_t count) {
  if (m_fd < 0) return 0;
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t total = 0;
  while (total < count) {
    // Short reads continue, and EINTR retries. End of file or an error stops the loop and returns
    // the bytes gathered so far, which can be fewer than count.
    const ssize_t n = ::read(m_fd, out + total, count - total);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += static_cast<std::size_t>(n);
  }
  return total;
}

bool CByteFile::Write(const void* data, std::size_t count) {
  if (m_fd < 0) return false;
  const auto* in = static_cast<const unsigned char*>(data);
  std::size_t total = 0;
  while (total < count) {
    const ssize_t n = ::write(m_fd, in + total, count - total);
    if (n < 0 && errno == EINTR) continue;
    // On a failed or zero-byte write, the bytes already written stay in the file and the position
    // has moved past them.
    if (n <= 0) return false;
    total += static_cast<std::size_t>(n);
  }
  return true;
}

std::int64_t CByteFile::Seek(std::int64_t offset, COrigin origin) {
  if (m_fd < 0) return -1;
  // Only offsets from the start or from the current position are offered, with no seek from the
  // end.
  const off_t result = ::lseek(m_fd, offset, origin == COrigin::kBegin ? SEEK_SET : SEEK_CUR);
  return result < 0 ? -1 : result;
}

std::int64_t CByteFile::Position() const {
  if (m_fd < 0) return -1;
  // A zero-offset seek from the current position reads the position without moving it.
  const off_t result = ::lseek(m_fd, 0, SEEK_CUR);
  return result < 0 ? -1 : result;
}

std::int64_t CByteFile::Length() const {
  if (m_fd < 0) return -1;
  struct stat info {};
  // The length comes from fstat, independent of the position, so it counts bytes written by any
  // holder of the file.
  return ::fstat(m_fd, &info) == 0 ? info.st_size : -1;
}

bool CByteFile::Truncate(std::int64_t length) {
  if (m_fd < 0 || length < 0) return false;
  int result;
  // Retried while a signal interrupts the call.
  do {
    result = ::ftruncate(m_fd, length);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links and takes no lock, so the size can change right after it is read.
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace harkdeck
