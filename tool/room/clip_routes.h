#pragma once

#include <httplib.h>

#include "tool/room/catalogue.h"

namespace harkdeck {

// /clip/LABEL.wav?from=...&to=... and /clip/LABEL.tim alike: every block of
// the channel whose record is at or after from and before to, across its
// recordings in the order of their earliest records, as one recording with a
// final header and its 8-byte time file, streamed as read. A range that does
// not parse or spans more than 24 hours is answered 400, an unknown channel
// or nothing recorded in the range 404, each with the reason.
void AddClipRoutes(httplib::Server& server, CCatalogue& catalogue);

}  // namespace harkdeck
