#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace harkdeck {

// An httplib server on a free loopback port, listening on its own thread for
// the life of the object; routes are added by the function given.
class CRoomTestServer {
 public:
  explicit CRoomTestServer(const std::function<void(httplib::Server&)>& addRoutes) {
    addRoutes(m_server);
    m_port = m_server.bind_to_any_port("127.0.0.1");
    EXPECT_GT(m_port, 0) << "no free loopback port to listen on";
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // stop() does nothing to a server not yet running, which would then never end.
    while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~CRoomTestServer() {
    m_server.stop();
    m_thread.join();
  }
  CRoomTestServer(const CRoomTestServer&) = delete;
  CRoomTestServer& operator=(const CRoomTestServer&) = delete;

  int Port() const { return m_port; }
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }

 private:
  httplib::Server m_server;
  int m_port = 0;
  std::thread m_thread;
};

}  // namespace harkdeck
