/*
 * Checks profile names and builds window titles from them. ProfileNameFault tests its rules in a
 * fixed order and returns the first one broken as text. A name that is both too long and starts
 * with - therefore reports only the length.
 */
#include "app/profile_name.h"

#include <algorithm>

namespace harkdeck {

std::optional<std::string> ProfileNameFault(std::string_view name) {
  if (name.empty()) return "a profile name cannot be empty";
  if (name == "." || name == "..") return "a profile name cannot be . or ..";
  if (name.size() > kMostProfileNameBytes) {
    return "a profile name has at most " + std::to_string(kMostProfileNameBytes) + " bytes";
  }
  if (name.front() == '-') return "a profile name cannot start with -";
  if (name.find('/') != std::string_view::npos) return "a profile name cannot contain /";
  // Bytes below 0x20 and 0x7f are refused; bytes from 0x80 up pass, so UTF-8 names are accepted.
  const bool control = std::any_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
  if (control) return "a profile name cannot contain control characters";
  return std::nullopt;
}

std::string ProfileTitle(std::string_view title, std::string_view profile) {
  std::string titled(title);
  if (!profile.empty()) titled.append(" \u2014 ").append(profile);
  return titled;
}

}  // namespace harkdeck
