/*
 * Runs the real harkdeck-tool serve as a child process over a temporary folder and checks the room
 * page in a browser against it. SetUp writes two recordings: one with the Vox off, found only by
 * level, and one with it on, whose time records jump. It then starts the server, reads its address
 * from the log, and waits until both recordings are summarised before the browser opens. The cache
 * is sent to the temporary folder through XDG_CACHE_HOME. A subclass adds a recording that grows
 * while the page is open, to test the live list and live listening.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "files/datetime_text.h"
#include "tests/browser/room_fixture.h"
#include "tests/browser/web_driver.h"
#include "tests/e2e/child_process.h"
#include "tests/unit/temp_folder.h"
#include "tests/unit/time_zone.h"
#include "tool/transmissions.h"

namespace harkdeck {
namespace {

using namespace std::chrono_literals;
using test::CHeard;
using test::CRun;
using test::CWebDriver;
using json = nlohmann::json;

// Two minutes recorded with the Vox off: three bursts of tone in silence, so
// only the level tells where the transmissions are.
const CDateTimeFields kLevelFrom{2026, 12, 11, 9, 0, 0};
// 600 blocks at five a second are the two minutes, 09:00:00 to 09:01:59.
constexpr int kLevelBlocks = 600;
struct CBurst {
  int first;
  int blocks;
};
// Bursts start at blocks 50, 250 and 450, which are 09:00:10, 09:00:50 and 09:01:30.
const CBurst kLevelBursts[] = {{50, 50}, {250, 40}, {450, 70}};

// Recorded with the Vox on: the time records jump where silence was left out.
const std::vector<CRun> kVoxRuns = {
    {{2026, 12, 11, 14, 0, 0}, 25, 0, 25},
    {{2026, 12, 11, 14, 3, 0}, 30, 0, 30},
    {{2026, 12, 11, 14, 10, 0}, 1500, 0, 40},
};

// Sets an environment variable for the life of the object, for a child to inherit.
class CEnvironmentVariable {
 public:
  // The old value is copied now, because a later setenv may change the string getenv points to.
  CEnvironmentVariable(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~CEnvironmentVariable() {
    // Puts back exactly what was there before: the old value, or no variable at all.
    if (m_old) {
      ::setenv(m_name.c_str(), m_old->c_str(), 1);
    } else {
      ::unsetenv(m_name.c_str());
    }
  }
  // A copy would restore the variable a second time when it is destroyed.
  CEnvironmentVariable(const CEnvironmentVariable&) = delete;
  CEnvironmentVariable& operator=(const CEnvironmentVariable&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};

// The page against the real harkdeck-tool serve, over a folder with one
// recording made with the Vox off and one made with it on.
class RoomInBrowserOnTheRealServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::ProgramOnPath("chromium") || !test::ProgramOnPath("chromedriver")) {
      GTEST_SKIP() << "chromium and chromedriver (Debian chromium-driver) are needed";
    }
    // The folder's name, Harkdeck, is the channel the links and the live query ask for.
    std::filesystem::create_directories(m_recordings);
    m_level = BuildLevelRecording();
    // The Vox recording's stamps start again at index 0; every test that plays from it uses these,
    // not m_level.
    m_vox = test::BuildRunsRecording(m_recordings, kVoxRuns);
    // Both recordings exist before the server starts, so the two summaries it waits for cover
    // them.
    StartServer();
    // An empty address means the log never said where the server listens, so the log is shown.
    ASSERT_FALSE(m_address.empty()) << ReadWholeFile(m_folder.Folder() / "serve.log");
    // Waiting here keeps the first page load from seeing a half-read folder.
    ASSERT_TRUE(WaitForSummaries()) << "the server never finished reading the recordings";
    m_driver = std::make_unique<CWebDriver>(m_folder.Folder() / "profile");
    ASSERT_EQ(m_driver->Failure(), "");
    m_driver->SetTimeZone("America/New_York");
  }

  // One recording, continuous in time, loud only in its bursts.
  std::vector<Time64> BuildLevelRecording() {
    // The first local time for the fields; the stamps run on without a gap, so only loudness marks
    // the bursts.
    const Time64 from = LocalTimesOf(kLevelFrom).front();
    const std::vector<Time64> stamps = Stamps(from, kLevelBlocks);
    const std::string quiet(kBlockBytes, static_cast<char>(kSilence));
    CBuildOptions options;
    options.audio = [&](std::int64_t k) {
      for (const CBurst& burst : kLevelBursts) {
        if (k >= burst.first && k < burst.first + burst.blocks) return test::LoudBlock();
      }
      return quiet;
    };
    BuildRecording((m_recordings / WaveFileName(from)).string(),
                   (m_recordings / TimeFileName(from)).string(), stamps, options);
    return stamps;
  }

  void StartServer() {
    const std::filesystem::path log = m_folder.Folder() / "serve.log";
    // Port 0 lets the system pick a free port, which is why the address is read back from the log.
    ASSERT_TRUE(m_server.Start(
        {HARKDECK_TOOL_BINARY, "serve", "--listen", "127.0.0.1:0", m_recordings.string()},
        log.string()));
    const std::regex first(
        R"(Listening room: (http://127\.0\.0\.1:[0-9]+)/(\?token=[0-9a-f]+)?\n)");
    // It reads the whole log again every 25 ms, for at most 400 tries, about 10 s.
    for (int wait = 0; wait < 400 && m_address.empty(); ++wait) {
      std::smatch found;
      const std::string said = ReadWholeFile(log);
      if (std::regex_search(said, found, first)) {
        m_origin = found[1].str();
        m_address = m_origin + "/" + found[2].str();
      } else {
        std::this_thread::sleep_for(25ms);
      }
    }
  }

  bool WaitForSummaries() {
    httplib::Client client(m_origin);
    // Strips the origin and slash, leaving "?token=…" or an empty string, so API calls carry the
    // same token the page would.
    const std::string query = m_address.substr(m_origin.size() + 1);
    for (int wait = 0; wait < 300; ++wait) {
      const auto answer = client.Get("/api/channels" + query);
      if (answer && answer->status == 200) {
        const json progress = json::parse(answer->body)["progress"];
        // Two recordings, both summarised; it gives up after 300 tries 50 ms apart, about 15 s.
        if (progress["recordings"] == 2 && progress["summarised"] == 2) return true;
      }
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  void OpenPage() {
    m_driver->Navigate(m_address);
    ASSERT_TRUE(m_driver->WaitUntil(
        "return document.querySelectorAll('#transmissions tbody tr').length > 0", 10s))
        << "no transmissions listed";
  }

  // The date-times the list should start its rows with, from the records written.
  std::vector<std::string> ExpectedStarts() const {
    std::vector<std::string> starts;
    // Level bursts are listed first, since 09:00 comes before the 14:00 Vox runs.
    for (const CBurst& burst : kLevelBursts) starts.push_back(FormatDateTime(m_level[burst.first]));
    std::size_t first = 0;
    for (const CRun& run : kVoxRuns) {
      // The offset adds up the earlier runs' blocks, so the second run starts at index 25,
      // 14:03:00.
      starts.push_back(FormatDateTime(m_vox[first + run.loudFrom]));
      first += run.blocks;
    }
    return starts;
  }

  // Their lengths: the loud blocks and the hang after them, cut short where
  // the records jump.
  static std::vector<std::string> ExpectedLengths() {
    std::vector<std::int64_t> blocks;
    for (const CBurst& burst : kLevelBursts) blocks.push_back(burst.blocks + kHangBlocks);
    for (const CRun& run : kVoxRuns) {
      blocks.push_back(
          std::min<std::int64_t>(run.loudBlocks + kHangBlocks, run.blocks - run.loudFrom));
    }
    std::vector<std::string> lengths;
    for (const std::int64_t b : blocks) {
      char text[16];
      // The length is blocks over blocks per second with one decimal: 25 blocks print as "5.0 s".
      std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(b) / kBlocksPerSecond);
      lengths.push_back(text);
    }
    return lengths;
  }

  // Clicks the play button of the list's row (from 1) and waits until the
  // audio has played a second past block.
  void PlayRow(int row, std::int64_t block) {
    m_driver->Click(m_driver->Find("#transmissions tbody tr:nth-child(" + std::to_string(row) +
                                   ") .play-item"));
    // A second past the block's start shows playback really began there and went on.
    ASSERT_TRUE(test::WaitForPlayPast(*m_driver, block * 0.2 + 1.0))
        << "playing did not advance from block " << block << "; now at "
        << test::CurrentTime(*m_driver) << " s";
  }

  // Pauses; the date-time shown must be the record of the block heard.
  Time64 ExpectShownRecordOf(const std::vector<Time64>& stamps) {
    const CHeard heard = test::PauseAndReadHeard(*m_driver);
    const std::int64_t block = heard.Block();
    EXPECT_LT(block, static_cast<std::int64_t>(stamps.size()));
    // It fails without reading past the stamps, and the 0 returned makes the caller's time checks
    // fail too.
    if (block >= static_cast<std::int64_t>(stamps.size())) return 0;
    EXPECT_EQ(heard.shown, FormatDateTime(stamps[block])) << "block " << block;
    return stamps[block];
  }

  CTimeZone m_zone{"Europe/Berlin"};
  CTempFolder m_folder;
  // It follows m_folder, whose folder it names, and comes before m_server, so the child started in
  // SetUp inherits it.
  CEnvironmentVariable m_cache{"XDG_CACHE_HOME", (m_folder.Folder() / "cache").string()};
  std::filesystem::path m_recordings = m_folder.Folder() / "Harkdeck";
  std::vector<Time64> m_level;
  std::vector<Time64> m_vox;
  // The child serving the room, started in StartServer with its output going to serve.log.
  test::CChildProcess m_server;
  std::string m_origin;
  std::string m_address;
  std::unique_ptr<CWebDriver> m_driver;
};

TEST_F(RoomInBrowserOnTheRealServer, ShowsTheDayAndListsTransmissionsFromLevelAndGaps) {
  OpenPage();
  EXPECT_EQ(m_driver->Execute("return document.getElementById('date').value"), "2026-12-11");
  const json starts = m_driver->Execute(
      "return [...document.querySelectorAll('#transmissions tbody td.start')]"
      ".map((td) => td.textContent)");
  // Six rows: the three level bursts, then the three Vox runs' loud starts.
  EXPECT_EQ(starts, json(ExpectedStarts()));
  const json lengths = m_driver->Execute(
      "return [...document.querySelectorAll('#transmissions tbody td.length')]"
      ".map((td) => td.textContent)");
  EXPECT_EQ(lengths, json(ExpectedLengths()));
  // The cache went where it was sent, and nowhere near a real home.
  EXPECT_TRUE(std::filesystem::exists(m_folder.Folder() / "cache" / "harkdeck"));
}

TEST_F(RoomInBrowserOnTheRealServer, PlayShowsTheRecordOfTheBlockHeard) {
  OpenPage();
  // Row 2 is the second level burst, whose audio starts at block 250, 50 s in.
  PlayRow(2, kLevelBursts[1].first);
  EXPECT_GE(ExpectShownRecordOf(m_level), m_level[kLevelBursts[1].first]);
}

TEST_F(RoomInBrowserOnTheRealServer, ShownTimeJumpsAcrossAVoxGap) {
  OpenPage();
  // Row 4 is the first Vox run, at block 0 of the Vox recording's own audio.
  PlayRow(4, 0);
  const Time64 before = ExpectShownRecordOf(m_vox);
  EXPECT_LT(before, m_vox[kVoxRuns[0].blocks]);
  m_driver->Execute("document.getElementById('audio').play()");
  // Past the first run's last block, into the second.
  ASSERT_TRUE(test::WaitForPlayPast(*m_driver, kVoxRuns[0].blocks * 0.2 + 0.6));
  const Time64 after = ExpectShownRecordOf(m_vox);
  EXPECT_GE(after, LocalTimesOf(kVoxRuns[1].from).front());
  // Before is at most 14:00:04, the first run's last record, and after is at least 14:03:00, so
  // the jump is at least 176 s.
  EXPECT_GE(after - before, 170) << "the shown time did not jump across the gap";
}

TEST_F(RoomInBrowserOnTheRealServer, TimelineClickPlaysThatMoment) {
  OpenPage();
  const json canvas = m_driver->Find("#timeline");
  const double width =
      m_driver->Execute("return document.getElementById('timeline').clientWidth").get<double>();
  // 14:12 of a 24-hour day, in the channel's bar below the hour labels.
  const int x = static_cast<int>(std::lround(width * (14 * 60 + 12) / (24 * 60)));
  m_driver->ClickAt(canvas, x, 20 + 16 + 10);
  ASSERT_TRUE(m_driver->WaitUntil(
      "const a = document.getElementById('audio'); return !a.paused && a.currentTime > 0", 10s))
      << "the click played nothing";
  const Time64 heard = ExpectShownRecordOf(m_vox);
  // One pixel is 86400 / width seconds.
  EXPECT_NEAR(static_cast<double>(heard),
              static_cast<double>(LocalTimeFromFields(2026, 12, 11, 14, 12, 0)),
              2 * 86400 / width + 5);
}

TEST_F(RoomInBrowserOnTheRealServer, ScreenshotsOnADesktopAndAPhone) {
  const struct {
    int width;
    int height;
    bool mobile;
  } kScreens[] = {{1280, 800, false}, {390, 844, true}};
  for (const auto& screen : kScreens) {
    m_driver->SetViewport(screen.width, screen.height, screen.mobile);
    OpenPage();
    // Row 5 is the second Vox run, whose audio starts at block 25.
    PlayRow(5, kVoxRuns[0].blocks);
    ExpectShownRecordOf(m_vox);
    EXPECT_LE(m_driver->Execute("return document.documentElement.scrollWidth").get<int>(),
              screen.width);
    m_driver->SaveScreenshot(std::filesystem::path(HARKDECK_SCREENSHOT_DIR) /
                             ("room-real-" + std::to_string(screen.width) + "x" +
                              std::to_string(screen.height) + ".png"));
  }
}

// A recording in progress on the day after the others, appended to as the
// recorder would: a block of audio, then its record.
class CGrowingRecording {
 public:
  CGrowingRecording(const std::filesystem::path& folder, Time64 from) : m_from(from) {
    // One second of quiet blocks with their records, so the files exist before the appending
    // starts.
    BuildRecording((folder / WaveFileName(from)).string(), (folder / TimeFileName(from)).string(),
                   Stamps(from, kBlocksPerSecond), {.killed = true, .audio = QuietBlockAudio});
    // Both files are opened to append, so each later block follows the ones built here.
    m_wave.open(folder / WaveFileName(from), std::ios::binary | std::ios::app);
    m_time.open(folder / TimeFileName(from), std::ios::binary | std::ios::app);
    m_blocks = kBlocksPerSecond;
  }

  void Append(int blocks, bool loud) {
    const std::string quiet(kBlockBytes, static_cast<char>(kSilence));
    for (int k = 0; k < blocks; ++k, ++m_blocks) {
      // Each block is flushed, and its audio comes before its record, so a reader never finds a
      // record whose block is not yet on disk.
      m_wave << (loud ? test::LoudBlock() : quiet);
      m_wave.flush();
      unsigned char record[8];
      PutLittleEndian(RecordOf(m_blocks), record);
      m_time.write(reinterpret_cast<const char*>(record), sizeof record);
      m_time.flush();
    }
  }

  // Five blocks share a second: block 27 is recorded at m_from + 5.
  Time64 RecordOf(std::int64_t block) const { return m_from + block / kBlocksPerSecond; }
  std::int64_t Blocks() const { return m_blocks.load(); }

 private:
  Time64 m_from;
  std::ofstream m_wave;
  std::ofstream m_time;
  // Atomic because the live test's recorder thread appends while the test reads Blocks().
  std::atomic<std::int64_t> m_blocks{0};
};

// The day after the other recordings, so it becomes the latest day the page opens on.
const CDateTimeFields kLiveFrom{2026, 12, 12, 10, 0, 0};

class RoomLiveInBrowser : public RoomInBrowserOnTheRealServer {
 protected:
  void SetUp() override {
    RoomInBrowserOnTheRealServer::SetUp();
    // A skip or fatal failure in the base SetUp only leaves that function, so it is checked here
    // before anything grows.
    if (IsSkipped() || HasFatalFailure()) return;
    m_growing.emplace(m_recordings, LocalTimesOf(kLiveFrom).front());
    // With the constructor's second, that makes 30 quiet blocks, 6 s, and no transmission yet.
    m_growing->Append(5 * kBlocksPerSecond, false);
    httplib::Client client(m_origin);
    bool found = false;
    // The server must offer this file as the channel's live recording before a test opens the
    // page; it polls for at most 200 tries 50 ms apart.
    for (int wait = 0; wait < 200 && !found; ++wait) {
      const auto answer = client.Get("/api/live?channel=Harkdeck");
      found =
          answer && answer->status == 200 &&
          json::parse(answer->body)["recording"] == WaveFileName(LocalTimesOf(kLiveFrom).front());
      if (!found) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(found) << "the server never offered the recording in progress";
  }

  int Rows() {
    return m_driver->Execute("return document.querySelectorAll('#transmissions tbody tr').length")
        .get<int>();
  }

  std::optional<CGrowingRecording> m_growing;
};

TEST_F(RoomLiveInBrowser, ANewTransmissionShowsWhileThePageIsOpen) {
  m_driver->Navigate(m_address);
  ASSERT_TRUE(
      m_driver->WaitUntil("return document.getElementById('date').value === '2026-12-12' && "
                          "!document.getElementById('empty').hidden",
                          10s))
      << "the day of the recording in progress is not shown, or shows a transmission";
  // The list is kept, not rebuilt: a row already there stays the same element.
  m_driver->Execute("document.getElementById('transmissions').tBodies[0].dataset.mark = 'kept'");
  m_growing->Append(3 * kBlocksPerSecond, true);
  // After the append there are 45 blocks, so the first loud one is block 30, recorded at 10:00:06.
  const Time64 loudAt = m_growing->RecordOf(m_growing->Blocks() - 3 * kBlocksPerSecond);
  const auto appended = std::chrono::steady_clock::now();
  ASSERT_TRUE(m_driver->WaitUntil(
      "return document.querySelectorAll('#transmissions tbody tr').length === 1", 10s))
      << "the new transmission was not listed";
  std::cout << "listed after "
            << std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - appended)
                   .count()
            << " ms\n";
  EXPECT_EQ(
      m_driver->Execute("return document.querySelector('#transmissions td.start').textContent"),
      FormatDateTime(loudAt));
  // Growing on: the same row's length follows, and a second transmission is added after it.
  m_driver->Execute("document.querySelector('#transmissions tbody tr').dataset.mark = 'first'");
  m_growing->Append(10 * kBlocksPerSecond, false);
  m_growing->Append(2 * kBlocksPerSecond, true);
  ASSERT_TRUE(m_driver->WaitUntil(
      "return document.querySelectorAll('#transmissions tbody tr').length === 2", 10s));
  // The first row is still the element marked before, so the list was updated in place.
  EXPECT_EQ(
      m_driver->Execute("return document.querySelector('#transmissions tbody tr').dataset.mark"),
      "first");
  // The first transmission's 15 loud blocks, plus the hang, can now run their length, since quiet
  // followed them.
  EXPECT_EQ(m_driver->Execute(
                "return document.querySelector('#transmissions tbody tr td.length').textContent"),
            "3.8 s");
}

TEST_F(RoomLiveInBrowser, ListenLiveStaysWithinSecondsOfTheNewestBlock) {
  m_driver->Navigate(m_address);
  ASSERT_TRUE(
      m_driver->WaitUntil("return document.getElementById('date').value === '2026-12-12'", 10s));
  m_driver->Click(m_driver->Find("#live"));
  EXPECT_EQ(
      m_driver->Execute("return document.getElementById('live').getAttribute('aria-pressed')"),
      "true");
  std::atomic<bool> stop{false};
  // The recorder's pace: a block every 0.2 s, loud and quiet by turns.
  std::thread recorder([&] {
    // The deadline moves on by 200 ms each time, so late wake-ups do not pile up into a slower
    // pace.
    auto next = std::chrono::steady_clock::now();
    for (int k = 0; !stop; ++k) {
      // k / 10 % 2 gives 10 loud blocks, then 10 quiet, each 2 s.
      m_growing->Append(1, k / 10 % 2 == 0);
      next += 200ms;
      std::this_thread::sleep_until(next);
    }
  });
  std::vector<double> behind;
  std::int64_t playedBefore = -1;
  bool rising = true;
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(500ms);
    const json seen = m_driver->Execute(
        "const d = document.getElementById('live').dataset;"
        "return [Number(d.heardBlock ?? -1), Number(d.playedBlocks ?? 0),"
        "        document.getElementById('now').textContent]");
    const std::int64_t heard = seen[0].get<std::int64_t>();
    // The newest block's index, since blocks count from 0.
    const std::int64_t onDisk = m_growing->Blocks() - 1;
    // Samples before the page reports a heard block are skipped and not counted.
    if (heard < 0) continue;
    behind.push_back(static_cast<double>(onDisk - heard) / kBlocksPerSecond);
    EXPECT_EQ(seen[2], FormatDateTime(m_growing->RecordOf(heard))) << "block " << heard;
    const std::int64_t played = seen[1].get<std::int64_t>();
    // It checks every fourth sample, about every 2 s, that the played count has risen since the
    // last check.
    if (behind.size() % 4 == 0) {
      rising = rising && played > playedBefore;
      playedBefore = played;
    }
  }
  stop = true;
  recorder.join();
  // About 60 samples fit in 30 s; at least 40 must have heard something.
  ASSERT_GE(behind.size(), 40u) << "nothing was heard live for most of the time";
  EXPECT_TRUE(rising) << "the played blocks stopped rising";
  std::sort(behind.begin(), behind.end());
  std::cout << "live behind the newest block on disk over " << behind.size() << " samples: min "
            << behind.front() << " s, median " << behind[behind.size() / 2] << " s, max "
            << behind.back() << " s\n";
  EXPECT_LE(behind.back(), 4.0);
  // Playing anything else ends it.
  m_driver->Click(m_driver->Find("#transmissions tbody tr .play-item"));
  EXPECT_TRUE(m_driver->WaitUntil(
      "return document.getElementById('live').getAttribute('aria-pressed') === 'false'", 3s));
}

TEST_F(RoomInBrowserOnTheRealServer, ALinkToAMomentOpensPlayingThere) {
  m_driver->Navigate(m_origin + "/?channel=Harkdeck&at=2026-12-11%2014:03:02");
  // 14:03:02 is 10 blocks into the second run, block 35, at 7 s of audio.
  ASSERT_TRUE(test::WaitForPlayPast(*m_driver, (kVoxRuns[0].blocks + 10) * 0.2))
      << "the link did not play; now at " << test::CurrentTime(*m_driver) << " s";
  const Time64 heard = ExpectShownRecordOf(m_vox);
  EXPECT_GE(heard, LocalTimeFromFields(2026, 12, 11, 14, 3, 2));
  // Paused, the address holds the moment shown.
  ASSERT_TRUE(m_driver->WaitUntil(
      "return location.search.includes(arguments[0])", 3s,
      json::array({"?channel=Harkdeck&at=2026-12-11%20" + FormatDateTime(heard).substr(11)})))
      << m_driver->Execute("return location.href");
}

TEST_F(RoomInBrowserOnTheRealServer, ALinkTheBrowserWillNotAutoplayOffersAButton) {
  m_driver.reset();
  // A new profile folder, with the second argument false, so this browser holds back autoplay.
  m_driver = std::make_unique<CWebDriver>(m_folder.Folder() / "profile-no-autoplay", false);
  ASSERT_EQ(m_driver->Failure(), "");
  m_driver->Navigate(m_origin + "/?channel=Harkdeck&at=2026-12-11%2014:03:02");
  ASSERT_TRUE(m_driver->WaitUntil("return !document.getElementById('play-from').hidden", 10s))
      << "no button offered; playing: "
      << m_driver->Execute("return !document.getElementById('audio').paused");
  EXPECT_EQ(m_driver->Execute("return document.getElementById('play-from').textContent"),
            "Play from 14:03:02");
  m_driver->Click(m_driver->Find("#play-from"));
  ASSERT_TRUE(test::WaitForPlayPast(*m_driver, (kVoxRuns[0].blocks + 10) * 0.2));
  // Once clicked and playing, the button hides again.
  EXPECT_EQ(m_driver->Execute("return document.getElementById('play-from').hidden"), true);
}

TEST_F(RoomInBrowserOnTheRealServer, SpeedLinkMarksAndMediaSession) {
  OpenPage();
  m_driver->Click(m_driver->Find(".speed button[data-rate='1.5']"));
  PlayRow(5, kVoxRuns[0].blocks);
  // The rate was chosen before any recording played and must still hold after this row loads.
  EXPECT_EQ(m_driver->Execute("return document.getElementById('audio').playbackRate"), 1.5)
      << "the speed did not last to a new recording";
  const Time64 start = ExpectShownRecordOf(m_vox);
  m_driver->Click(m_driver->Find("#mark-start"));
  // The end is marked at the start's own moment, so the page refuses it and offers no clip.
  m_driver->Click(m_driver->Find("#mark-end"));
  EXPECT_EQ(m_driver->Execute("return document.getElementById('message').textContent"),
            "The end of a stretch must come after its start: play on past it, then mark the end.");
  EXPECT_EQ(m_driver->Execute("return document.getElementById('clip-links').hidden"), true);
  m_driver->Execute("document.getElementById('audio').play()");
  ASSERT_TRUE(test::WaitForPlayPast(*m_driver, test::CurrentTime(*m_driver) + 2.5));
  const Time64 end = ExpectShownRecordOf(m_vox);
  ASSERT_GT(end, start);
  m_driver->Click(m_driver->Find("#mark-end"));
  const auto encoded = [](Time64 t) {
    const std::string text = FormatDateTime(t);
    // "2026-12-11 14:03:02" becomes "2026-12-11%2014:03:02", the form the page writes into links.
    return text.substr(0, 10) + "%20" + text.substr(11);
  };
  const std::string query = "?from=" + encoded(start) + "&to=" + encoded(end);
  EXPECT_EQ(m_driver->Execute("return document.getElementById('clip-wav').getAttribute('href')"),
            "/clip/Harkdeck.wav" + query);
  EXPECT_EQ(m_driver->Execute("return document.getElementById('clip-tim').getAttribute('href')"),
            "/clip/Harkdeck.tim" + query);

  m_driver->Click(m_driver->Find("#copy-link"));
  ASSERT_TRUE(m_driver->WaitUntil("return !document.getElementById('link').hidden", 3s));
  EXPECT_EQ(m_driver->Execute("return document.getElementById('link').value"),
            m_origin + "/?channel=Harkdeck&at=" + encoded(end) + "#date=2026-12-11");

  m_driver->Execute("document.querySelector('.player').scrollIntoView()");
  m_driver->SaveScreenshot(std::filesystem::path(HARKDECK_SCREENSHOT_DIR) /
                           "room-real-marked-1280x800.png");

  const json media = m_driver->Execute(
      "return navigator.mediaSession ? [navigator.mediaSession.metadata?.artist,"
      "  navigator.mediaSession.metadata?.album, navigator.mediaSession.metadata?.title] : null");
  // Only checked where the browser exposes a media session.
  if (!media.is_null()) {
    EXPECT_EQ(media, json::array({"Harkdeck", "Harkdeck", FormatDateTime(end)}));
  }
}

}  // namespace
}  // namespace harkdeck
