/*
 * Interface that supplies the current time as a Time64.
 */
#pragma once

#include "files/time_value.h"

namespace harkdeck {

class IClock {
 public:
  virtual ~IClock() = default;
  virtual Time64 Now() = 0;
};

}  // namespace harkdeck
