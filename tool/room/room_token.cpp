/*
 * Checks a request's credentials against the expected token, and makes or reads that token.
 * CheckToken takes the first credential present, in this order: the bearer header, then the query
 * parameter, then the cookie. It compares that credential with SameToken, and CookieValue finds
 * the cookie in the Cookie header. MakeToken draws a fresh token from /dev/urandom, and
 * ReadTokenFile takes the first line of a file. Trimmed strips spaces, tabs and line ends for all
 * of them.
 */
#include "tool/room/room_token.h"

#include <fstream>

namespace harkdeck {

namespace {

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const std::size_t begin = text.find_first_not_of(kSpace);
  if (begin == std::string_view::npos) return {};
  // begin is not npos here, so find_last_not_of also finds a character; for "  ab \n" begin is 2
  // and the last is 3, giving length 2.
  return text.substr(begin, text.find_last_not_of(kSpace) - begin + 1);
}

}  // namespace

bool SameToken(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Differences are gathered over every byte instead of returning at the first mismatch, so the
    // loop's time does not show where two equal-length texts part.
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

std::optional<std::string_view> CookieValue(std::string_view cookies, std::string_view name) {
  while (!cookies.empty()) {
    const std::size_t end = cookies.find(';');
    const std::string_view pair = Trimmed(cookies.substr(0, end));
    const std::size_t equals = pair.find('=');
    // A pair without '=' is skipped; when a name appears twice the first one wins.
    if (equals != std::string_view::npos && Trimmed(pair.substr(0, equals)) == name) {
      return Trimmed(pair.substr(equals + 1));
    }
    if (end == std::string_view::npos) break;
    cookies.remove_prefix(end + 1);
  }
  return std::nullopt;
}

CTokenCheck CheckToken(std::string_view expected, std::string_view authorization,
                       const std::optional<std::string>& queryToken, std::string_view cookies) {
  if (expected.empty()) return CTokenCheck::kAllowed;
  constexpr std::string_view kBearer = "Bearer ";
  if (!authorization.empty()) {
    // A present Authorization header that is not a bearer one is wrong outright; the query and
    // cookie are not consulted.
    if (authorization.substr(0, kBearer.size()) != kBearer) return CTokenCheck::kWrong;
    return SameToken(Trimmed(authorization.substr(kBearer.size())), expected)
               ? CTokenCheck::kAllowed
               : CTokenCheck::kWrong;
  }
  if (queryToken) {
    // Only a query token asks for the cookie to be set; the header and cookie paths answer
    // kAllowed.
    return SameToken(*queryToken, expected) ? CTokenCheck::kAllowedSetCookie : CTokenCheck::kWrong;
  }
  if (const auto cookie = CookieValue(cookies, kTokenCookie)) {
    return SameToken(*cookie, expected) ? CTokenCheck::kAllowed : CTokenCheck::kWrong;
  }
  return CTokenCheck::kMissing;
}

std::string MakeToken() {
  unsigned char bytes[32];
  std::ifstream random("/dev/urandom", std::ios::binary);
  if (!random.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return {};
  constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char byte : bytes) {
    // High nibble first: byte 167 gives kDigits[10] then kDigits[7], "a7".
    token += kDigits[byte >> 4];
    token += kDigits[byte & 15];
  }
  return token;
}

std::optional<std::string> ReadTokenFile(const std::string& path, std::string& error) {
  std::ifstream in(path);
  std::string line;
  // An empty file fails getline with eof set, so it falls through to the "no token" message below
  // rather than this one.
  if (!in || (!std::getline(in, line) && !in.eof())) {
    error = "Cannot read the token file " + path + ": check that it exists and is readable.";
    return std::nullopt;
  }
  const std::string_view token = Trimmed(line);
  if (token.empty()) {
    error = "The token file " + path + " holds no token on its first line: put one there.";
    return std::nullopt;
  }
  return std::string(token);
}

}  // namespace harkdeck
