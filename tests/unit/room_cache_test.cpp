/*
 * Tests the summary cache: a recording's summary is worked out once and stored under a cache
 * folder. Later requests reuse it, or extend it with only the blocks the recording grew by. It is
 * worked out again when the recording was rewritten or shortened, or when the stored text does not
 * parse. The fixture's tests build recordings through CToolTest and read summaries through
 * UpToDate, whose CSummaryWork reports whether the cache answered and how many blocks were read.
 * Cold gives the reference summary from a cache folder no earlier call has used. The last test
 * checks how the default cache folder follows the environment.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/unit/tool_fixture.h"
#include "tool/room/summary_cache.h"

namespace harkdeck {
namespace {

class CRoomCacheTest : public CToolTest {
 protected:
  // Removes every cache folder the test made, the shared one and each one Cold named, since all of
  // them sit under m_cacheRoot.
  ~CRoomCacheTest() override { std::filesystem::remove_all(m_cacheRoot); }
  // Fails the test with the summariser's error when no summary comes back, yet returns an empty
  // summary so the test's later checks still run and report.
  CRecordingSummary UpToDate(CSummaryWork& work, const std::string& cache) {
    std::string error;
    const auto summary =
        UpToDateSummary(WavePath(), CachePath(cache), kDefaultVoxThreshold, error, &work);
    EXPECT_TRUE(summary.has_value()) << error;
    return summary.value_or(CRecordingSummary{});
  }
  CRecordingSummary UpToDate(CSummaryWork& work) { return UpToDate(work, "cache"); }
  // A summary from nothing, in a cache of its own.
  CRecordingSummary Cold() {
    CSummaryWork work;
    // The counter gives each call a folder of its own, so no earlier call's cache can answer it.
    const CRecordingSummary summary = UpToDate(work, "cold-" + std::to_string(m_colds++));
    EXPECT_FALSE(work.fromCache);
    return summary;
  }
  std::string CacheFile() const {
    // Zero-initialised so a failed stat leaves device and inode at zero, not garbage, while the
    // EXPECT reports the failure.
    struct stat info {};
    EXPECT_EQ(::stat(WavePath().c_str(), &info), 0);
    // Builds the path of the cache file in the shared "cache" folder from the wave's device and
    // inode, a name and the threshold, so a test can overwrite that file directly.
    return SummaryCachePath(CachePath("cache"), info.st_dev, info.st_ino, "0703140509.wav",
                            kDefaultVoxThreshold);
  }

  // Beside the recordings' folder, never in it.
  std::string CachePath(const std::string& name) const { return m_cacheRoot + "/" + name; }

 private:
  // Named after the recordings' folder plus "-cache", so the cache sits outside that folder, whose
  // entries the first test counts.
  const std::string m_cacheRoot = folder.Folder().string() + "-cache";
  int m_colds = 0;
};

TEST_F(CRoomCacheTest, SecondReadingOfAnUnchangedRecordingReadsNoBlock) {
  Build(Stamps(kBurstStart, kBurstBlocks), {.audio = BurstAudio});
  CSummaryWork work;
  const CRecordingSummary first = UpToDate(work);
  EXPECT_FALSE(work.fromCache);
  // The first reading, with no cache yet, reads every block of the recording.
  EXPECT_EQ(work.blocksRead, kBurstBlocks);
  EXPECT_EQ(UpToDate(work), first);
  EXPECT_TRUE(work.fromCache);
  EXPECT_EQ(work.blocksRead, 0);
  // The recordings' folder still holds just its two entries, so the cache went elsewhere.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Folder()), {}), 2)
      << "nothing is written beside the recordings";
}

TEST_F(CRoomCacheTest, AGrowingRecordingIsReadOnlyWhereItGrew) {
  const std::vector<Time64> stamps = Stamps(kBurstStart, kBurstBlocks);
  // At first only the first 57 blocks exist; the second Build writes all of them, so the cached
  // summary can be extended rather than rebuilt.
  Build({stamps.begin(), stamps.begin() + 57}, {.killed = true, .audio = BurstAudio});
  CSummaryWork work;
  UpToDate(work);
  Build(stamps, {.killed = true, .audio = BurstAudio});
  const CRecordingSummary grown = UpToDate(work);
  EXPECT_TRUE(work.fromCache);
  // Only the kBurstBlocks - 57 new blocks are read, and the result must still equal a summary made
  // from scratch.
  EXPECT_EQ(work.blocksRead, kBurstBlocks - 57);
  EXPECT_EQ(grown, Cold());
}

TEST_F(CRoomCacheTest, TheRecorderWritingTheFilesDoesNotStopTheReading) {
  Build(Stamps(kBurstStart, kBurstBlocks), {.killed = true, .audio = BurstAudio});
  CByteFile wave;
  CByteFile time;
  // Both files stay open for update while the summary is made, and the summary still counts every
  // block.
  ASSERT_TRUE(wave.Open(WavePath(), CByteFile::CMode::kUpdate));
  ASSERT_TRUE(time.Open(TimePath(), CByteFile::CMode::kUpdate));
  CSummaryWork work;
  EXPECT_EQ(UpToDate(work).blocks, kBurstBlocks);
}

// A recording written again under its name and file keeps neither its first
// nor its last record, and one cut shorter has fewer blocks than summarised.
TEST_F(CRoomCacheTest, ARewrittenOrShortenedRecordingIsSummarisedAfresh) {
  struct CCase {
    const char* what;
    std::vector<Time64> stamps;
  };
  const std::vector<Time64> stamps = Stamps(kBurstStart, kBurstBlocks);
  // Each case first summarises the full recording into the shared cache, then rebuilds the files
  // with other stamps, so the cache holds a summary the new files no longer match.
  for (const CCase& c : {CCase{"earlier start", Stamps(kBurstStart - 60, kBurstBlocks)},
                         CCase{"other last record", Joined({{stamps.begin(), stamps.begin() + 50},
                                                            Stamps(kBurstStart + 100, 60)})},
                         CCase{"shorter", {stamps.begin(), stamps.begin() + 40}}}) {
    Build(stamps, {.audio = BurstAudio});
    CSummaryWork work;
    UpToDate(work);
    Build(c.stamps, {.audio = BurstAudio});
    const CRecordingSummary again = UpToDate(work);
    EXPECT_FALSE(work.fromCache) << c.what;
    EXPECT_EQ(again, Cold()) << c.what;
  }
}

TEST_F(CRoomCacheTest, ACacheFileThatCannotBeTrustedIsRebuilt) {
  Build(GappyStamps());
  CSummaryWork work;
  const CRecordingSummary good = UpToDate(work);
  // The text the cache file would hold for the good summary; each case below replaces or edits it.
  const std::string text = CachedSummaryText(good, kDefaultVoxThreshold);
  // Edits the first occurrence only; a token that is not found fails the test, so a case cannot
  // pass by leaving the text unchanged.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string changed = text;
    const std::size_t at = changed.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? changed : changed.replace(at, from.size(), to);
  };
  struct CCase {
    const char* what;
    std::string text;
  };
  // Each edited case breaks one agreement: the version, the level matching the threshold asked
  // for, blocks being a number, and blocks, transmissions and minute starts fitting one another.
  for (const CCase& c : {
           CCase{"empty", ""},
           CCase{"not JSON", "\x89PNG\r\n"},
           CCase{"cut short", text.substr(0, text.size() / 2)},
           CCase{"a list", "[1,2,3]"},
           CCase{"another version", replaced("\"version\":1", "\"version\":99")},
           CCase{"another level", replaced("\"level\":30", "\"level\":31")},
           CCase{"a number as text", replaced("\"blocks\":40", "\"blocks\":\"40\"")},
           CCase{"more blocks than minutes hold", replaced("\"blocks\":40", "\"blocks\":41")},
           CCase{"a transmission past the blocks", replaced("[35,5,", "[39,5,")},
           CCase{"a minute that is no minute",
                 replaced("[[" + std::to_string(MinuteStart(kT0)), "[[" + std::to_string(kT0))},
       }) {
    EXPECT_EQ(ParseCachedSummary(c.text, kDefaultVoxThreshold), std::nullopt) << c.what;
    // Overwrites the stored file with the bad text, so UpToDate must find it, reject it and
    // summarise again.
    std::ofstream(CacheFile(), std::ios::binary | std::ios::trunc) << c.text;
    EXPECT_EQ(UpToDate(work), good) << c.what;
    EXPECT_FALSE(work.fromCache) << c.what;
    // The rejected file is replaced by the rebuilt summary, not left in place to be rejected on
    // every later call.
    EXPECT_EQ(ReadCachedSummary(CacheFile(), kDefaultVoxThreshold), good)
        << c.what << ": the rebuilt summary replaces it";
  }
  // The unedited text parses back to the same summary, so each rejection above comes from its edit
  // alone.
  EXPECT_EQ(ParseCachedSummary(text, kDefaultVoxThreshold), good);
}

TEST(RoomCacheFolderTest, FollowsXdgCacheHomeElseHome) {
  const char* oldCache = std::getenv("XDG_CACHE_HOME");
  // A pointer from getenv may be overwritten by later setenv calls, so the old value is copied
  // before it changes.
  const std::string keptCache = oldCache != nullptr ? oldCache : "";
  ::setenv("XDG_CACHE_HOME", "/var/cache/me", 1);
  EXPECT_EQ(DefaultCacheFolder(), "/var/cache/me/harkdeck");
  ::setenv("XDG_CACHE_HOME", "relative", 1);
  const char* home = std::getenv("HOME");
  EXPECT_EQ(DefaultCacheFolder(), std::string(home != nullptr ? home : "") + "/.cache/harkdeck")
      << "a relative XDG_CACHE_HOME is ignored, as the base directory rules ask";
  // EXPECT does not stop the test, so this restore always runs, and later tests see the
  // environment as it was.
  if (oldCache != nullptr) {
    ::setenv("XDG_CACHE_HOME", keptCache.c_str(), 1);
  } else {
    ::unsetenv("XDG_CACHE_HOME");
  }
}

}  // namespace
}  // namespace harkdeck
