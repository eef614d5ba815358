#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace harkdeck {

// A profile name becomes a folder name and part of a file name, so it is
// kept to one plain path component of bounded length.
inline constexpr std::size_t kMostProfileNameBytes = 64;

// Why name cannot name a profile, or nothing when it can.
std::optional<std::string> ProfileNameFault(std::string_view name);

// "Harkdeck — NAME" for a profile's window; the title alone without one.
std::string ProfileTitle(std::string_view title, std::string_view profile);

}  // namespace harkdeck
