#pragma once

#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/byte_file.h"

namespace harkdeck {

// What an answer serves, put together from bytes held here and runs of open
// files, read with pread when sent: a file that grows meanwhile is served
// only as far as was decided, and one cut short ends the answer early.
class CServedContent {
 public:
  void AddBytes(std::string bytes);
  void AddFileRun(std::shared_ptr<const CByteFile> file, std::uint64_t offset,
                  std::uint64_t length);
  std::uint64_t Length() const { return m_length; }
  // Up to wanted bytes from offset on into out; fewer only at the end or
  // where a file could not be read.
  std::size_t Read(std::uint64_t offset, char* out, std::size_t wanted) const;

 private:
  struct CPiece {
    std::uint64_t start = 0;
    std::uint64_t length = 0;
    std::string bytes;
    std::shared_ptr<const CByteFile> file;
    std::uint64_t fileOffset = 0;
  };
  std::vector<CPiece> m_pieces;
  std::uint64_t m_length = 0;
};

// A plain-text answer that says why a request was refused.
void RefuseWithText(httplib::Response& res, int status, const std::string& reason);

// Answers with the content, whole or the one byte range the request asks for.
void AnswerWithContent(const httplib::Request& req, httplib::Response& res,
                       std::shared_ptr<const CServedContent> content, const std::string& type);

}  // namespace harkdeck
