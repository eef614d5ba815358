#include <cstdint>
#include <string>
#include <string_view>

#include "tool/room/recording_path.h"

// A request's label and name, split at the input's first '/' as the route
// splits them: a path that resolves is a recording's name inside the folder.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace harkdeck;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t slash = text.find('/');
  const std::string_view label = text.substr(0, slash);
  const std::string_view name = slash == std::string_view::npos ? "" : text.substr(slash + 1);
  const CChannels channels{{"Harkdeck", "/srv/rec"}, {"..", "/srv/up"}};
  const auto path = ResolveRecordingPath(channels, label, name);
  if (!path) return 0;
  const bool inFolder =
      *path == "/srv/rec/" + std::string(name) || *path == "/srv/up/" + std::string(name);
  if (!inFolder || name.find('/') != std::string_view::npos ||
      name.find("..") != std::string_view::npos || name.find('\0') != std::string_view::npos ||
      name.size() < 14) {
    __builtin_trap();
  }
  return 0;
}
