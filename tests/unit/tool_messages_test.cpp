/*
 * Checks the messages and exit codes the tool gives for files and output it cannot use: a wave
 * held open elsewhere, a loop of links, a read-only file and folder, a failing output stream,
 * names after a double dash and a wave with bytes appended. CPermissionsBind lowers the
 * capabilities that let root pass permission checks for its own life, and WritesDespitePermissions
 * then tells whether a permission case can be made at all.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "tests/unit/tool_fixture.h"
#include "tool/run_tool.h"
#include "tool/tool_options.h"

namespace harkdeck {
namespace {

// Root passes permission checks by the capabilities that override them (the
// tests run as root in CI): this thread lays those down for its life, as an
// ordinary user has none of them, and takes them up again after.
class CPermissionsBind {
 public:
  CPermissionsBind() {
    // capget fills two 32-bit data words under a version 3 header; if it fails, nothing is lowered
    // or restored.
    m_saved = ::syscall(SYS_capget, &m_header, m_caps) == 0;
    if (!m_saved) return;
    __user_cap_data_struct lowered[2] = {m_caps[0], m_caps[1]};
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
      // Only the effective bits are cleared, with CAP_TO_INDEX choosing the word and CAP_TO_MASK
      // the bit, so the permitted set still lets the destructor raise them again.
      lowered[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
    }
    ::syscall(SYS_capset, &m_header, lowered);
  }
  ~CPermissionsBind() {
    if (m_saved) ::syscall(SYS_capset, &m_header, m_caps);
  }
  // Not copyable, so the saved set is put back only once.
  CPermissionsBind(const CPermissionsBind&) = delete;
  CPermissionsBind& operator=(const CPermissionsBind&) = delete;

 private:
  // A pid of 0 names the calling thread.
  __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct m_caps[2]{};
  bool m_saved = false;
};

class ToolMessagesTest : public CToolRunTest {
 protected:
  // True when the file system lets this thread write where permissions say
  // it may not: the permission cases cannot be made then.
  static bool WritesDespitePermissions(const std::string& path) {
    // Success means the write would be allowed; the descriptor is closed at once.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
  }
};

TEST_F(ToolMessagesTest, ALockedFileIsInUseAndALoopOfLinksIsNoMissingFile) {
  Build(Stamps(kT0, 5), {.killed = true});
  CByteFile reader;
  // An open reader is reported as in use, and the message must not point at permissions.
  ASSERT_TRUE(reader.Open(WavePath(), CByteFile::CMode::kRead));
  EXPECT_EQ(Tool({"repair", WavePath()}), 1);
  EXPECT_NE(err.find("is in use: a recording still running"), std::string::npos) << err;
  EXPECT_EQ(err.find("writable"), std::string::npos) << err;
  reader.Close();

  // Each link names the other, so the open fails with too many levels of links rather than a
  // missing file.
  std::filesystem::create_symlink(folder.Path("b.wav"), folder.Path("a.wav"));
  std::filesystem::create_symlink(folder.Path("a.wav"), folder.Path("b.wav"));
  EXPECT_EQ(Tool({"index", folder.Path("a.wav")}), 1);
  EXPECT_EQ(err.find("no such file"), std::string::npos) << err;
  EXPECT_NE(err.find("Too many levels of symbolic links"), std::string::npos) << err;
}

TEST_F(ToolMessagesTest, AReadOnlyFileAndFolderSayWhyAndWhatToDo) {
  Build(Stamps(kT0, 5), {.killed = true});
  ::chmod(WavePath().c_str(), 0444);
  std::filesystem::create_directory(folder.Path("out"));
  ::chmod(folder.Path("out").c_str(), 0555);
  const CPermissionsBind bind;
  // This check finds whether the capset took hold; if a write still opens, the modes do not bind
  // and the case is skipped.
  if (WritesDespitePermissions(WavePath())) GTEST_SKIP() << "permissions do not bind this user";
  EXPECT_EQ(Tool({"repair", WavePath()}), 1);
  EXPECT_NE(err.find("cannot be opened for writing: Permission denied. Make it writable"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("in use"), std::string::npos) << err;

  EXPECT_EQ(Tool({"export", "--each", "--out", folder.Path("out"), WavePath()}), 1);
  EXPECT_NE(err.find("(Permission denied) cannot be created; name a folder you can write to"),
            std::string::npos)
      << err;
}

TEST_F(ToolMessagesTest, OutputThatCannotBeWrittenIsToldAndFails) {
  Build(Stamps(kT0, 5));
  // A stream with no buffer starts in the bad state, so every write fails.
  std::ostream nowhere(nullptr);
  std::ostringstream errStream;
  EXPECT_EQ(RunTool({"index", WavePath()}, "9.9", nowhere, errStream), 1);
  EXPECT_NE(errStream.str().find("writing the output failed"), std::string::npos)
      << errStream.str();
}

TEST_F(ToolMessagesTest, EverythingAfterDoubleDashIsAFile) {
  struct CCase {
    std::vector<std::string> arguments;
    const char* wavePath;
    const char* complaint;
  };
  const CCase cases[] = {
      {{"index", "--", "-odd.wav"}, "-odd.wav", ""},
      {{"index", "--csv", "--", "--json"}, "--json", ""},
      {{"index", "--", "a.wav", "--csv"}, "a.wav", "\"--csv\" is one too many"},
      {{"index", "--"}, "", "Name the wave file"},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const CToolOptions options = ParseToolOptions(c.arguments);
    EXPECT_EQ(options.wavePath, c.wavePath);
    EXPECT_NE(options.error.find(c.complaint), std::string::npos) << options.error;
    // find of an empty complaint returns 0 for any error, so those cases require an empty error
    // instead.
    if (*c.complaint == '\0') {
      EXPECT_EQ(options.error, "");
    }
  }
  // --json after the double dash is the file, so the format stays CSV.
  EXPECT_EQ(ParseToolOptions({"index", "--csv", "--", "--json"}).format, CIndexFormat::kCsv);
}

// info promises only what repair does: a file repair refuses is not told
// that repair sets its sizes.
TEST_F(ToolMessagesTest, InfoPromisesWhatRepairDoes) {
  Build(Stamps(kT0, 5));
  // Bytes appended after the recording make repair refuse the file, and info must say so.
  folder.WriteBytes("0703140509.wav", folder.ReadBytes("0703140509.wav") + std::string(829, 't'));
  EXPECT_EQ(Tool({"info", WavePath()}), 0) << err;
  EXPECT_NE(out.find("repair refuses the file"), std::string::npos) << out;
  EXPECT_EQ(out.find("repair sets them"), std::string::npos) << out;
  EXPECT_EQ(Tool({"repair", WavePath()}), 1);
  EXPECT_NE(err.find("another chunk follows"), std::string::npos) << err;
}

}  // namespace
}  // namespace harkdeck
