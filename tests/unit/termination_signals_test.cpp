#include "platform/posix/termination_signals.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

namespace harkdeck {
namespace {

// A call blocked on something that never comes (a fifo with no writer, a
// silent pipe) must end when the program is told to end, not be restarted.
TEST(TerminationSignalsTest, SignalEndsABlockedReadAndIsTaken) {
  CTerminationSignals termination;
  int silent[2];
  ASSERT_EQ(::pipe(silent), 0);
  const pthread_t blocked = ::pthread_self();
  std::atomic<bool> returned{false};
  // Repeated, in case the first one comes before the read has begun; after
  // five seconds a byte ends the read so that the test fails instead of hanging.
  std::thread sender([&] {
    for (int tries = 0; tries < 50 && !returned; ++tries) {
      ::pthread_kill(blocked, SIGTERM);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!returned) {
      [[maybe_unused]] const ssize_t wrote = ::write(silent[1], "x", 1);
    }
  });
  char byte = 0;
  const ssize_t got = ::read(silent[0], &byte, 1);
  const int error = errno;
  returned = true;
  sender.join();
  EXPECT_EQ(got, -1) << "the read went on after the signal";
  EXPECT_EQ(error, EINTR);
  EXPECT_TRUE(termination.Take());
  EXPECT_FALSE(termination.Take()) << "taken once";
  ::close(silent[0]);
  ::close(silent[1]);
}

}  // namespace
}  // namespace harkdeck
