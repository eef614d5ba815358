/*
 * A fixed pool of threads takes jobs from a bounded deque under one mutex. enqueue waits on
 * m_roomFreed while the deque is full; Work waits on m_jobReady, pops a job and signals room.
 * shutdown sets m_closing, wakes both sides and joins every thread.
 */
#include "tool/room/listener_queue.h"

namespace harkdeck {

CListenerQueue::CListenerQueue(std::size_t threads, std::size_t waiting) : m_waiting(waiting) {
  for (std::size_t i = 0; i < threads; ++i) m_threads.emplace_back([this] { Work(); });
}

CListenerQueue::~CListenerQueue() { shutdown(); }

void CListenerQueue::enqueue(std::function<void()> job) {
  std::unique_lock lock(m_mutex);
  // Once m_closing is set, enqueue stops waiting, so the deque may then grow past m_waiting.
  m_roomFreed.wait(lock, [this] { return m_jobs.size() < m_waiting || m_closing; });
  // Each job owns a socket that only running it closes, so none is dropped.
  m_jobs.push_back(std::move(job));
  m_jobReady.notify_one();
}

void CListenerQueue::shutdown() {
  {
    const std::lock_guard lock(m_mutex);
    m_closing = true;
  }
  m_jobReady.notify_all();
  m_roomFreed.notify_all();
  for (std::thread& thread : m_threads) {
    if (thread.joinable()) thread.join();
  }
}

void CListenerQueue::Work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(m_mutex);
      m_jobReady.wait(lock, [this] { return !m_jobs.empty() || m_closing; });
      // A worker leaves only when the deque is empty, so jobs already queued before shutdown still
      // run.
      if (m_jobs.empty()) return;
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
    // Room is signalled after the lock is released and before the job runs, so the accepting
    // thread can queue another job while this one is served.
    m_roomFreed.notify_one();
    job();
  }
}

}  // namespace harkdeck
