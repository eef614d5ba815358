#pragma once

#include <httplib.h>

#include <ostream>

#include "tool/room/channels.h"
#include "tool/room/serve_options.h"

namespace harkdeck {

// GET and HEAD of /recordings/LABEL/NAME.wav and .tim, whole or one byte range;
// a recording in progress as its whole blocks so far.
void AddFileRoutes(httplib::Server& server, const CChannels& channels);

// Serves the listening room until SIGTERM or SIGINT; says its URL on the first
// line of out. Returns the tool's exit status.
int RunServe(const CServeOptions& options, int level, std::ostream& out, std::ostream& err);

}  // namespace harkdeck
