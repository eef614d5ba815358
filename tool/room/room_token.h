#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace harkdeck {

inline constexpr std::string_view kTokenCookie = "harkdeck_token";

// What a request's credentials say under the token rule.
enum class CTokenCheck {
  kAllowed,
  // Allowed by the query parameter: the answer sets the cookie so that the
  // page's own requests carry the token from then on.
  kAllowedSetCookie,
  kMissing,
  kWrong,
};

// The token is taken from "Authorization: Bearer", then the token query
// parameter, then the cookie; the first one present decides. An empty expected
// token allows everything.
CTokenCheck CheckToken(std::string_view expected, std::string_view authorization,
                       const std::optional<std::string>& queryToken, std::string_view cookies);

// Equal texts, in a time that depends on their lengths only.
bool SameToken(std::string_view a, std::string_view b);

// The cookie's value from a Cookie header, if it is there.
std::optional<std::string_view> CookieValue(std::string_view cookies, std::string_view name);

// 32 random bytes as 64 hexadecimal digits; empty when /dev/urandom cannot be read.
std::string MakeToken();

// The first line of a token file without surrounding white space; a message in
// error when it cannot be read or holds no token.
std::optional<std::string> ReadTokenFile(const std::string& path, std::string& error);

}  // namespace harkdeck
