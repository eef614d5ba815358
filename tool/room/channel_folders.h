#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tool/room/channels.h"

namespace harkdeck {

// A channel for each folder, in the order given: the folder's canonical path
// and, as label, its last component made safe in a URL and unique ("Harkdeck",
// "Harkdeck-2"). Nothing, with a message in error, when a folder does not
// exist or is not a folder.
std::optional<CChannels> ChannelsOfFolders(const std::vector<std::string>& folders,
                                           std::string& error);

}  // namespace harkdeck
