/*
 * Checks TestSeed against the HARKDECK_TEST_SEED variable: a whole number given there is returned,
 * and a missing one yields a fresh seed. Either way the seed is printed to standard output as
 * HARKDECK_TEST_SEED=<n>, so a run can be repeated. Bad text throws std::invalid_argument. The
 * fixture saves the variable's value on construction and puts it back, or unsets it, on
 * destruction.
 */
#include "tests/support/test_seed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

namespace harkdeck::test {
namespace {

// Sets HARKDECK_TEST_SEED for one test and puts back what was there.
class TestSeedTest : public ::testing::Test {
 protected:
  TestSeedTest() {
    if (const char* old = std::getenv(kName)) saved = old;
  }
  ~TestSeedTest() override {
    if (saved) {
      setenv(kName, saved->c_str(), 1);
    } else {
      unsetenv(kName);
    }
  }

  static constexpr const char* kName = "HARKDECK_TEST_SEED";
  std::optional<std::string> saved;
};

TEST_F(TestSeedTest, GivenSeedIsUsedAndPrintedForReplay) {
  struct CCase {
    const char* text;
    std::uint32_t seed;
  };
  // 0 and 4294967295 are the two ends of the 32-bit unsigned range.
  for (const CCase& c : {CCase{"0", 0}, CCase{"42", 42}, CCase{"4294967295", 4294967295u}}) {
    SCOPED_TRACE(c.text);
    setenv(kName, c.text, 1);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(TestSeed(), c.seed);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("HARKDECK_TEST_SEED=" +
                                                            std::to_string(c.seed)),
              std::string::npos);
  }
}

TEST_F(TestSeedTest, FreshSeedIsPrintedForReplay) {
  unsetenv(kName);
  ::testing::internal::CaptureStdout();
  const std::uint32_t seed = TestSeed();
  EXPECT_NE(
      ::testing::internal::GetCapturedStdout().find("HARKDECK_TEST_SEED=" + std::to_string(seed)),
      std::string::npos);
}

TEST_F(TestSeedTest, SeedThatIsNoWholeNumberIsRefused) {
  // Refused in turn: a trailing letter, a sign, one past the 32-bit maximum, and a leading space.
  for (const char* text : {"abc", "12x", "-1", "4294967296", " 7"}) {
    SCOPED_TRACE(text);
    setenv(kName, text, 1);
    EXPECT_THROW(TestSeed(), std::invalid_argument);
  }
}

}  // namespace
}  // namespace harkdeck::test
