#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace harkdeck {

// The server's connections: a fixed number of threads, each serving one
// connection at a time, and a bounded queue of accepted ones waiting. When the
// queue is full the accepting thread waits, so further clients wait in the
// kernel's listen backlog rather than costing memory or descriptors here.
class CListenerQueue : public httplib::TaskQueue {
 public:
  CListenerQueue(std::size_t threads, std::size_t waiting);
  ~CListenerQueue() override;
  CListenerQueue(const CListenerQueue&) = delete;
  CListenerQueue& operator=(const CListenerQueue&) = delete;

  void enqueue(std::function<void()> job) override;
  // Serves what is queued, then ends the threads.
  void shutdown() override;

 private:
  void Work();

  std::size_t m_waiting;
  std::mutex m_mutex;
  std::condition_variable m_jobReady;
  std::condition_variable m_roomFreed;
  std::deque<std::function<void()>> m_jobs;
  bool m_closing = false;
  std::vector<std::thread> m_threads;
};

}  // namespace harkdeck
