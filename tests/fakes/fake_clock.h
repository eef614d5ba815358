#pragma once

#include "platform/clock.h"

namespace harkdeck::test {

class CFakeClock final : public IClock {
 public:
  explicit CFakeClock(Time64 now = 1'700'000'000) : m_now(now) {}
  // Moves on by `stepPerReading` after each reading, as a real clock does
  // while a long tick runs.
  Time64 Now() override {
    const Time64 now = m_now;
    m_now += stepPerReading;
    return now;
  }
  void Set(Time64 now) { m_now = now; }
  void Advance(Time64 seconds) { m_now += seconds; }

  Time64 stepPerReading = 0;

 private:
  Time64 m_now;
};

}  // namespace harkdeck::test
