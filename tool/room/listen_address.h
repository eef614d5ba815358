#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace harkdeck {

inline constexpr int kDefaultRoomPort = 8473;

struct CListenAddress {
  std::string host = "127.0.0.1";
  // 0: a free port the system picks.
  int port = kDefaultRoomPort;
};

// "ADDR:PORT", an IPv6 address in brackets ("[::1]:8473"); nothing when it
// does not parse.
std::optional<CListenAddress> ParseListenAddress(std::string_view text);

// 127.0.0.0/8, ::1 and localhost: only this machine can connect.
bool IsLoopbackHost(const std::string& host);

// The host as it goes into a URL: an IPv6 address in brackets.
std::string UrlHost(const std::string& host);

}  // namespace harkdeck
