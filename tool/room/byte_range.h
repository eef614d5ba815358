#pragma once

#include <cstdint>
#include <string_view>

namespace harkdeck {

// What a Range header asks of a file of a given size.
struct CByteRange {
  enum class CKind { kWhole, kPart, kUnsatisfiable };
  CKind kind = CKind::kWhole;
  // kPart: the bytes first to last, both included, inside the file.
  std::uint64_t first = 0;
  std::uint64_t last = 0;
};

// A header that is absent, of another unit, malformed or asks for more than one
// range is answered with the whole file, which a client must accept; one range
// that starts past the end, or a suffix of no bytes, cannot be satisfied.
CByteRange ParseByteRange(std::string_view header, std::uint64_t size);

}  // namespace harkdeck
