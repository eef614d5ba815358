/*
 * Drives a headless Chromium for browser tests by running chromedriver as a child process and
 * speaking the WebDriver HTTP protocol to it. The constructor picks a port, starts chromedriver,
 * polls its status until ready and opens one session, recording any problem in m_failure. Every
 * public call after that goes through Send, which posts JSON to a path under the session id and
 * unwraps the answer's "value". The session id must be set before the other calls mean anything,
 * and the destructor deletes it.
 */
#include "tests/browser/web_driver.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>

namespace harkdeck::test {
namespace {

// W3C WebDriver's key for an element reference in JSON.
constexpr const char* kElementKey = "element-6066-11e4-a52e-4f735466cecf";

// A loopback port free at the moment of asking; chromedriver takes it
// shortly after.
int FreePort() {
  // The socket is bound to port zero so the kernel picks a free loopback port, which getsockname
  // then reports; a zero return means no port was found.
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (::bind(socket, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(socket);
  return port;
}

// Decodes standard Base64 by collecting 6 bits per alphabet character and emitting a byte whenever
// 8 or more are pending; any other character, such as '=' padding or a line break, is skipped.
std::string DecodeBase64(const std::string& text) {
  std::string bytes;
  unsigned int bits = 0;
  int count = 0;
  for (const char c : text) {
    int value = -1;
    if (c >= 'A' && c <= 'Z') value = c - 'A';
    if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
    if (c >= '0' && c <= '9') value = c - '0' + 52;
    if (c == '+') value = 62;
    if (c == '/') value = 63;
    if (value < 0) continue;
    bits = (bits << 6) | static_cast<unsigned int>(value);
    count += 6;
    // Four characters give 24 bits and so three bytes; two characters give 12 bits, one byte, and
    // the 4 leftover bits are dropped. Bits shifted out of the top of the accumulator never
    // matter, since only the lowest count+8 are read.
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<char>((bits >> count) & 0xff));
    }
  }
  return bytes;
}

}  // namespace

CWebDriver::CWebDriver(const std::filesystem::path& profileFolder, bool autoplay) {
  const int port = FreePort();
  if (!m_chromedriver.Start({"chromedriver", "--port=" + std::to_string(port)}, "/dev/null")) {
    m_failure = "chromedriver could not be started";
    return;
  }
  m_client = std::make_unique<httplib::Client>("127.0.0.1", port);
  m_client->set_read_timeout(60, 0);
  bool ready = false;
  // Polls up to 200 times with 50 ms between tries, about 10 s, before giving up on chromedriver.
  for (int attempt = 0; attempt < 200 && !ready; ++attempt) {
    const auto status = m_client->Get("/status");
    ready = status && status->status == 200 &&
            nlohmann::json::parse(status->body, nullptr, false)
                .value("/value/ready"_json_pointer, false);
    if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!ready) {
    m_failure = "chromedriver did not become ready on port " + std::to_string(port);
    return;
  }
  const nlohmann::json options = {
      {"args",
       {"--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
        autoplay ? "--autoplay-policy=no-user-gesture-required"
                 : "--autoplay-policy=document-user-activation-required",
        "--window-size=1280,800", "--user-data-dir=" + profileFolder.string()}}};
  // The browser flags go under chromedriver's goog:chromeOptions capability, and the user data
  // folder keeps the profile where the caller asked.
  const nlohmann::json session = Send(
      "POST", "/session", {{"capabilities", {{"alwaysMatch", {{"goog:chromeOptions", options}}}}}});
  m_session = session.value("sessionId", "");
  if (m_session.empty()) m_failure = "no browser session: " + session.dump();
}

CWebDriver::~CWebDriver() {
  // Runs while m_client still exists, because members are destroyed only after this body; when
  // construction failed early the session is empty and the client is never used.
  if (!m_session.empty()) Send("DELETE", "/session/" + m_session);
}

nlohmann::json CWebDriver::Send(const std::string& method, const std::string& path,
                                const nlohmann::json& body) {
  // WebDriver POST commands need a JSON body even when they take no parameters, so a missing body
  // is sent as an empty object.
  const std::string text = body.is_null() ? "{}" : body.dump();
  httplib::Result result = method == "GET"      ? m_client->Get(path)
                           : method == "DELETE" ? m_client->Delete(path)
                                                : m_client->Post(path, text, "application/json");
  if (!result) {
    ADD_FAILURE() << method << " " << path << ": chromedriver did not answer";
    return nullptr;
  }
  const nlohmann::json answer = nlohmann::json::parse(result->body, nullptr, false);
  // An error status records a test failure but still returns the parsed answer, so the caller
  // carries on with the error value.
  if (result->status != 200) {
    ADD_FAILURE() << method << " " << path << " " << text << " -> " << result->status << " "
                  << result->body;
  }
  // WebDriver wraps each result as {"value": ...}; anything else, including a body that did not
  // parse, is returned as it came.
  return answer.is_object() && answer.contains("value") ? answer["value"] : answer;
}

void CWebDriver::Navigate(const std::string& url) {
  Send("POST", "/session/" + m_session + "/url", {{"url", url}});
}

nlohmann::json CWebDriver::Execute(const std::string& script, const nlohmann::json& arguments) {
  return Send("POST", "/session/" + m_session + "/execute/sync",
              {{"script", script}, {"args", arguments.is_null() ? "[]"_json : arguments}});
}

// Only a result that is exactly JSON true ends the wait; a truthy value such as 1 does not. With a
// zero timeout the script never runs, and the last run may finish after the deadline.
bool CWebDriver::WaitUntil(const std::string& script, std::chrono::milliseconds timeout,
                           const nlohmann::json& arguments) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (Execute(script, arguments) == true) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

nlohmann::json CWebDriver::Find(const std::string& selector) {
  return Send("POST", "/session/" + m_session + "/element",
              {{"using", "css selector"}, {"value", selector}});
}

void CWebDriver::Click(const nlohmann::json& element) {
  Send("POST", "/session/" + m_session + "/element/" + element.value(kElementKey, "") + "/click");
}

void CWebDriver::ClickAt(const nlohmann::json& element, int x, int y) {
  // A pointer move with an element origin is measured from its centre.
  const nlohmann::json size =
      Execute("const r = arguments[0].getBoundingClientRect(); return [r.width, r.height];",
              nlohmann::json::array({element}));
  // A 200 by 100 element clicked at (10, 20) gives dx = 10 - 100 = -90 and dy = 20 - 50 = -30;
  // half sizes are truncated toward zero.
  const int dx = x - static_cast<int>(size[0].get<double>() / 2);
  const int dy = y - static_cast<int>(size[1].get<double>() / 2);
  // One mouse input source moves to the point with no duration, then presses and releases the
  // primary button.
  const nlohmann::json actions = {
      {"actions",
       {{{"type", "pointer"},
         {"id", "mouse"},
         {"parameters", {{"pointerType", "mouse"}}},
         {"actions",
          {{{"type", "pointerMove"}, {"duration", 0}, {"origin", element}, {"x", dx}, {"y", dy}},
           {{"type", "pointerDown"}, {"button", 0}},
           {{"type", "pointerUp"}, {"button", 0}}}}}}}};
  Send("POST", "/session/" + m_session + "/actions", actions);
}

void CWebDriver::PressKey(const std::string& key) {
  const nlohmann::json actions = {
      {"actions",
       {{{"type", "key"},
         {"id", "keyboard"},
         {"actions",
          {{{"type", "keyDown"}, {"value", key}}, {{"type", "keyUp"}, {"value", key}}}}}}}};
  Send("POST", "/session/" + m_session + "/actions", actions);
}

void CWebDriver::SetViewport(int width, int height, bool mobile) {
  // Sent through chromedriver's passthrough to a Chrome DevTools command, which has no standard
  // WebDriver counterpart.
  Send("POST", "/session/" + m_session + "/goog/cdp/execute",
       {{"cmd", "Emulation.setDeviceMetricsOverride"},
        {"params",
         {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", mobile}}}});
}

void CWebDriver::SetTimeZone(const std::string& zone) {
  Send("POST", "/session/" + m_session + "/goog/cdp/execute",
       {{"cmd", "Emulation.setTimezoneOverride"}, {"params", {{"timezoneId", zone}}}});
}

void CWebDriver::SaveScreenshot(const std::filesystem::path& path) {
  const nlohmann::json image = Send("GET", "/session/" + m_session + "/screenshot");
  std::filesystem::create_directories(path.parent_path());
  // The screenshot answer is Base64-encoded PNG; an answer that is not a string leaves an empty
  // file.
  std::ofstream(path, std::ios::binary)
      << DecodeBase64(image.is_string() ? image.get<std::string>() : std::string());
}

}  // namespace harkdeck::test
