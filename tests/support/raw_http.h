#pragma once

#include <map>
#include <string>

namespace harkdeck::test {

// One answer as it came over the wire.
struct CHttpAnswer {
  int status = 0;
  // Names in lower case.
  std::map<std::string, std::string> headers;
  std::string body;

  std::string Header(const std::string& lowerName) const;
};

// Sends a request to 127.0.0.1:port exactly as written, the target unencoded
// and unnormalised, with the extra header lines given (each ending "\r\n"),
// and reads the answer until the server closes. status is 0 when nothing
// came back.
CHttpAnswer RawHttp(int port, const std::string& method, const std::string& target,
                    const std::string& headerLines = {});

}  // namespace harkdeck::test
