#pragma once

#include <httplib.h>

#include <string_view>

namespace harkdeck {

// "/" answers with the page and "/NAME" with each of its files, every one
// with Cache-Control: no-cache so a newer program's page is never mixed with
// an older one's scripts.
void AddPageRoutes(httplib::Server& server);

// The Content-Type a page file is served with, by its name's extension;
// empty for an extension the page does not use.
std::string_view PageContentType(std::string_view name);

}  // namespace harkdeck
