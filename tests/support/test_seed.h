#pragma once

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>

namespace harkdeck::test {

// The seed for a randomised test: HARKDECK_TEST_SEED when set, so a failure
// can be replayed, otherwise a fresh one. Printed either way.
inline std::uint32_t TestSeed() {
  std::uint32_t seed = 0;
  const char* given = std::getenv("HARKDECK_TEST_SEED");
  if (given != nullptr && *given != '\0') {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(given, &end, 10);
    if (std::isdigit(static_cast<unsigned char>(*given)) == 0 || *end != '\0' ||
        value > UINT32_MAX) {
      throw std::invalid_argument("HARKDECK_TEST_SEED=\"" + std::string(given) +
                                  "\" is not a seed: give a whole number below 2^32.");
    }
    seed = static_cast<std::uint32_t>(value);
  } else {
    seed = std::random_device{}();
  }
  std::printf("seed %u (replay with HARKDECK_TEST_SEED=%u)\n", seed, seed);
  std::fflush(stdout);
  return seed;
}

}  // namespace harkdeck::test
