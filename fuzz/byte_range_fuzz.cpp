#include <cstdint>
#include <cstring>
#include <string_view>

#include "tool/room/byte_range.h"

// Whatever a client puts in a Range header, against a file size taken from the
// input's first eight bytes: a part always lies inside the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace harkdeck;
  std::uint64_t fileSize = 0;
  if (size >= sizeof fileSize) {
    std::memcpy(&fileSize, data, sizeof fileSize);
    data += sizeof fileSize;
    size -= sizeof fileSize;
  }
  const CByteRange range =
      ParseByteRange(std::string_view(reinterpret_cast<const char*>(data), size), fileSize);
  if (range.kind == CByteRange::CKind::kPart &&
      (range.first > range.last || range.last >= fileSize)) {
    __builtin_trap();
  }
  return 0;
}
