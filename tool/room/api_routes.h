#pragma once

#include <httplib.h>

#include "tool/room/catalogue.h"

namespace harkdeck {

// /api/channels, /api/day and /api/locate: the channels and their days, a
// day's minutes, recordings and transmissions, and the block to play from at
// a date-time, as JSON. A query that does not parse is answered 400, an
// unknown channel or nothing to play 404, each with {"error": reason}.
void AddApiRoutes(httplib::Server& server, CCatalogue& catalogue);

}  // namespace harkdeck
