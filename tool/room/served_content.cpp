/*
 * Builds an answer's body from pieces of held bytes and runs of open files, and serves it whole or
 * as one byte range through httplib's content provider. The Add methods give each piece a start
 * equal to the length so far, so pieces stay sorted and contiguous, and Read relies on that for
 * its binary search. AnswerWithContent parses the Range header and sets the status and headers.
 * Its provider lambda holds the content by shared_ptr, so the content outlives the handler, and
 * reads at most 64 KiB per call.
 */
#include "tool/room/served_content.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "tool/room/byte_range.h"

namespace harkdeck {

namespace {

constexpr std::size_t kReadPieceBytes = 64 * 1024;

}  // namespace

void CServedContent::AddBytes(std::string bytes) {
  // Empty pieces are dropped, so starts strictly increase and the first piece, if any, starts at
  // 0.
  if (bytes.empty()) return;
  const std::uint64_t length = bytes.size();
  m_pieces.push_back({m_length, length, std::move(bytes), nullptr, 0});
  m_length += length;
}

void CServedContent::AddFileRun(std::shared_ptr<const CByteFile> file, std::uint64_t offset,
                                std::uint64_t length) {
  if (length == 0) return;
  m_pieces.push_back({m_length, length, {}, std::move(file), offset});
  m_length += length;
}

std::size_t CServedContent::Read(std::uint64_t offset, char* out, std::size_t wanted) const {
  // upper_bound finds the first piece starting after offset; stepping back gives the one holding
  // it. With pieces at 0 (length 44) and 44, offset 50 lands on the second, 6 bytes in.
  auto piece = std::upper_bound(m_pieces.begin(), m_pieces.end(), offset,
                                [](std::uint64_t at, const CPiece& p) { return at < p.start; });
  // Since the first piece starts at 0, this happens only when there are no pieces.
  if (piece == m_pieces.begin()) return 0;
  --piece;
  std::size_t done = 0;
  for (; piece != m_pieces.end() && done < wanted; ++piece) {
    const std::uint64_t within = offset + done - piece->start;
    // Only an offset at or past the end skips here; later pieces are then read from their start,
    // because done keeps offset + done contiguous.
    if (within >= piece->length) continue;
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(piece->length - within, wanted - done));
    if (!piece->file) {
      std::memcpy(out + done, piece->bytes.data() + within, count);
      done += count;
      continue;
    }
    const ssize_t got = ::pread(piece->file->Fd(), out + done, count,
                                static_cast<off_t>(piece->fileOffset + within));
    if (got > 0) done += static_cast<std::size_t>(got);
    // A short or failed read stops the loop, so later pieces never fill the gap; got is -1 on
    // error and adds nothing.
    if (got != static_cast<ssize_t>(count)) break;
  }
  return done;
}

void RefuseWithText(httplib::Response& res, int status, const std::string& reason) {
  res.status = status;
  res.set_content(reason + "\n", "text/plain; charset=utf-8");
}

void AnswerWithContent(const httplib::Request& req, httplib::Response& res,
                       std::shared_ptr<const CServedContent> content, const std::string& type) {
  const std::uint64_t size = content->Length();
  res.set_header("Accept-Ranges", "bytes");
  const CByteRange range =
      ParseByteRange(req.has_header("Range") ? req.get_header_value("Range") : "", size);
  std::uint64_t first = 0;
  std::uint64_t length = size;
  switch (range.kind) {
    case CByteRange::CKind::kWhole:
      res.status = 200;
      break;
    case CByteRange::CKind::kPart:
      res.status = 206;
      first = range.first;
      // The range's last byte is inclusive: bytes=0-99 gives length 100 from first 0.
      length = range.last - range.first + 1;
      res.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                          std::to_string(range.last) + "/" + std::to_string(size));
      break;
    case CByteRange::CKind::kUnsatisfiable:
      res.set_header("Content-Range", "bytes */" + std::to_string(size));
      return RefuseWithText(res, 416, "The range lies outside the file.");
  }
  // An empty body is set directly instead of through a provider.
  if (length == 0) return res.set_content("", type);
  res.set_content_provider(
      length, type,
      [content, first](std::size_t offset, std::size_t wanted, httplib::DataSink& sink) {
        // Stack buffer of kReadPieceBytes; wanted is clipped to it, so each call sends at most 64
        // KiB.
        char piece[kReadPieceBytes];
        const std::size_t got =
            content->Read(first + offset, piece, std::min(wanted, sizeof piece));
        // Content cut short ends the answer early.
        return got > 0 && sink.write(piece, got);
      });
}

}  // namespace harkdeck
