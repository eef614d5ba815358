#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tool/room/channels.h"

namespace harkdeck {

// The file a request for /recordings/LABEL/NAME may read: NAME must be a name
// the recorder gives ("MMDDhhmmss[-N].wav" or its ".tim") and LABEL a
// channel's. Both arrive already percent-decoded and are never decoded again,
// so a '%' is just a character no name holds; '/', '\', NUL and dots outside
// the extension cannot pass. The folder is canonical and the name has no
// folder part, so only the file itself could be a link: it is opened with
// O_NOFOLLOW.
std::optional<std::string> ResolveRecordingPath(const CChannels& channels, std::string_view label,
                                                std::string_view name);

}  // namespace harkdeck
