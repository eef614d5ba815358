#pragma once

#include <string>
#include <vector>

#include "tool/room/listen_address.h"

namespace harkdeck {

struct CServeOptions {
  CListenAddress listen;
  // A token is required when either is given; without one only loopback
  // addresses may be listened on.
  std::string tokenFile;
  bool autoToken = false;
  // Empty: the recorder's own folder.
  std::vector<std::string> folders;
};

}  // namespace harkdeck
