/*
 * Checks the byte estimate for a recording of a given length and the warning text built from free
 * space and span. It also checks that starting a recording asks for the record folder's free
 * space, shows any warning in the status and records anyway. The fixture tests put a lambda in
 * place of the dialog's free-space query, so no real file system is read.
 */
#include "recording/free_space.h"

#include <string>

#include "panel/panel_ids.h"
#include "tests/unit/capture_fixture.h"

namespace harkdeck::test {
namespace {

TEST(FreeSpaceTest, ARecordingTakesItsAudioAndATimeRecordPerBlock) {
  EXPECT_EQ(RecordingBytes(0), 0u);
  // One second takes 11025 audio bytes plus five 8-byte records on top of a fixed 46 bytes, so an
  // hour is 46 + 3600 × 11065 = 39,834,046 bytes.
  EXPECT_EQ(RecordingBytes(1), 46u + 11025u + 5u * 8u);
  EXPECT_EQ(RecordingBytes(3600), 46u + 3600u * 11065u);
}

struct CFreeSpaceCase {
  std::uint64_t freeBytes;
  Time64 spanSeconds;
  std::string warning;  // empty for none
};

class FreeSpaceWarningTest : public ::testing::TestWithParam<CFreeSpaceCase> {};

TEST_P(FreeSpaceWarningTest, WarnsOnlyWhenTheSpanCannotFit) {
  const CFreeSpaceCase& c = GetParam();
  EXPECT_EQ(FreeSpaceWarning(c.freeBytes, c.spanSeconds).value_or(""), c.warning);
}

// One byte short of an hour's 39,834,046 bytes warns with 39.8 MB. 1.2 GB covers a day at about
// 956 MB but not two days at about 1.91 GB.
INSTANTIATE_TEST_SUITE_P(
    Table, FreeSpaceWarningTest,
    ::testing::Values(CFreeSpaceCase{46u + 3600u * 11065u, 3600, ""},
                      CFreeSpaceCase{46u + 3600u * 11065u - 1, 3600,
                                     "Only 39.8 MB free: this recording may not fit."},
                      CFreeSpaceCase{1'200'000'000, 24 * 3600 * 2,
                                     "Only 1.2 GB free: this recording may not fit."},
                      CFreeSpaceCase{1'200'000'000, 24 * 3600, ""},
                      CFreeSpaceCase{999, 60, "Only 999 bytes free: this recording may not fit."},
                      CFreeSpaceCase{0, 1, "Only 0 bytes free: this recording may not fit."},
                      // Without a span there is nothing to fit.
                      CFreeSpaceCase{0, 0, ""}));

class FreeSpaceAtStartTest : public CCaptureFixture {
 protected:
  void GiveFreeBytes(std::uint64_t bytes) {
    // Records which folder was asked about and reports the given number of bytes.
    dlg->m_freeBytes = [this, bytes](const std::string& folder) -> std::optional<std::uint64_t> {
      askedFolder = folder;
      return bytes;
    };
  }
  std::string askedFolder;
};

TEST_F(FreeSpaceAtStartTest, TooLittleSpaceIsSaidAndTheRecordingStartsAnyway) {
  GiveFreeBytes(1'200'000'000);
  dlg->m_beginTime = kT;
  dlg->m_endTime = kT + 48 * 3600;
  dlg->m_armed = 1;
  TickAt(kT + 1);
  EXPECT_EQ(dlg->m_recording, 1);
  EXPECT_EQ(askedFolder, RecordFolder());
  EXPECT_EQ(window.Text(kCtlStatus), "Only 1.2 GB free: this recording may not fit.");
}

TEST_F(FreeSpaceAtStartTest, EnoughSpaceOrAnUnreadableFileSystemSaysNothing) {
  for (const std::optional<std::uint64_t> free :
       {std::optional<std::uint64_t>(RecordingBytes(3600)), std::optional<std::uint64_t>()}) {
    // Exactly enough bytes and an unknown amount both leave the status without a warning.
    dlg->m_freeBytes = [free](const std::string&) { return free; };
    StartRecordingNow();
    EXPECT_EQ(dlg->m_recording, 1);
    EXPECT_EQ(window.Text(kCtlStatus).find("free:"), std::string::npos) << window.Text(kCtlStatus);
    // Stops so that the next pass starts a fresh recording.
    dlg->StopRecording();
  }
}

}  // namespace
}  // namespace harkdeck::test
