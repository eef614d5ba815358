/*
 * Reads a single-range HTTP Range header against a known file size. Anything it cannot use is
 * answered as kWhole, one range that cannot be met as kUnsatisfiable, and a usable range as kPart
 * with both ends clamped inside the file.
 */
#include "tool/room/byte_range.h"

#include <limits>
#include <optional>

namespace harkdeck {

namespace {

// Plain digits, saturating: a position past any file is as good as the largest.
std::optional<std::uint64_t> Position(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // The value saturates at the largest uint64 instead of wrapping, so a 30-digit position
    // compares as past any file rather than as some small number.
    value = value > (kMost - digit) / 10 ? kMost : value * 10 + digit;
  }
  return value;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

CByteRange ParseByteRange(std::string_view header, std::uint64_t size) {
  using CKind = CByteRange::CKind;
  constexpr std::string_view kUnit = "bytes=";
  header = Trimmed(header);
  if (header.substr(0, kUnit.size()) != kUnit) return {};
  const std::string_view ranges = Trimmed(header.substr(kUnit.size()));
  const std::size_t dash = ranges.find('-');
  // A comma means a list of ranges, which this parser declines by serving the whole file.
  if (dash == std::string_view::npos || ranges.find(',') != std::string_view::npos) return {};
  const std::string_view lastText = ranges.substr(dash + 1);
  const auto last = Position(lastText);
  if (dash == 0) {
    // bytes=-n: the last n bytes.
    if (!last) return {};
    if (*last == 0 || size == 0) return {CKind::kUnsatisfiable};
    // With size 1000, "bytes=-200" gives bytes 800 to 999, and "bytes=-5000" gives the whole file,
    // 0 to 999.
    return {CKind::kPart, *last >= size ? 0 : size - *last, size - 1};
  }
  const auto first = Position(ranges.substr(0, dash));
  // An end before the start, such as "bytes=500-100", is malformed and falls back to the whole
  // file rather than being unsatisfiable.
  if (!first || (!lastText.empty() && (!last || *last < *first))) return {};
  if (*first >= size) return {CKind::kUnsatisfiable};
  // An open end ("bytes=500-") or an end past the file is clamped: with size 1000,
  // "bytes=500-5000" gives 500 to 999.
  return {CKind::kPart, *first, last && *last < size ? *last : size - 1};
}

}  // namespace harkdeck
