#pragma once

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/e2e/child_process.h"

namespace harkdeck::test {

// Headless chromium driven through chromedriver over the WebDriver HTTP
// protocol: one browser session for the life of the object.
class CWebDriver {
 public:
  // Starts chromedriver on a free port and opens a session whose browser
  // keeps its profile in profileFolder. Check Ready() before use. Without
  // autoplay, the browser starts sound only after a click in the page, as
  // browsers do by default.
  explicit CWebDriver(const std::filesystem::path& profileFolder, bool autoplay = true);
  ~CWebDriver();
  CWebDriver(const CWebDriver&) = delete;
  CWebDriver& operator=(const CWebDriver&) = delete;

  // Empty when the session is open, else what went wrong.
  const std::string& Failure() const { return m_failure; }

  void Navigate(const std::string& url);
  // Runs a function body in the page with arguments; a promise is awaited.
  nlohmann::json Execute(const std::string& script, const nlohmann::json& arguments = {});
  // Runs script until it returns true; false if it never did in time.
  bool WaitUntil(const std::string& script, std::chrono::milliseconds timeout,
                 const nlohmann::json& arguments = {});
  // The element reference of the first match of a CSS selector.
  nlohmann::json Find(const std::string& selector);
  void Click(const nlohmann::json& element);
  // A real mouse click at a point measured from the element's top-left corner.
  void ClickAt(const nlohmann::json& element, int x, int y);
  // Presses and releases a key on whatever has the focus; WebDriver names
  // the special keys by code points from U+E000 ("\uE014" is the right arrow).
  void PressKey(const std::string& key);
  // The layout viewport a phone or a desktop would give, in CSS pixels.
  void SetViewport(int width, int height, bool mobile);
  // The browser's idea of local time, whatever the zone of this process.
  void SetTimeZone(const std::string& zone);
  void SaveScreenshot(const std::filesystem::path& path);

 private:
  nlohmann::json Send(const std::string& method, const std::string& path,
                      const nlohmann::json& body = nullptr);

  CChildProcess m_chromedriver;
  std::unique_ptr<httplib::Client> m_client;
  std::string m_session;
  std::string m_failure;
};

}  // namespace harkdeck::test
