#pragma once

#include <string>
#include <vector>

namespace harkdeck {

struct CChannel { std::string label; std::string folder; };  // folder: absolute, no trailing '/'
using CChannels = std::vector<CChannel>;

}  // namespace harkdeck
