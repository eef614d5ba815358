/*
 * Tests the request-handling parts of the room server. These are parsing a Range header and
 * resolving a recording path from a channel label and file name. Also checking an access token
 * from a header, query or cookie, and making and reading tokens. Also parsing listen addresses,
 * telling loopback from the rest, labelling channel folders, the listener queue and the serve
 * command line. Each is a separate function or type checked against a table of cases, with no
 * server running.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/unit/temp_folder.h"
#include "tool/room/byte_range.h"
#include "tool/room/channel_folders.h"
#include "tool/room/listen_address.h"
#include "tool/room/listener_queue.h"
#include "tool/room/recording_path.h"
#include "tool/room/room_token.h"
#include "tool/tool_options.h"

namespace harkdeck {
namespace {

using CKind = CByteRange::CKind;

TEST(ByteRangeTest, OneRangeIsCutToTheFileAndAnythingElseIsTheWholeFile) {
  struct CCase {
    const char* header;
    std::uint64_t size;
    CKind kind;
    std::uint64_t first;
    std::uint64_t last;
  };
  // Only one range in the "bytes" unit counts: an end past the file is cut to it, a suffix such as
  // -30 of 100 bytes gives 70 to 99, a suffix larger than the file gives all of it, and numbers
  // too big for 64 bits clamp instead of failing. A start at or past the end, a zero suffix, or
  // any range of an empty file is unsatisfiable.
  const CCase cases[] = {
      {"", 100, CKind::kWhole, 0, 0},
      {"bytes=0-1", 100, CKind::kPart, 0, 1},
      {"bytes=0-0", 100, CKind::kPart, 0, 0},
      {"bytes=10-", 100, CKind::kPart, 10, 99},
      {"bytes=99-", 100, CKind::kPart, 99, 99},
      {"bytes=90-500", 100, CKind::kPart, 90, 99},
      {"bytes=-1", 100, CKind::kPart, 99, 99},
      {"bytes=-30", 100, CKind::kPart, 70, 99},
      {"bytes=-100", 100, CKind::kPart, 0, 99},
      {"bytes=-1000", 100, CKind::kPart, 0, 99},
      {" bytes=5-6 ", 100, CKind::kPart, 5, 6},
      {"bytes=0-99999999999999999999999999", 100, CKind::kPart, 0, 99},
      {"bytes=-99999999999999999999999999", 100, CKind::kPart, 0, 99},
      {"bytes=100-", 100, CKind::kUnsatisfiable, 0, 0},
      {"bytes=100-200", 100, CKind::kUnsatisfiable, 0, 0},
      {"bytes=99999999999999999999999999-", 100, CKind::kUnsatisfiable, 0, 0},
      {"bytes=-0", 100, CKind::kUnsatisfiable, 0, 0},
      {"bytes=0-", 0, CKind::kUnsatisfiable, 0, 0},
      {"bytes=-5", 0, CKind::kUnsatisfiable, 0, 0},
      // Malformed, another unit or several ranges: the whole file.
      {"bytes=5-2", 100, CKind::kWhole, 0, 0},
      {"bytes=-", 100, CKind::kWhole, 0, 0},
      {"bytes=", 100, CKind::kWhole, 0, 0},
      {"bytes=a-b", 100, CKind::kWhole, 0, 0},
      {"bytes=1-2x", 100, CKind::kWhole, 0, 0},
      {"bytes=+1-2", 100, CKind::kWhole, 0, 0},
      {"bytes=1--2", 100, CKind::kWhole, 0, 0},
      {"bytes=0-1,5-6", 100, CKind::kWhole, 0, 0},
      {"bytes=0-1, 5-6", 100, CKind::kWhole, 0, 0},
      {"items=0-1", 100, CKind::kWhole, 0, 0},
      {"Bytes=0-1", 100, CKind::kWhole, 0, 0},
      {"bytes 0-1", 100, CKind::kWhole, 0, 0},
  };
  for (const CCase& c : cases) {
    const CByteRange range = ParseByteRange(c.header, c.size);
    EXPECT_EQ(range.kind, c.kind) << '"' << c.header << "\" of " << c.size;
    // first and last mean something only for a part, so other kinds are not compared.
    if (c.kind != CKind::kPart) continue;
    EXPECT_EQ(range.first, c.first) << c.header;
    EXPECT_EQ(range.last, c.last) << c.header;
  }
}

TEST(RecordingPathTest, OnlyARecordingOfAKnownChannelResolves) {
  // Two channels, each label mapped to its folder; a resolved path is that folder joined to the
  // name.
  const CChannels channels{{"Harkdeck", "/srv/rec"}, {"Harkdeck-2", "/home/a/Harkdeck"}};
  struct CCase {
    std::string label;
    std::string name;
    const char* path;
  };
  // A label must match a channel exactly, case included. A name must be ten digits, optionally a
  // dash and a number such as 2 or 17 but not 1 or 02, then .wav or .tim in lower case. Anything
  // else resolves to nothing: dot-dot, percent escapes, separators of either kind, an absolute
  // path, an embedded NUL kept by the explicit string lengths, or a leading space.
  const CCase cases[] = {
      {"Harkdeck", "0703140509.wav", "/srv/rec/0703140509.wav"},
      {"Harkdeck", "0703140509.tim", "/srv/rec/0703140509.tim"},
      {"Harkdeck-2", "0703140509-2.wav", "/home/a/Harkdeck/0703140509-2.wav"},
      {"Harkdeck-2", "1231235959-17.tim", "/home/a/Harkdeck/1231235959-17.tim"},
      {"Harkdeck-3", "0703140509.wav", nullptr},
      {"", "0703140509.wav", nullptr},
      {"harkdeck", "0703140509.wav", nullptr},
      {"..", "0703140509.wav", nullptr},
      {"Harkdeck/..", "0703140509.wav", nullptr},
      {"Harkdeck", "", nullptr},
      {"Harkdeck", ".wav", nullptr},
      {"Harkdeck", "..", nullptr},
      {"Harkdeck", "../0703140509.wav", nullptr},
      {"Harkdeck", "..%2f0703140509.wav", nullptr},
      {"Harkdeck", "%2e%2e", nullptr},
      {"Harkdeck", "%30703140509.wav", nullptr},
      {"Harkdeck", "0703140509%2ewav", nullptr},
      {"Harkdeck", "/etc/passwd", nullptr},
      {"Harkdeck", "/srv/rec/0703140509.wav", nullptr},
      {"Harkdeck", "0703140509/../0703140509.wav", nullptr},
      {"Harkdeck", "..\\0703140509.wav", nullptr},
      {"Harkdeck", "0703140509\\.wav", nullptr},
      {"Harkdeck", std::string("0703140509.wav\0.txt", 19), nullptr},
      {"Harkdeck", std::string("0703140509\0.wav", 15), nullptr},
      {"Harkdeck", "0703140509.WAV", nullptr},
      {"Harkdeck", "0703140509.txt", nullptr},
      {"Harkdeck", "0703140509.wav.tim", nullptr},
      {"Harkdeck", "0703140509-1.wav", nullptr},
      {"Harkdeck", "0703140509-02.wav", nullptr},
      {"Harkdeck", "070314050.wav", nullptr},
      {"Harkdeck", "07031405099.wav", nullptr},
      {"Harkdeck", "notes.wav", nullptr},
      {"Harkdeck", " 0703140509.wav", nullptr},
  };
  for (const CCase& c : cases) {
    const auto path = ResolveRecordingPath(channels, c.label, c.name);
    if (c.path == nullptr) {
      // PrintToString escapes the NUL bytes, so a failing name shows them.
      EXPECT_EQ(path, std::nullopt) << ::testing::PrintToString(c.label + " " + c.name);
    } else {
      EXPECT_EQ(path, std::optional<std::string>(c.path)) << c.name;
    }
  }
}

TEST(RoomTokenTest, TheFirstCredentialPresentDecides) {
  const std::string token = "0123abcd";
  const std::optional<std::string> none;
  struct CCase {
    std::string expected;
    std::string authorization;
    std::optional<std::string> query;
    std::string cookies;
    CTokenCheck check;
  };
  // The header is checked first, then the query, then the cookie, and the first one present
  // decides even when a later one is right. An empty expected token lets anything in. The header
  // needs "Bearer" and the exact token, with spaces around it ignored. A right query token asks
  // for a cookie to be set, and an empty query value still counts as present and wrong. The cookie
  // is found by its exact name among several, so a longer name that ends with it counts as absent.
  const CCase cases[] = {
      {"", "", none, "", CTokenCheck::kAllowed},
      {"", "Bearer whatever", none, "", CTokenCheck::kAllowed},
      {token, "", none, "", CTokenCheck::kMissing},
      {token, "Bearer 0123abcd", none, "", CTokenCheck::kAllowed},
      {token, "Bearer  0123abcd ", none, "", CTokenCheck::kAllowed},
      {token, "Bearer 0123abcD", none, "", CTokenCheck::kWrong},
      {token, "Bearer 0123abc", none, "", CTokenCheck::kWrong},
      {token, "Bearer 0123abcde", none, "", CTokenCheck::kWrong},
      {token, "Bearer ", none, "", CTokenCheck::kWrong},
      {token, "Basic 0123abcd", none, "", CTokenCheck::kWrong},
      {token, "0123abcd", none, "", CTokenCheck::kWrong},
      // A wrong header is not rescued by a right cookie.
      {token, "Bearer nope", none, "harkdeck_token=0123abcd", CTokenCheck::kWrong},
      {token, "", std::string("0123abcd"), "", CTokenCheck::kAllowedSetCookie},
      {token, "", std::string(""), "", CTokenCheck::kWrong},
      {token, "", std::string("nope"), "harkdeck_token=0123abcd", CTokenCheck::kWrong},
      {token, "Bearer 0123abcd", std::string("0123abcd"), "", CTokenCheck::kAllowed},
      {token, "", none, "harkdeck_token=0123abcd", CTokenCheck::kAllowed},
      {token, "", none, "a=1; harkdeck_token=0123abcd; b=2", CTokenCheck::kAllowed},
      {token, "", none, "harkdeck_token=0123abc", CTokenCheck::kWrong},
      {token, "", none, "harkdeck_token=", CTokenCheck::kWrong},
      {token, "", none, "xharkdeck_token=0123abcd", CTokenCheck::kMissing},
      {token, "", none, "other=0123abcd", CTokenCheck::kMissing},
  };
  for (const CCase& c : cases) {
    EXPECT_EQ(CheckToken(c.expected, c.authorization, c.query, c.cookies), c.check)
        << "\"" << c.authorization << "\" " << c.query.value_or("(no query)") << " \"" << c.cookies
        << "\"";
  }
}

TEST(RoomTokenTest, MadeTokensAreLongRandomAndHexadecimal) {
  const std::string one = MakeToken();
  const std::string two = MakeToken();
  // 64 lowercase hexadecimal characters, and two calls give different tokens.
  EXPECT_EQ(one.size(), 64u);
  EXPECT_EQ(one.find_first_not_of("0123456789abcdef"), std::string::npos) << one;
  EXPECT_NE(one, two);
}

TEST(RoomTokenTest, ATokenFileGivesItsFirstLineOrSaysWhatIsWrong) {
  CTempFolder folder;
  // The token is the first line, trimmed; a first line of spaces is an error even with text on the
  // next one.
  folder.WriteBytes("good", "  abc123 \nsecond line\n");
  folder.WriteBytes("blank", " \n abc\n");
  std::string error;
  EXPECT_EQ(ReadTokenFile(folder.Path("good"), error), std::optional<std::string>("abc123"));
  EXPECT_EQ(ReadTokenFile(folder.Path("blank"), error), std::nullopt);
  EXPECT_NE(error.find("holds no token on its first line"), std::string::npos) << error;
  EXPECT_EQ(ReadTokenFile(folder.Path("missing"), error), std::nullopt);
  // A missing file gives its own error, distinct from the blank line's.
  EXPECT_NE(error.find("Cannot read the token file"), std::string::npos) << error;
}

TEST(ListenAddressTest, AddressesParseAndLoopbackIsThisMachineOnly) {
  struct CCase {
    const char* text;
    const char* host;
    int port;
    bool loopback;
  };
  // Addresses are host:port with IPv6 in brackets and ports from 0 to 65535. Loopback covers 127
  // addresses, localhost and ::1, but not the any-addresses, a v4-mapped loopback or a name that
  // only begins with localhost. An unbracketed IPv6 address and a missing, empty or non-numeric
  // port are refused.
  const CCase cases[] = {
      {"127.0.0.1:8473", "127.0.0.1", 8473, true},
      {"127.1.2.3:0", "127.1.2.3", 0, true},
      {"localhost:80", "localhost", 80, true},
      {"[::1]:65535", "::1", 65535, true},
      {"0.0.0.0:8473", "0.0.0.0", 8473, false},
      {"192.168.1.5:8473", "192.168.1.5", 8473, false},
      {"128.0.0.1:8473", "128.0.0.1", 8473, false},
      {"[::]:8473", "::", 8473, false},
      {"[::ffff:127.0.0.1]:8473", "::ffff:127.0.0.1", 8473, false},
      {"example.org:8473", "example.org", 8473, false},
      {"localhost.evil:8473", "localhost.evil", 8473, false},
      {"127.0.0.1", nullptr, 0, false},
      {"127.0.0.1:", nullptr, 0, false},
      {":8473", nullptr, 0, false},
      {"127.0.0.1:65536", nullptr, 0, false},
      {"127.0.0.1:-1", nullptr, 0, false},
      {"127.0.0.1:84x3", nullptr, 0, false},
      {"::1:8473", nullptr, 0, false},
      {"[]:8473", nullptr, 0, false},
      {"[::1:8473", nullptr, 0, false},
  };
  for (const CCase& c : cases) {
    const auto address = ParseListenAddress(c.text);
    if (c.host == nullptr) {
      EXPECT_EQ(address, std::nullopt) << c.text;
      continue;
    }
    ASSERT_TRUE(address) << c.text;
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port) << c.text;
    EXPECT_EQ(IsLoopbackHost(address->host), c.loopback) << c.text;
  }
  // An IPv6 host is bracketed for use in a URL; a v4 host is left as it is.
  EXPECT_EQ(UrlHost("::1"), "[::1]");
  EXPECT_EQ(UrlHost("127.0.0.1"), "127.0.0.1");
}

TEST(ChannelFoldersTest, LabelsAreTheLastComponentMadeUniqueAndSafe) {
  CTempFolder folder;
  for (const char* name : {"a/Harkdeck", "b/Harkdeck", "c/Harkdeck", "d/My Scanner?#%"}) {
    std::filesystem::create_directories(folder.Folder() / name);
  }
  folder.WriteBytes("file", "x");
  std::string error;
  // The trailing slash and the c/../c detour are normalised away, as the stored folders show.
  // Repeated labels take -2 and -3 in the order given, and the space and the three marks each
  // become a hyphen.
  const auto channels =
      ChannelsOfFolders({folder.Path("a/Harkdeck/"), folder.Path("b/Harkdeck"),
                         folder.Path("c/../c/Harkdeck"), folder.Path("d/My Scanner?#%")},
                        error);
  ASSERT_TRUE(channels) << error;
  ASSERT_EQ(channels->size(), 4u);
  EXPECT_EQ((*channels)[0].label, "Harkdeck");
  EXPECT_EQ((*channels)[0].folder, folder.Path("a/Harkdeck"));
  EXPECT_EQ((*channels)[1].label, "Harkdeck-2");
  EXPECT_EQ((*channels)[2].label, "Harkdeck-3");
  EXPECT_EQ((*channels)[2].folder, folder.Path("c/Harkdeck"));
  EXPECT_EQ((*channels)[3].label, "My-Scanner---");

  // One missing folder fails the whole call, and the error names it.
  EXPECT_EQ(ChannelsOfFolders({folder.Path("a"), folder.Path("nowhere")}, error), std::nullopt);
  EXPECT_NE(error.find(folder.Path("nowhere")), std::string::npos) << error;
  EXPECT_EQ(ChannelsOfFolders({folder.Path("file")}, error), std::nullopt);
  EXPECT_NE(error.find("is not a folder"), std::string::npos) << error;
}

TEST(ListenerQueueTest, EveryAcceptedConnectionIsServedEvenWhenTheQueueIsFull) {
  std::atomic<int> served{0};
  {
    // The 40 sleeping jobs outnumber what the queue takes at once, so enqueue has to wait.
    CListenerQueue queue(2, 3);
    // More jobs than threads and places: enqueue waits instead of dropping one.
    for (int i = 0; i < 40; ++i) {
      queue.enqueue([&served] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++served;
      });
    }
    // Every job has run by the time shutdown returns, so the count is complete before the queue is
    // destroyed and stays so afterwards.
    queue.shutdown();
    EXPECT_EQ(served, 40);
  }
  EXPECT_EQ(served, 40);
}

TEST(ServeOptionsTest, ServeCommandLines) {
  struct CCase {
    std::vector<std::string> arguments;
    const char* complaint;
  };
  // Each complaint is matched as a substring of the error. A listen address that is not loopback
  // needs a token, --token takes only auto, one token source is allowed at a time, and options of
  // other commands are refused.
  const CCase cases[] = {
      {{"serve", "--listen", "0.0.0.0:8473"},
       "Listening on 0.0.0.0 lets other machines in, so it needs a token: add --token auto or "
       "--token-file FILE."},
      {{"serve", "--listen", "[::]:8473"}, "Listening on :: lets other machines in"},
      {{"serve", "--listen", "8473"}, "--listen wants an address and a port"},
      {{"serve", "--token", "abc"}, "--token takes only \"auto\""},
      {{"serve", "--token", "auto", "--token-file", "t"}, "One token at a time"},
      {{"serve", "--time", "a.tim"}, "--time belongs to"},
      {{"serve", "--level", "100"}, "--level wants a whole number from 0 to 99"},
      {{"index", "--listen", "127.0.0.1:1", "a.wav"}, "--listen belongs to serve"},
      {{"prune", "--token", "auto", "rec"}, "--token belongs to serve"},
  };
  for (const CCase& c : cases) {
    // Problems come back in options.error instead of stopping the parse, so each case is checked
    // in turn.
    const CToolOptions options = ParseToolOptions(c.arguments);
    EXPECT_NE(options.error.find(c.complaint), std::string::npos)
        << "got \"" << options.error << "\" for " << ::testing::PrintToString(c.arguments);
  }

  const CToolOptions defaults = ParseToolOptions({"serve"});
  EXPECT_EQ(defaults.error, "");
  EXPECT_EQ(defaults.command, CToolCommand::kServe);
  // Without --listen the server listens on loopback at 8473 and serves no folders.
  EXPECT_EQ(defaults.serve.listen.host, "127.0.0.1");
  EXPECT_EQ(defaults.serve.listen.port, 8473);
  EXPECT_TRUE(defaults.serve.folders.empty());

  const CToolOptions given = ParseToolOptions(
      {"serve", "--listen=[::]:0", "--token-file", "t", "--level", "12", "a", "--", "-b"});
  EXPECT_EQ(given.error, "");
  EXPECT_EQ(given.serve.listen.host, "::");
  EXPECT_EQ(given.serve.listen.port, 0);
  EXPECT_EQ(given.serve.tokenFile, "t");
  EXPECT_EQ(given.level, 12);
  EXPECT_EQ(given.serve.folders, (std::vector<std::string>{"a", "-b"}));
  // --token auto meets the token need of an address that is not loopback.
  EXPECT_TRUE(
      ParseToolOptions({"serve", "--listen", "0.0.0.0:1", "--token", "auto"}).serve.autoToken);
}

}  // namespace
}  // namespace harkdeck
