#include "tool/room/room_server.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "app/profile_name.h"
#include "app/record_folder.h"
#include "tool/room/api_routes.h"
#include "tool/room/catalogue.h"
#include "tool/room/channel_folders.h"
#include "tool/room/clip_routes.h"
#include "tool/room/listener_queue.h"
#include "tool/room/page_routes.h"
#include "tool/room/recording_path.h"
#include "tool/room/room_token.h"
#include "tool/room/served_recording.h"
#include "tool/room/summary_cache.h"
#include "tool/run_tool.h"

namespace harkdeck {

namespace {

// Enough threads for a room full of players, each holding its connection
// while it plays, and a short queue behind them.
constexpr std::size_t kListenerThreads = 32;
constexpr std::size_t kWaitingConnections = 64;
constexpr time_t kTimeoutSeconds = 5;
constexpr std::size_t kRequestsPerConnection = 100;
// Every route is a GET: a body is never wanted.
constexpr std::size_t kMostBodyBytes = 4096;

using httplib::Request;
using httplib::Response;
using HandlerResponse = httplib::Server::HandlerResponse;

std::string ReasonFor(int status) {
  switch (status) {
    case 400:
      return "The request is malformed.";
    case 404:
      return "Nothing is here.";
    case 405:
      return "Only GET and HEAD are answered.";
    case 413:
      return "The request carries too much.";
    case 414:
      return "The address is too long.";
    case 416:
      return "The Range header does not parse: ask for bytes=FIRST-LAST.";
    default:
      return "The request was refused.";
  }
}

void ServeRecordingFile(const CChannels& channels, const Request& req, Response& res) {
  const std::string name = req.matches[2].str();
  const auto path = ResolveRecordingPath(channels, req.matches[1].str(), name);
  // The recorder may be writing the file: it is read without a lock. A FIFO
  // of a recording's name is refused at once as not a regular file.
  auto file = std::make_shared<CByteFile>();
  const bool isWave = name.ends_with(".wav");
  // A time file's record width is told with its wave file's name and size.
  const auto content =
      path && file->Open(*path, CByteFile::CMode::kReadUnlocked)
          ? ServedRecordingFile(file, isWave, path->substr(0, path->size() - 4) + ".wav")
          : nullptr;
  if (!content) return RefuseWithText(res, 404, "No such recording.");
  AnswerWithContent(req, res, content, isWave ? "audio/wav" : "application/octet-stream");
}

// One check before any route: the token rule, and byte ranges left to the
// routes that serve files.
void SetRequestChecks(httplib::Server& server, const std::string& token) {
  server.set_pre_routing_handler([token](const Request& req, Response& res) -> HandlerResponse {
    // httplib applies the ranges it parsed to every answer, error texts and
    // all. The request object is not const; only the handler's view of it is.
    auto& request = const_cast<Request&>(req);
    request.ranges.clear();
    // The library would answer br with its slowest brotli setting: a day's
    // list took half a second to compress. gzip is as small within a few
    // milliseconds, and every browser takes it.
    if (req.has_header("Accept-Encoding")) {
      const std::string accepted = req.get_header_value("Accept-Encoding");
      request.headers.erase("Accept-Encoding");
      if (accepted.find("gzip") != std::string::npos)
        request.headers.emplace("Accept-Encoding", "gzip");
    }
    const std::optional<std::string> query =
        req.has_param("token") ? std::optional(req.get_param_value("token")) : std::nullopt;
    switch (CheckToken(token, req.get_header_value("Authorization"), query,
                       req.get_header_value("Cookie"))) {
      case CTokenCheck::kAllowed:
        return HandlerResponse::Unhandled;
      case CTokenCheck::kAllowedSetCookie:
        res.set_header("Set-Cookie", std::string(kTokenCookie) + "=" + token +
                                         "; HttpOnly; SameSite=Strict; Path=/");
        return HandlerResponse::Unhandled;
      case CTokenCheck::kMissing:
        res.set_header("WWW-Authenticate", "Bearer");
        RefuseWithText(res, 401, "A token is needed: open the address the server printed.");
        return HandlerResponse::Handled;
      case CTokenCheck::kWrong:
        res.set_header("WWW-Authenticate", "Bearer");
        RefuseWithText(res, 401, "The token is wrong.");
        return HandlerResponse::Handled;
    }
    return HandlerResponse::Handled;
  });
  server.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const Request& req, Response& res) -> HandlerResponse {
        // A Range header the library could not parse keeps its ranges: a text
        // would be cut to them, so that answer stays empty.
        if (!res.body.empty() || !req.ranges.empty()) return HandlerResponse::Unhandled;
        RefuseWithText(res, res.status, ReasonFor(res.status));
        return HandlerResponse::Handled;
      }));
  server.set_exception_handler([](const Request&, Response& res, std::exception_ptr) {
    RefuseWithText(res, 500, "The server failed on this request; try again.");
  });
}

void SetLimits(httplib::Server& server) {
  server.new_task_queue = [] { return new CListenerQueue(kListenerThreads, kWaitingConnections); };
  server.set_read_timeout(kTimeoutSeconds);
  server.set_write_timeout(kTimeoutSeconds);
  server.set_keep_alive_timeout(kTimeoutSeconds);
  server.set_keep_alive_max_count(kRequestsPerConnection);
  server.set_payload_max_length(kMostBodyBytes);
}

// The token the server requires, empty for none; nothing when it cannot be had.
std::optional<std::string> TokenOf(const CServeOptions& options, std::string& error) {
  if (options.autoToken) {
    std::string token = MakeToken();
    if (token.empty()) error = "Cannot read /dev/urandom to make a token: use --token-file FILE.";
    return token.empty() ? std::nullopt : std::optional(token);
  }
  if (!options.tokenFile.empty()) return ReadTokenFile(options.tokenFile, error);
  return std::string();
}

// Without folders given: the recorder's own folder and each profile's
// inside it, every profile a channel of its name.
std::vector<std::string> FoldersOf(const CServeOptions& options) {
  if (!options.folders.empty()) return options.folders;
  const char* home = std::getenv("HOME");
  std::string folder = RecordFolderFor(home != nullptr ? home : "");
  folder.pop_back();
  std::vector<std::string> profiles;
  std::error_code code;
  for (std::filesystem::directory_iterator at(folder, code), end; !code && at != end;
       at.increment(code)) {
    const std::string name = at->path().filename().string();
    if (!at->is_symlink(code) && at->is_directory(code) && !ProfileNameFault(name)) {
      profiles.push_back(folder + "/" + name);
    }
  }
  std::sort(profiles.begin(), profiles.end());
  profiles.insert(profiles.begin(), folder);
  return profiles;
}

// SIGTERM and SIGINT held pending for sigtimedwait from before the address is
// printed, so that a signal sent as soon as it is read is not lost, and before
// any thread starts, so that every thread inherits the mask.
class CStopSignals {
 public:
  CStopSignals() {
    sigemptyset(&m_set);
    sigaddset(&m_set, SIGTERM);
    sigaddset(&m_set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &m_set, &m_before);
  }
  ~CStopSignals() { pthread_sigmask(SIG_SETMASK, &m_before, nullptr); }
  CStopSignals(const CStopSignals&) = delete;
  CStopSignals& operator=(const CStopSignals&) = delete;

  // Serves until a signal comes; false when the server stopped by itself.
  bool Serve(httplib::Server& server) const {
    std::atomic<bool> ended{false};
    std::thread serving([&] {
      server.listen_after_bind();
      ended = true;
    });
    // stop() does nothing before the server runs; a signal meanwhile stays pending.
    while (!server.is_running() && !ended) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const timespec tick{0, 200'000'000};
    bool signalled = false;
    while (!ended && !signalled) signalled = sigtimedwait(&m_set, nullptr, &tick) > 0;
    server.stop();
    serving.join();
    return signalled;
  }

 private:
  sigset_t m_set;
  sigset_t m_before;
};

}  // namespace

void AddFileRoutes(httplib::Server& server, const CChannels& channels) {
  server.Get(R"(/recordings/([^/]+)/([^/]+))", [&channels](const Request& req, Response& res) {
    ServeRecordingFile(channels, req, res);
  });
}

int RunServe(const CServeOptions& options, int level, std::ostream& out, std::ostream& err) {
  std::string error;
  const auto token = TokenOf(options, error);
  const auto channels = token ? ChannelsOfFolders(FoldersOf(options), error) : std::nullopt;
  if (!channels) {
    err << "harkdeck-tool: " << error << '\n';
    return kToolInputFault;
  }
  const CStopSignals stopSignals;
  httplib::Server server;
  SetLimits(server);
  SetRequestChecks(server, *token);
  AddFileRoutes(server, *channels);
  AddPageRoutes(server);
  // Summarising starts at once, in the background: the page is served while
  // a large folder is still being read.
  CCatalogue catalogue(*channels, DefaultCacheFolder(), level);
  AddApiRoutes(server, catalogue);
  AddClipRoutes(server, catalogue);

  const std::string& host = options.listen.host;
  const int port = options.listen.port == 0                         ? server.bind_to_any_port(host)
                   : server.bind_to_port(host, options.listen.port) ? options.listen.port
                                                                    : -1;
  if (port < 0) {
    err << "harkdeck-tool: Cannot listen on " << UrlHost(host) << ":" << options.listen.port
        << ": the port is taken or the address is not this machine's. Choose another with "
           "--listen ADDR:PORT.\n";
    return kToolInputFault;
  }
  out << "Listening room: http://" << UrlHost(host) << ":" << port << "/"
      << (options.autoToken ? "?token=" + *token : "") << std::endl;
  if (!stopSignals.Serve(server)) {
    err << "harkdeck-tool: The server stopped accepting connections; start it again.\n";
    return kToolInputFault;
  }
  return kToolDone;
}

}  // namespace harkdeck
