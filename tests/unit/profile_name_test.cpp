/*
 * Checks profile-name validation in two ways. ProfileNameFault judges a name directly, and
 * ParseCommandOptions must agree with it: a refusal becomes an error text that quotes the fault,
 * while the name given is still recorded. A second table covers the spaced and "=" forms of
 * --profile, and shows that the option is not read once it follows the first non-option argument.
 * The last tests check the help text, the window title with a profile, and the record folder each
 * profile gets.
 */
#include "app/profile_name.h"

#include <gtest/gtest.h>

#include <string>

#include "app/command_options.h"
#include "app/record_folder.h"

namespace harkdeck {
namespace {

// One row of the name table: the candidate name and whether it must be accepted.
struct CProfileNameCase {
  std::string name;
  bool accepted;
};

class ProfileNameTest : public ::testing::TestWithParam<CProfileNameCase> {};

TEST_P(ProfileNameTest, AcceptsOnlyOnePlainFolderName) {
  const CProfileNameCase& c = GetParam();
  // An empty optional means the name is accepted; otherwise it holds the reason as text.
  const auto fault = ProfileNameFault(c.name);
  // When the expectation fails, the streamed text shows the refusal reason, or "accepted".
  EXPECT_EQ(!fault.has_value(), c.accepted) << (fault ? *fault : "accepted");
  // What the command line does with it: a refused name is an error, an
  // accepted one is kept as given.
  const CCommandOptions options = ParseCommandOptions({"--profile", c.name});
  EXPECT_EQ(options.error.empty(), c.accepted) << options.error;
  // Even a refused name is kept in options.profile, so this check holds for both outcomes.
  EXPECT_EQ(options.profile, c.name);
  if (fault) {
    // The command-line error must contain the validator's own reason, so the two paths cannot
    // report different messages.
    EXPECT_NE(options.error.find(*fault), std::string::npos) << options.error;
  }
}

// Accepted rows show that dots inside a name, a trailing dash, spaces, non-ASCII letters and
// exactly 64 bytes all pass, while 65 bytes fails. Refused rows cover the empty name, "." and
// "..", any slash, a leading dash, tabs, newlines and other control bytes. The NUL row is built
// with an explicit length of 5 so the string keeps the bytes after the NUL.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileNameTest,
    ::testing::Values(CProfileNameCase{"north", true}, CProfileNameCase{"scanner 2", true},
                      CProfileNameCase{"a.b", true}, CProfileNameCase{"...", true},
                      CProfileNameCase{"x-", true}, CProfileNameCase{"gr\u00fcn", true},
                      CProfileNameCase{std::string(64, 'p'), true},
                      CProfileNameCase{std::string(65, 'p'), false}, CProfileNameCase{"", false},
                      CProfileNameCase{".", false}, CProfileNameCase{"..", false},
                      CProfileNameCase{"a/b", false}, CProfileNameCase{"/", false},
                      CProfileNameCase{"../home", false}, CProfileNameCase{"-x", false},
                      CProfileNameCase{"--console", false}, CProfileNameCase{"tab\there", false},
                      CProfileNameCase{"line\n", false},
                      CProfileNameCase{std::string("nul\0x", 5), false},
                      CProfileNameCase{"del\x7f", false}, CProfileNameCase{"\x1b[2J", false}));

// One row: the argument list, the profile and command line expected, and whether parsing must
// fail.
struct CProfileOptionCase {
  std::vector<std::string> arguments;
  std::string profile;
  std::string commandLine;
  bool failed;
};

class ProfileOptionTest : public ::testing::TestWithParam<CProfileOptionCase> {};

TEST_P(ProfileOptionTest, TakesTheNameInEitherForm) {
  const CProfileOptionCase& c = GetParam();
  const CCommandOptions options = ParseCommandOptions(c.arguments);
  EXPECT_EQ(!options.error.empty(), c.failed) << options.error;
  // The other fields of a failed parse are not checked.
  if (c.failed) return;
  EXPECT_EQ(options.profile, c.profile);
  EXPECT_EQ(options.commandLine, c.commandLine);
}

// "--console" is taken as an option and does not reach the command line. In the fourth row
// "--profile" comes after "/script", so it joins the command line instead of naming a profile. A
// missing value, an empty "=" value and an invalid name all fail.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileOptionTest,
    ::testing::Values(CProfileOptionCase{{}, "", "", false},
                      CProfileOptionCase{{"--profile", "north", "--console"}, "north", "", false},
                      CProfileOptionCase{
                          {"--profile=south", "/script", "a.txt"}, "south", "/script a.txt", false},
                      CProfileOptionCase{
                          {"/script", "--profile", "x"}, "", "/script --profile x", false},
                      CProfileOptionCase{{"--profile"}, "", "", true},
                      CProfileOptionCase{{"--profile="}, "", "", true},
                      CProfileOptionCase{{"--profile=.."}, "", "", true}));

// The usage text must name the option, the per-profile folder and a per-profile configuration file
// name.
TEST(ProfileOptionTest, HelpSaysWhereAProfileKeepsItsFiles) {
  const std::string usage = UsageText();
  for (const char* text : {"--profile NAME", "~/Documents/Harkdeck/NAME/", "1.5-NAME.conf"}) {
    EXPECT_NE(usage.find(text), std::string::npos) << text;
  }
}

TEST(ProfileTitleTest, NamesTheProfileOnlyWhenThereIsOne) {
  // With no profile the title is unchanged; with one, the name follows an em dash.
  EXPECT_EQ(ProfileTitle("Harkdeck", ""), "Harkdeck");
  EXPECT_EQ(ProfileTitle("Harkdeck", "north"), "Harkdeck \u2014 north");
}

TEST(ProfileFolderTest, AProfileRecordsIntoAFolderOfItsOwn) {
  // A trailing slash on the home folder is not doubled, and the result ends in a slash in both
  // cases.
  EXPECT_EQ(RecordFolderFor("/home/user1", ""), "/home/user1/Documents/Harkdeck/");
  EXPECT_EQ(RecordFolderFor("/home/user1/", "north"), "/home/user1/Documents/Harkdeck/north/");
  // The last of the folder levels is the profile folder itself, without a trailing slash.
  EXPECT_EQ(FolderLevels(RecordFolderFor("/h", "north")).back(), "/h/Documents/Harkdeck/north");
}

}  // namespace
}  // namespace harkdeck
