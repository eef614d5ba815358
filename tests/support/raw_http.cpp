/*
 * Opens a loopback TCP connection, sends one hand-built HTTP/1.1 request, reads until the server
 * closes or goes quiet, then splits the reply into a status, lower-cased headers and a body;
 * Header looks up that parsed map.
 */
#include "tests/support/raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace harkdeck::test {

// A missing header and an empty one both give an empty string.
std::string CHttpAnswer::Header(const std::string& lowerName) const {
  const auto found = headers.find(lowerName);
  return found == headers.end() ? std::string() : found->second;
}

CHttpAnswer RawHttp(int port, const std::string& method, const std::string& target,
                    const std::string& headerLines) {
  CHttpAnswer answer;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return answer;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval timeout{10, 0};
  // After 10 s without data recv fails, which ends the read loop, so a server that never closes
  // cannot stall the test.
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::string whole;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    // Connection: close is needed because the loop below stops only when the server closes.
    const std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                headerLines + "Connection: close\r\n\r\n";
    // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE; a short send reads
    // nothing, so status stays 0.
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
      char buffer[65536];
      ssize_t got = 0;
      while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0) {
        whole.append(buffer, static_cast<std::size_t>(got));
      }
    }
  }
  close(fd);
  const std::size_t headEnd = whole.find("\r\n\r\n");
  if (whole.rfind("HTTP/1.1 ", 0) != 0 || headEnd == std::string::npos) return answer;
  // For "HTTP/1.1 404 Not Found", the three characters from offset 9 are "404".
  answer.status = std::stoi(whole.substr(9, 3));
  answer.body = whole.substr(headEnd + 4);
  // Starts after the status line; headEnd is itself a CRLF, so each find stops at or before it.
  std::size_t line = whole.find("\r\n") + 2;
  while (line < headEnd) {
    const std::size_t end = whole.find("\r\n", line);
    const std::string text = whole.substr(line, end - line);
    const std::size_t colon = text.find(':');
    if (colon != std::string::npos) {
      std::string name = text.substr(0, colon);
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      // Leading spaces are skipped; a repeated header name keeps its last value.
      const std::size_t value = text.find_first_not_of(' ', colon + 1);
      answer.headers[name] = value == std::string::npos ? std::string() : text.substr(value);
    }
    line = end + 2;
  }
  return answer;
}

}  // namespace harkdeck::test
