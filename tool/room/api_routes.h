#pragma once

#include <httplib.h>

#include "tool/room/catalogue.h"

namespace harkdeck {

// /api/channels, /api/day, /api/locate and /api/live: the channels and their
// days, a day's minutes, recordings and transmissions, the block to play from
// at a date-time, and the blocks on disk now of a channel's newest recording,
// as JSON. A query that does not parse is answered 400, an
// unknown channel or nothing to play 404, each with {"error": reason}.
void AddApiRoutes(httplib::Server& server, CCatalogue& catalogue);

}  // namespace harkdeck
