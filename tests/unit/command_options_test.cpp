/*
 * Checks how the command-line parser splits the program's own options from the recorder's command
 * line, which is kept as one string. It also checks how the raw PCM input options are read and
 * validated. Each table case feeds a list of arguments to ParseCommandOptions and compares the
 * parsed fields, or whether an error is set.
 */
#include "app/command_options.h"

#include <gtest/gtest.h>

namespace harkdeck {
namespace {

// One parser case: the arguments, and the console flag, wave input, passed-on command line and
// error state they should produce.
struct COptionsCase {
  std::vector<std::string> arguments;
  bool console;
  std::string inputWave;
  std::string commandLine;
  bool failed;
};

class CommandOptionsTest : public ::testing::TestWithParam<COptionsCase> {};

TEST_P(CommandOptionsTest, SplitsOurOptionsFromTheRecordersCommandLine) {
  const COptionsCase& c = GetParam();
  const CCommandOptions options = ParseCommandOptions(c.arguments);
  EXPECT_EQ(options.console, c.console);
  EXPECT_EQ(options.inputWave, c.inputWave);
  EXPECT_EQ(options.commandLine, c.commandLine);
  // Only whether an error is set is checked; the error text is printed when this check fails.
  EXPECT_EQ(!options.error.empty(), c.failed) << options.error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandOptionsTest,
    ::testing::Values(
        COptionsCase{{}, false, "", "", false},
        COptionsCase{{"/script", "daily.txt"}, false, "", "/script daily.txt", false},
        COptionsCase{
            {"--console", "/script", "my script.txt"}, true, "", "/script my script.txt", false},
        COptionsCase{{"--input-wav", "old.wav", "--console"}, true, "old.wav", "", false},
        COptionsCase{{"--input-wav=a b.wav"}, false, "a b.wav", "", false},
        // After the recorder's command line starts, nothing is ours any more.
        COptionsCase{{"/script", "--console"}, false, "", "/script --console", false},
        COptionsCase{{"--", "--console"}, false, "", "--console", false},
        COptionsCase{{"--input-wav"}, false, "", "", true},
        COptionsCase{{"--record-forever"}, false, "", "", true}));

struct CPcmCase {
  std::vector<std::string> arguments;
  std::string path;
  CPcmLayout layout;
  // Cases with an error only check that the message contains this text; the other fields are not
  // compared.
  std::string error;  // a part of the message; empty when none
};

class PcmInputOptionsTest : public ::testing::TestWithParam<CPcmCase> {};

TEST_P(PcmInputOptionsTest, ReadsThePipeAndWhatItCarries) {
  const CPcmCase& c = GetParam();
  const CCommandOptions options = ParseCommandOptions(c.arguments);
  if (!c.error.empty()) {
    EXPECT_NE(options.error.find(c.error), std::string::npos) << options.error;
    return;
  }
  EXPECT_EQ(options.error, "");
  EXPECT_EQ(options.pcm.path, c.path);
  EXPECT_EQ(options.pcm.layout.format, c.layout.format);
  EXPECT_EQ(options.pcm.layout.rate, c.layout.rate);
  EXPECT_EQ(options.pcm.layout.channels, c.layout.channels);
}

constexpr auto kS16 = CPcmSampleFormat::kS16Le;
constexpr auto kU8 = CPcmSampleFormat::kU8;

INSTANTIATE_TEST_SUITE_P(
    Cases, PcmInputOptionsTest,
    ::testing::Values(
        CPcmCase{{}, "", {kS16, 11025, 1}, ""},
        CPcmCase{{"--input-pcm", "-"}, "-", {kS16, 11025, 1}, ""},
        CPcmCase{
            {"--console", "--input-pcm", "-", "--pcm-rate", "24000"}, "-", {kS16, 24000, 1}, ""},
        CPcmCase{
            {"--input-pcm=radio.raw", "--pcm-format=u8", "--pcm-channels=2", "--pcm-rate=8000"},
            "radio.raw",
            {kU8, 8000, 2},
            ""},
        CPcmCase{{"--input-pcm", "-", "--pcm-rate", "192000", "--pcm-format", "s16le"},
                 "-",
                 {kS16, 192000, 1},
                 ""},
        CPcmCase{{"--input-pcm", "-", "--pcm-rate", "7999"}, "", {}, "8000 to 192000"},
        CPcmCase{{"--input-pcm", "-", "--pcm-rate", "192001"}, "", {}, "8000 to 192000"},
        CPcmCase{{"--input-pcm", "-", "--pcm-rate", "24k"}, "", {}, "'24k'"},
        CPcmCase{{"--input-pcm", "-", "--pcm-rate"}, "", {}, "--pcm-rate needs a value"},
        CPcmCase{{"--input-pcm", "-", "--pcm-channels", "3"}, "", {}, "1 or 2"},
        CPcmCase{{"--input-pcm", "-", "--pcm-format", "s16be"}, "", {}, "u8 or s16le"},
        CPcmCase{{"--input-pcm"}, "", {}, "--input-pcm needs a value"},
        CPcmCase{{"--input-pcm="}, "", {}, "- for standard input"},
        CPcmCase{{"--pcm-rate", "24000"}, "", {}, "give --input-pcm too"},
        CPcmCase{{"--input-pcm", "-", "--input-wav", "old.wav"}, "", {}, "not both"}));

TEST(UsageTextTest, DocumentsEveryOption) {
  const std::string usage = UsageText();
  // Each option is matched as a substring of the usage text, so any rewording of these exact forms
  // fails the test.
  for (const char* option :
       {"/script FILE", "--console", "--input-wav FILE", "--input-pcm FILE", "--pcm-format",
        "--pcm-rate", "--pcm-channels", "--help", "--version"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace harkdeck
