/*
 * Tests the routes that serve the room page. The embedded page files must match the source folder
 * byte for byte, and each must have a content type. The server must answer exactly those files and
 * the root, with no-cache and nosniff headers, and answer every other path with 404. The
 * PageRoutes fixture starts a test server with only the page routes added, and a client on the
 * loopback address at its port.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "tests/unit/room_test_server.h"
#include "tests/unit/temp_folder.h"
#include "tool/room/page_files.h"
#include "tool/room/page_routes.h"

namespace harkdeck {
namespace {

class PageRoutes : public ::testing::Test {
 protected:
  // Only the page routes are added, so API and recording paths have no route here.
  CRoomTestServer m_server{[](httplib::Server& server) { AddPageRoutes(server); }};
  httplib::Client m_client{"127.0.0.1", m_server.Port()};
};

TEST(PageFiles, AreTheFilesOfTheSourceFolderByteForByte) {
  std::set<std::string> sources;
  // The source folder's names must equal the embedded names in both directions: no file left out,
  // none extra.
  for (const auto& entry : std::filesystem::directory_iterator(HARKDECK_ROOM_PAGE_DIR)) {
    sources.insert(entry.path().filename().string());
  }
  std::set<std::string> embedded;
  for (const CPageFile& file : PageFiles()) {
    embedded.insert(std::string(file.name));
    EXPECT_EQ(file.bytes, ReadWholeFile(std::filesystem::path(HARKDECK_ROOM_PAGE_DIR) / file.name))
        << file.name;
  }
  EXPECT_EQ(embedded, sources);
}

TEST(PageFiles, EachHasAContentType) {
  for (const CPageFile& file : PageFiles()) {
    EXPECT_FALSE(PageContentType(file.name).empty()) << file.name << " would be served untyped";
  }
}

TEST(PageContentType, FollowsTheExtension) {
  const struct {
    const char* name;
    const char* type;
  } kCases[] = {
      {"index.html", "text/html; charset=utf-8"},
      {"room.css", "text/css; charset=utf-8"},
      {"room.js", "text/javascript; charset=utf-8"},
      {"room.js.map", ""},
      {"html", ""},
      {"notes.txt", ""},
  };
  // The type follows the last extension only: room.js.map gets none, and a name that is only
  // "html" has no extension at all.
  for (const auto& c : kCases) EXPECT_EQ(PageContentType(c.name), c.type) << c.name;
}

TEST_F(PageRoutes, ServeEachFileUncachedWithItsType) {
  for (const CPageFile& file : PageFiles()) {
    const std::string path = "/" + std::string(file.name);
    const auto response = m_client.Get(path);
    ASSERT_TRUE(response) << path;
    EXPECT_EQ(response->status, 200) << path;
    EXPECT_EQ(response->body, file.bytes) << path;
    EXPECT_EQ(response->get_header_value("Content-Type"), PageContentType(file.name)) << path;
    // no-cache makes the browser check again before reusing a stored copy, so a changed page is
    // picked up.
    EXPECT_EQ(response->get_header_value("Cache-Control"), "no-cache") << path;
    EXPECT_EQ(response->get_header_value("X-Content-Type-Options"), "nosniff") << path;
  }
}

TEST_F(PageRoutes, RootIsThePageWhateverItsQuery) {
  const auto index = m_client.Get("/index.html");
  ASSERT_TRUE(index);
  // A query on the root does not change what is served.
  for (const char* path : {"/", "/?token=abc"}) {
    const auto response = m_client.Get(path);
    ASSERT_TRUE(response) << path;
    EXPECT_EQ(response->status, 200) << path;
    EXPECT_EQ(response->body, index->body) << path;
    EXPECT_EQ(response->get_header_value("Content-Type"), "text/html; charset=utf-8") << path;
    EXPECT_EQ(response->get_header_value("Cache-Control"), "no-cache") << path;
  }
}

TEST_F(PageRoutes, AnswerNothingElse) {
  // A dot in a file name matches only a dot, not any character.
  for (const char* path : {"/roomXcss", "/room.css/x", "/res/room/room.css", "/missing.js",
                           "/api/channels", "/recordings/Harkdeck/1211180000.wav"}) {
    const auto response = m_client.Get(path);
    ASSERT_TRUE(response) << path;
    EXPECT_EQ(response->status, 404) << path;
  }
}

// Every file the page names (a stylesheet, a script, a module it imports)
// is one the server answers, so nothing of the page is missing at run time.
TEST_F(PageRoutes, ServeEveryFileThePageRefersTo) {
  // The first group takes href and src values with no "#", ":" or "?", leaving out links with a
  // scheme, fragments and queries; the second takes the name after "./" in an import.
  const std::regex reference(R"re((?:href|src)="([^"#:?]+)"|from "\./([^"]+)")re");
  std::set<std::string> named;
  for (const CPageFile& file : PageFiles()) {
    const std::string text(file.bytes);
    for (std::sregex_iterator it(text.begin(), text.end(), reference), end; it != end; ++it) {
      // Each match fills only one of the two groups, so the name comes from whichever one matched.
      named.insert((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    }
  }
  // The page must name its stylesheet and script, so a pattern that matches nothing cannot pass.
  EXPECT_TRUE(named.contains("room.css"));
  EXPECT_TRUE(named.contains("room.js"));
  for (const std::string& name : named) {
    const auto response = m_client.Get("/" + name);
    ASSERT_TRUE(response) << name;
    EXPECT_EQ(response->status, 200) << name;
  }
}

}  // namespace
}  // namespace harkdeck
