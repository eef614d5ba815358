#include "script/line_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/byte_file.h"

namespace harkdeck {

namespace {
// A read fills a buffer of 255 with its terminating NUL: 254 characters.
constexpr std::size_t kPieceChars = 254;
}  // namespace

CLineReader::~CLineReader() { Close(); }

bool CLineReader::Open(const std::string& path, std::string* failure) {
  Close();
  // Not shared: the exclusive lock keeps every other opener out, a second
  // open in this process included.
  const int fd = OpenRegularFile(path, O_RDONLY, CFileLock::kExclusive, failure);
  if (fd < 0) return false;
  m_file = ::fdopen(fd, "r");
  if (m_file == nullptr) {
    if (failure != nullptr) *failure = std::strerror(errno);
    ::close(fd);
    return false;
  }
  return true;
}

void CLineReader::Close() {
  if (m_file != nullptr) {
    std::fclose(m_file);
    m_file = nullptr;
  }
}

CLineReader::CReadStatus CLineReader::ReadString(std::string* line) {
  line->clear();
  if (m_file == nullptr) return CReadStatus::kError;
  while (line->size() < kPieceChars) {
    int c = std::getc(m_file);
    if (c == EOF) break;
    // Text mode: CR LF is one line feed, wherever the piece boundary falls.
    if (c == '\r') {
      const int next = std::getc(m_file);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        std::ungetc(next, m_file);
      }
    }
    line->push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  if (std::ferror(m_file) != 0) {
    std::clearerr(m_file);
    line->clear();
    return CReadStatus::kError;
  }
  return line->empty() ? CReadStatus::kEnd : CReadStatus::kLine;
}

bool CLineReader::SeekToBegin() {
  if (m_file == nullptr) return false;
  return std::fseek(m_file, 0, SEEK_SET) == 0;
}

}  // namespace harkdeck
