/*
 * Drives PruneRecordings over a scratch folder of built recordings. The tests check which wave and
 * time file pairs the keep-days and keep-free rules delete, in what order, what a dry run reports,
 * and how locked files, lone wave files and unknown free space are handled. CPruneTest builds each
 * recording with Record and runs the pruner at a fixed now with an injected free-space callback.
 * Several of these callbacks derive free space from BytesLeft, so each deletion raises the
 * reported free space by exactly the bytes removed. The last tests cover size parsing, option
 * parsing and the tool's exit statuses for prune.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "files/datetime_text.h"
#include "files/recording_names.h"
#include "tests/unit/time_zone.h"
#include "tests/unit/tool_fixture.h"
#include "tool/prune.h"
#include "tool/tool_options.h"

namespace harkdeck {
namespace {

// Seconds in a day; every age below is a whole number of days back from kNow.
constexpr Time64 kDay = 86400;

// Rules with one limit set and the other left unset.
CPruneRules KeepDays(int days) { return {days, std::nullopt}; }
CPruneRules KeepFree(std::uint64_t bytes) { return {std::nullopt, bytes}; }

// Fixture on top of CToolRunTest's scratch folder and its out and err strings; every helper takes
// names relative to folder.Path("").
class CPruneTest : public CToolRunTest {
 protected:
  // A recording of five seconds from start whose last time record is then
  // stepped to last; its wave file name.
  std::string Record(Time64 start, Time64 last) {
    // The 25 stamps at five a second run from start to start + 4. Replacing the last one moves
    // only the recording's end, while the file name still comes from start.
    std::vector<Time64> stamps = Stamps(start, 25);
    stamps.back() = last;
    const std::string name = WaveFileName(start);
    BuildRecording(folder.Path(name), TimeFilePathFor(folder.Path(name)), stamps);
    return name;
  }
  bool Exists(const std::string& name) const {
    std::error_code error;
    // symlink_status does not follow links, so a symlink and a directory both count as existing;
    // the error code keeps a missing file from throwing.
    return std::filesystem::symlink_status(folder.Path(name), error).type() !=
           std::filesystem::file_type::not_found;
  }
  // Runs the pruner on the whole folder at the fixed kNow and replaces out and err with this run's
  // text; an empty CFreeSpace is passed when a test gives none.
  bool Prune(const CPruneRules& rules, bool dryRun = false, const CFreeSpace& freeSpace = {}) {
    std::ostringstream outStream, errStream;
    const bool done =
        PruneRecordings(folder.Path(""), rules, dryRun, kNow, freeSpace, outStream, errStream);
    out = outStream.str();
    err = errStream.str();
    return done;
  }
  // Adds up the regular files directly in the folder. With only equal recordings present, dividing
  // by their count gives one recording's wave and time bytes together.
  std::uint64_t BytesLeft() const {
    std::uint64_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path(""))) {
      if (entry.is_regular_file()) bytes += entry.file_size();
    }
    return bytes;
  }

  // Declared before kNow, so the UTC zone is already set when kNow is worked out from local
  // fields.
  CTimeZone utc{"UTC"};
  const Time64 kNow = LocalTimeFromFields(2026, 8, 1, 12, 0, 0);
};

using PruneTest = CPruneTest;

// The cut-off is exactly seven days before kNow. edge's last record falls on it and stays;
// justOver's falls one second earlier and goes.
TEST_F(PruneTest, KeepDaysDeletesWholeOlderRecordingsAndNothingElse) {
  const std::string old = Record(kNow - 30 * kDay, kNow - 30 * kDay + 4);
  // Begun long ago but still recording a week later: its last record counts.
  const std::string longVox = Record(kNow - 20 * kDay, kNow - 6 * kDay);
  const std::string edge = Record(kNow - 7 * kDay - 4, kNow - 7 * kDay);
  const std::string justOver = Record(kNow - 7 * kDay - 5, kNow - 7 * kDay - 1);
  const std::string recent = Record(kNow - kDay, kNow - kDay + 4);
  // None of these is a recording pair: a text file, a wave file without a recording name, a lone
  // time file, and a directory and a symlink named like waves. Each must survive.
  folder.WriteBytes("notes.txt", "scanner log");
  folder.WriteBytes("other.wav", "RIFF");
  folder.WriteBytes("0101000000.tim", std::string(8, '\0'));
  std::filesystem::create_directory(folder.Path("0102000000.wav"));
  std::filesystem::create_symlink(folder.Path(recent), folder.Path("0103000000.wav"));

  ASSERT_TRUE(Prune(KeepDays(7))) << err;

  // Each deleted recording takes its time file with it and is named in the output.
  for (const std::string& gone : {old, justOver}) {
    EXPECT_FALSE(Exists(gone)) << gone;
    EXPECT_FALSE(Exists(TimeFilePathFor(gone))) << gone;
    EXPECT_NE(out.find("Deleted " + gone + " and its time file"), std::string::npos) << out;
  }
  for (const std::string& kept : {longVox, edge, recent, std::string("notes.txt"),
                                  std::string("other.wav"), std::string("0101000000.tim"),
                                  std::string("0102000000.wav"), std::string("0103000000.wav")}) {
    EXPECT_TRUE(Exists(kept)) << kept;
  }
  EXPECT_TRUE(Exists(TimeFilePathFor(recent)));
  // old's last record is 30 days back and justOver's about 7, so old must be listed first.
  EXPECT_LT(out.find(old), out.find(justOver)) << "oldest first";
  // The summary counts the two deleted recordings.
  EXPECT_NE(out.find("in 2 recordings."), std::string::npos) << out;
  EXPECT_EQ(err, "");
}

TEST_F(PruneTest, DryRunSaysWhatWouldGoAndDeletesNothing) {
  const std::string old = Record(kNow - 30 * kDay, kNow - 30 * kDay + 4);
  const std::string recent = Record(kNow - kDay, kNow - kDay + 4);
  const std::uint64_t before = BytesLeft();

  // Nothing may change: both files of old remain and the total bytes are unchanged. Only old is
  // named, together with the bytes it would free.
  ASSERT_TRUE(Prune(KeepDays(7), true)) << err;

  EXPECT_TRUE(Exists(old));
  EXPECT_TRUE(Exists(TimeFilePathFor(old)));
  EXPECT_EQ(BytesLeft(), before);
  EXPECT_NE(out.find("Would delete " + old), std::string::npos) << out;
  EXPECT_EQ(out.find(recent), std::string::npos) << out;
  EXPECT_NE(out.find("Would free "), std::string::npos) << out;
}

TEST_F(PruneTest, RecordingBeingWrittenIsKeptAndReported) {
  const std::string writing = Record(kNow - 30 * kDay, kNow - 30 * kDay + 4);
  // Locking either file of the pair must be enough to keep it. held closes at the end of each
  // pass, releasing its lock before the next pass.
  for (const bool lockWave : {true, false}) {
    SCOPED_TRACE(lockWave ? "wave file locked" : "time file locked");
    // Made again each time: the pass before deleted it.
    const std::string old = Record(kNow - 20 * kDay, kNow - 20 * kDay + 4);
    // The recorder holds its files open for writing, exclusively locked.
    CByteFile held;
    const std::string lockedPath = lockWave ? writing : TimeFilePathFor(writing);
    ASSERT_TRUE(held.Open(folder.Path(lockedPath), CByteFile::CMode::kUpdate));

    // Every recording is wanted gone: the disk stays full.
    const CFreeSpace full = [](const std::string&) { return std::optional<std::uint64_t>(0); };
    // With free space stuck at 0, the one-byte target is never met and the call reports failure.
    // writing must appear as kept in err, while old, 20 days back, still goes.
    EXPECT_FALSE(Prune(KeepFree(1), false, full));

    EXPECT_TRUE(Exists(writing));
    EXPECT_TRUE(Exists(TimeFilePathFor(writing)));
    EXPECT_NE(err.find("Kept " + writing), std::string::npos) << err;
    EXPECT_FALSE(Exists(old));
  }
}

// lone is named 30 days back but was modified 10 days ago; loneRecent is named 40 days back but
// was modified 2 days ago. Under a 7-day rule only lone goes, so without a time file the age comes
// from the modification time, not from the name.
TEST_F(PruneTest, WaveFileWithoutTimeFileGoesByItsModificationTime) {
  const std::string lone = Record(kNow - 30 * kDay, kNow - 30 * kDay + 4);
  const std::string loneRecent = Record(kNow - 40 * kDay, kNow - 40 * kDay + 4);
  std::filesystem::remove(folder.Path(TimeFilePathFor(lone)));
  std::filesystem::remove(folder.Path(TimeFilePathFor(loneRecent)));
  const auto setModified = [&](const std::string& name, Time64 t) {
    // Sets both the access time and the modification time to t, in whole seconds.
    const struct timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.Path(name).c_str(), times, 0), 0);
  };
  setModified(lone, kNow - 10 * kDay);
  setModified(loneRecent, kNow - 2 * kDay);

  ASSERT_TRUE(Prune(KeepDays(7))) << err;

  EXPECT_FALSE(Exists(lone));
  EXPECT_TRUE(Exists(loneRecent));
  EXPECT_NE(out.find(lone + " (it has no time file)"), std::string::npos) << out;
}

TEST_F(PruneTest, KeepFreeDeletesOldestFirstUntilEnoughIsFree) {
  // By last record the order is a (40 days), b (20), c (10) and d (2), whatever the order of
  // creation or of names.
  const std::string c = Record(kNow - 10 * kDay, kNow - 10 * kDay + 4);
  const std::string a = Record(kNow - 40 * kDay, kNow - 40 * kDay + 4);
  // Named before b, but its last record is the newest of all.
  const std::string d = Record(kNow - 50 * kDay, kNow - 2 * kDay);
  const std::string b = Record(kNow - 20 * kDay, kNow - 20 * kDay + 4);
  // The four recordings have equal sizes, so a quarter of the folder is one recording.
  const std::uint64_t recordingBytes = BytesLeft() / 4;
  // A disk of which the recordings take all but 1000 bytes.
  const std::uint64_t disk = BytesLeft() + 1000;
  // Reads free space afresh on every call: the 1000 bytes left plus whatever deletions have freed.
  const CFreeSpace freeSpace = [&](const std::string&) {
    return std::optional<std::uint64_t>(disk - BytesLeft());
  };

  // The target is 1000 + one recording + 1. Free space starts at 1000, is one byte short after a
  // goes, and is enough once b goes, so exactly a and b are deleted, a first.
  ASSERT_TRUE(Prune(KeepFree(1000 + recordingBytes + 1), false, freeSpace)) << err;
  EXPECT_FALSE(Exists(a));
  EXPECT_FALSE(Exists(b));
  EXPECT_TRUE(Exists(c));
  EXPECT_TRUE(Exists(d));
  EXPECT_LT(out.find(a), out.find(b));

  // Twice the disk can never be free. c then d go, the folder ends empty, a complaint says the
  // target was missed, and the call still returns true.
  ASSERT_TRUE(Prune(KeepFree(disk * 2), false, freeSpace)) << err;
  EXPECT_LT(out.find(c), out.find(d));
  EXPECT_EQ(BytesLeft(), 0u);
  EXPECT_NE(err.find("Still less than"), std::string::npos) << err;
}

// The reported free space stays 0, so only the dry run's own count of freed bytes can meet the
// target. a alone frees one recording's worth, so b is neither deleted nor named.
TEST_F(PruneTest, DryRunCountsWhatItWouldFreeAgainstKeepFree) {
  const std::string a = Record(kNow - 40 * kDay, kNow - 40 * kDay + 4);
  const std::string b = Record(kNow - 20 * kDay, kNow - 20 * kDay + 4);
  const std::uint64_t recordingBytes = BytesLeft() / 2;
  const CFreeSpace freeSpace = [](const std::string&) { return std::optional<std::uint64_t>(0); };

  ASSERT_TRUE(Prune(KeepFree(recordingBytes), true, freeSpace)) << err;

  EXPECT_NE(out.find("Would delete " + a), std::string::npos) << out;
  EXPECT_EQ(out.find(b), std::string::npos) << out;
  EXPECT_TRUE(Exists(a));
}

// With both rules set, a recording goes if either rule wants it. In {30, 2}, keep-days takes only
// a, and keep-free then needs b too (free space goes from 0 to one recording against a target of
// two). In {10, 0}, keep-free is met at once and keep-days takes a and b. recent survives both.
TEST_F(PruneTest, EitherRuleDeletesWhenBothAreGiven) {
  const struct {
    int keepDays;
    int recordingsToFree;
  } cases[] = {{30, 2}, {10, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keepDays);
    const std::string a = Record(kNow - 40 * kDay, kNow - 40 * kDay + 4);
    const std::string b = Record(kNow - 20 * kDay, kNow - 20 * kDay + 4);
    const std::string recent = Record(kNow - 1 * kDay, kNow - 1 * kDay + 4);
    const std::uint64_t recordingBytes = BytesLeft() / 3;
    const std::uint64_t disk = BytesLeft();
    const CFreeSpace freeSpace = [&](const std::string&) {
      return std::optional<std::uint64_t>(disk - BytesLeft());
    };

    ASSERT_TRUE(Prune({c.keepDays, c.recordingsToFree * recordingBytes}, false, freeSpace)) << err;

    EXPECT_FALSE(Exists(a));
    EXPECT_FALSE(Exists(b));
    EXPECT_TRUE(Exists(recent));
    // recent is removed so the next case starts from an empty folder; a and b are already gone.
    std::filesystem::remove(folder.Path(recent));
    std::filesystem::remove(folder.Path(TimeFilePathFor(recent)));
  }
}

// With the free space unknown, nothing is deleted and the call fails. This holds even for a, which
// the 7-day rule alone would take.
TEST_F(PruneTest, UnknownFreeSpaceDeletesNothing) {
  const std::string a = Record(kNow - 40 * kDay, kNow - 40 * kDay + 4);
  const CFreeSpace unknown = [](const std::string&) { return std::optional<std::uint64_t>(); };

  EXPECT_FALSE(Prune({7, 1}, false, unknown));

  EXPECT_TRUE(Exists(a));
  EXPECT_NE(err.find("Cannot tell the free space"), std::string::npos) << err;
}

// K, M, G and T multiply by 2^10, 2^20, 2^30 and 2^40. The largest 64-bit value parses and one
// more does not; 16777216T is 2^24 × 2^40 = 2^64, which overflows. Lowercase letters, unit
// letters, spaces, fractions, signs, a bare suffix and empty text are all refused.
TEST(PruneSizeTest, SizesAreBytesOrPowersOf1024) {
  const struct {
    const char* text;
    std::optional<std::uint64_t> bytes;
  } cases[] = {
      {"0", 0},
      {"123456", 123456},
      {"64K", 64ull << 10},
      {"500M", 500ull << 20},
      {"20G", 20ull << 30},
      {"1T", 1ull << 40},
      {"18446744073709551615", 18446744073709551615ull},
      {"18446744073709551616", std::nullopt},
      {"16777216T", std::nullopt},
      {"20g", std::nullopt},
      {"20GB", std::nullopt},
      {"20 G", std::nullopt},
      {"1.5G", std::nullopt},
      {"-1", std::nullopt},
      {"G", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseSizeText(c.text), c.bytes) << c.text;
}

// Each error must contain its case's complaint. A prune needs a rule and exactly one folder, and
// values must be well formed, including an empty --keep-free=. Prune's options are refused on
// other commands, and --time is refused on prune.
TEST(PruneOptionsTest, CommandLinesThatCannotBeUsedSayWhy) {
  const struct {
    std::vector<std::string> arguments;
    const char* complaint;
  } cases[] = {
      {{"prune", "rec"}, "--keep-days N, --keep-free SIZE or both"},
      {{"prune", "--keep-days", "7"}, "Name the folder"},
      {{"prune", "--keep-days", "7", "a", "b"}, "One folder at a time"},
      {{"prune", "--keep-days", "a week", "rec"}, "--keep-days wants a whole number"},
      {{"prune", "--keep-days", "-1", "rec"}, "--keep-days wants a whole number"},
      {{"prune", "--keep-free", "20X", "rec"}, "--keep-free wants a size"},
      {{"prune", "--keep-free=", "rec"}, "--keep-free wants a size"},
      {{"prune", "--time", "a.tim", "--keep-days", "7", "rec"}, "--time belongs to"},
      {{"index", "--keep-days", "7", "a.wav"}, "--keep-days belongs to prune"},
      {{"export", "--keep-free", "1G", "a.wav"}, "--keep-free belongs to prune"},
  };
  for (const auto& c : cases) {
    const CToolOptions options = ParseToolOptions(c.arguments);
    EXPECT_NE(options.error.find(c.complaint), std::string::npos)
        << "got \"" << options.error << "\" for " << ::testing::PrintToString(c.arguments);
  }
  // Options may come in any order and in both the --name=value and --name value forms;
  // --keep-free=20G is 20 × 2^30.
  const CToolOptions options =
      ParseToolOptions({"prune", "--dry-run", "--keep-free=20G", "--keep-days", "3", "rec"});
  EXPECT_EQ(options.error, "");
  EXPECT_EQ(options.folder, "rec");
  EXPECT_TRUE(options.dryRun);
  EXPECT_EQ(options.prune.keepDays, 3);
  EXPECT_EQ(options.prune.keepFree, 20ull << 30);
}

// A recording from 2001 is far older than one day. The dry run lists it and leaves it, and the
// real run deletes it. A missing folder is an input fault, and prune with no rule is a usage
// fault.
TEST_F(PruneTest, ToolPrunesAFolderAndExitsAsTheOtherCommands) {
  const std::string old =
      Record(LocalTimeFromFields(2001, 3, 4, 5, 6, 7), LocalTimeFromFields(2001, 3, 4, 5, 6, 11));

  EXPECT_EQ(Tool({"prune", "--keep-days", "1", "--dry-run", folder.Path("")}), kToolDone) << err;
  EXPECT_NE(out.find("Would delete " + old), std::string::npos) << out;
  EXPECT_TRUE(Exists(old));

  EXPECT_EQ(Tool({"prune", "--keep-days", "1", folder.Path("")}), kToolDone) << err;
  EXPECT_FALSE(Exists(old));

  EXPECT_EQ(Tool({"prune", "--keep-days", "1", folder.Path("missing")}), kToolInputFault);
  EXPECT_NE(err.find("Cannot read the folder"), std::string::npos) << err;
  EXPECT_EQ(Tool({"prune", folder.Path("")}), kToolUsageFault);
}

}  // namespace
}  // namespace harkdeck
