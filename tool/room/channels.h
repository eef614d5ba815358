#pragma once

#include <string>
#include <vector>

namespace harkdeck {

// A recordings folder served as one channel.
struct CChannel {
  std::string label;
  // Absolute, without a trailing '/'.
  std::string folder;
};
using CChannels = std::vector<CChannel>;

}  // namespace harkdeck
