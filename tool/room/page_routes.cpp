#include "tool/room/page_routes.h"

#include <string>

#include "tool/room/page_files.h"

namespace harkdeck {
namespace {

struct CContentType {
  std::string_view extension;
  std::string_view type;
};

constexpr CContentType kContentTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
};

// The page loads nothing from elsewhere and runs no inline script, so the
// browser may refuse anything else.
constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; img-src 'self' data:; object-src 'none'; base-uri 'none'; "
    "frame-ancestors 'none'";

void ServeFile(httplib::Server& server, const std::string& path, const CPageFile& file) {
  const std::string type(PageContentType(file.name));
  // Routes are patterns: a dot in a file name stands for itself.
  std::string pattern;
  for (const char c : path) {
    if (c == '.') pattern += '\\';
    pattern += c;
  }
  server.Get(pattern, [file, type](const httplib::Request&, httplib::Response& response) {
    response.set_header("Cache-Control", "no-cache");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Content-Security-Policy", kContentSecurityPolicy);
    response.set_content(file.bytes.data(), file.bytes.size(), type.c_str());
  });
}

}  // namespace

std::string_view PageContentType(std::string_view name) {
  for (const auto& [extension, type] : kContentTypes) {
    if (name.ends_with(extension)) return type;
  }
  return {};
}

void AddPageRoutes(httplib::Server& server) {
  for (const CPageFile& file : PageFiles()) {
    ServeFile(server, "/" + std::string(file.name), file);
    if (file.name == "index.html") ServeFile(server, "/", file);
  }
}

}  // namespace harkdeck
