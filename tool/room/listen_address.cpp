/*
 * Parses "host:port" listen text, tells whether a host reaches only this machine, and brackets
 * IPv6 hosts for use in URLs.
 */
#include "tool/room/listen_address.h"

#include <arpa/inet.h>

namespace harkdeck {

std::optional<CListenAddress> ParseListenAddress(std::string_view text) {
  // The last colon splits host from port, so "[::1]:8473" gives the host "[::1]". An unbracketed
  // host that holds a colon is refused below.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string_view host = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  if (host.front() == '[') {
    // A length under 3 refuses "[]" and "[".
    if (host.size() < 3 || host.back() != ']') return std::nullopt;
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    return std::nullopt;
  }
  // At most 5 digits keeps number below 100000, well inside an int, before the 65535 check. "0"
  // passes and means the system picks a port.
  if (port.empty() || port.size() > 5) return std::nullopt;
  int number = 0;
  for (const char c : port) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number > 65535) return std::nullopt;
  return CListenAddress{std::string(host), number};
}

bool IsLoopbackHost(const std::string& host) {
  if (host == "localhost") return true;
  in_addr v4{};
  // inet_pton writes the address in network order, so after ntohl the top byte is the first octet,
  // which must be 127.
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

std::string UrlHost(const std::string& host) {
  return host.find(':') == std::string::npos ? host : "[" + host + "]";
}

}  // namespace harkdeck
