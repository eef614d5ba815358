/*
 * Checks the room page in a real browser against a test server that serves the page's own routes
 * plus JSON made here. SetUp writes one recording from kRuns and lists its transmissions with the
 * tool's own finder, so the routes and the tests share one set of block stamps and transmissions.
 * Only then do the server and browser start. The browser runs in New York time while the routes
 * report Europe/Berlin, so the page must show the recorder's time. Each test opens the page, acts
 * as a listener would (list rows, timeline, typed time, keys), then pauses and checks the time
 * shown against the record of the block heard.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "files/block_level.h"
#include "files/datetime_text.h"
#include "files/recording_names.h"
#include "tests/browser/room_fixture.h"
#include "tests/browser/web_driver.h"
#include "tests/e2e/child_process.h"
#include "tests/unit/room_test_server.h"
#include "tests/unit/temp_folder.h"
#include "tests/unit/time_zone.h"
#include "tests/unit/tool_recording_builder.h"
#include "tool/recording.h"
#include "tool/room/page_routes.h"
#include "tool/transmissions.h"

namespace harkdeck {
namespace {

using namespace std::chrono_literals;
using test::CHeard;
using test::CRun;
using test::CWebDriver;
using test::PauseAndReadHeard;
using json = nlohmann::ordered_json;

// The file route below hard-codes this name in its pattern, so a change here must be made there
// too.
constexpr const char* kChannel = "Harkdeck";

// Four transmissions on 2026-12-11: three short ones close together, and one
// inside ten quiet minutes recorded with the Vox open.
const std::vector<CRun> kRuns = {
    {{2026, 12, 11, 18, 0, 0}, 20, 0, 20},
    {{2026, 12, 11, 18, 5, 30}, 30, 0, 30},
    {{2026, 12, 11, 18, 20, 10}, 60, 0, 15},
    {{2026, 12, 11, 19, 0, 0}, 3000, 1200, 25},
};
// Each start is the run's time plus loudFrom blocks at five blocks a second: the fourth run's loud
// part begins at block 1200, 240 s after 19:00:00, which is 19:04:00.
const char* const kTransmissionStarts[] = {"2026-12-11 18:00:00", "2026-12-11 18:05:30",
                                           "2026-12-11 18:20:10", "2026-12-11 19:04:00"};

// The page against a stand-in of the server: the JSON API answered from one
// recording made here, and the recording's files.
class RoomPageInBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP only leaves SetUp, so nothing after it runs on a machine without the browser
    // pair.
    if (!test::ProgramOnPath("chromium") || !test::ProgramOnPath("chromedriver")) {
      GTEST_SKIP() << "chromium and chromedriver (Debian chromium-driver) are needed";
    }
    // Built before the server starts, because every fixture route reads m_stamps, m_transmissions
    // and m_name.
    BuildKnownRecording();
    m_server = std::make_unique<CRoomTestServer>([this](httplib::Server& server) {
      AddPageRoutes(server);
      AddFixtureRoutes(server);
    });
    // The profile lives in the temporary folder, so each test starts with a fresh browser profile.
    m_driver = std::make_unique<CWebDriver>(m_folder.Folder() / "profile");
    ASSERT_EQ(m_driver->Failure(), "");
    // The browser in another zone than the recorder, so a page that shows the
    // browser's local time instead of the recorder's is caught.
    m_driver->SetTimeZone("America/New_York");
  }

  void BuildKnownRecording() {
    m_stamps = BuildRunsRecording(m_folder.Folder(), kRuns);
    m_name = WaveFileName(m_stamps.front());
    CRecording recording;
    std::string error;
    // The file is opened back the way the tool reads recordings, so the transmissions below come
    // from what was really written.
    ASSERT_TRUE(OpenRecording(m_folder.Path(m_name), "", CByteFile::CMode::kRead,
                              CTimeFileNeed::kRequired, recording, error))
        << error;
    ASSERT_TRUE(ForEachTransmission(
        recording, kDefaultVoxThreshold,
        [&](const CTransmission& t) {
          m_transmissions.push_back(t);
          return true;
        },
        error))
        << error;
  }

  std::string Url(const std::string& name) const {
    // Gives paths such as /recordings/Harkdeck/<name>, the form the file route's pattern answers.
    return std::string("/recordings/") + kChannel + "/" + name;
  }

  json RecordingEntry() const {
    // Each time is sent twice, as text and as a Time64. record_bytes is the size of one time
    // record, the same 8 bytes the recordings here are built with.
    return {{"name", m_name},
            {"wav", Url(m_name)},
            {"tim", Url(TimeFileName(m_stamps.front()))},
            {"record_bytes", 8},
            {"blocks", m_stamps.size()},
            {"first", FormatDateTime(m_stamps.front())},
            {"first_time", m_stamps.front()},
            {"last", FormatDateTime(m_stamps.back())},
            {"last_time", m_stamps.back()}};
  }

  // Answers /api/day for 2026-12-11 by counting each block into its minute, and counting it again
  // as talk when it lies inside a transmission.
  json Day() const {
    const Time64 start = LocalTimeFromFields(2026, 12, 11, 0, 0, 0);
    const Time64 end = LocalTimeFromFields(2026, 12, 12, 0, 0, 0);
    json minutes = json::array();
    for (std::size_t k = 0; k < m_stamps.size(); ++k) {
      // Flooring the epoch seconds gives the local minute, because Berlin's offset is a whole
      // hour. The first run's 20 blocks, 18:00:00 to 18:00:03, all fall in one 18:00 bucket with
      // recorded 20.
      const Time64 minute = m_stamps[k] - m_stamps[k] % 60;
      // A new bucket opens only when the minute changes from the last one, which relies on the
      // stamps rising.
      if (minutes.empty() || minutes.back()["minute_time"] != minute) {
        minutes.push_back({{"minute_time", minute}, {"recorded", 0}, {"talk", 0}});
      }
      minutes.back()["recorded"] = minutes.back()["recorded"].get<int>() + 1;
      const bool talk = std::any_of(m_transmissions.begin(), m_transmissions.end(), [&](auto& t) {
        // A transmission covers blocks firstBlock up to but not including firstBlock + blocks.
        return static_cast<std::int64_t>(k) >= t.firstBlock &&
               static_cast<std::int64_t>(k) < t.firstBlock + t.blocks;
      });
      if (talk) minutes.back()["talk"] = minutes.back()["talk"].get<int>() + 1;
    }
    json transmissions = json::array();
    for (const CTransmission& t : m_transmissions) {
      transmissions.push_back({{"recording", m_name},
                               {"start", FormatDateTime(t.start)},
                               {"start_time", t.start},
                               {"end", FormatDateTime(t.end)},
                               {"end_time", t.end},
                               {"seconds", static_cast<double>(t.blocks) / kBlocksPerSecond},
                               {"first_block", t.firstBlock},
                               {"blocks", t.blocks}});
    }
    // The day runs from local midnight to local midnight; +01:00 is Berlin's offset in December.
    return {{"channel", kChannel},
            {"date", "2026-12-11"},
            {"start", FormatDateTime(start)},
            {"start_time", start},
            {"end", FormatDateTime(end)},
            {"end_time", end},
            {"utc_offset", "+01:00"},
            {"minutes", minutes},
            {"recordings", json::array({RecordingEntry()})},
            {"transmissions", transmissions}};
  }

  void AddFixtureRoutes(httplib::Server& server) {
    // The summarised count is read on each request, so a test can change m_summarised while the
    // page keeps asking.
    server.Get("/api/channels", [this](const httplib::Request&, httplib::Response& response) {
      const json channels = {
          {"zone", "Europe/Berlin"},
          {"progress", {{"recordings", 1}, {"summarised", m_summarised.load()}}},
          {"channels", {{{"label", kChannel}, {"days", {"2026-12-10", "2026-12-11"}}}}}};
      response.set_content(channels.dump(), "application/json");
    });
    server.Get("/api/day", [this](const httplib::Request& request, httplib::Response& response) {
      json day = Day();
      // Any other day, such as 2026-12-10, keeps its shape but lists nothing.
      if (request.get_param_value("date") != "2026-12-11") {
        day["date"] = request.get_param_value("date");
        day["minutes"] = day["recordings"] = day["transmissions"] = json::array();
      }
      response.set_content(day.dump(), "application/json");
    });
    server.Get("/api/locate", [this](const httplib::Request& request, httplib::Response& response) {
      const std::string at = request.get_param_value("at");
      {
        // The handler fills m_located while the test reads it, so both sides take the mutex.
        std::lock_guard lock(m_mutex);
        m_located.push_back(at);
      }
      const auto fields = ParseDateTimeText(at.c_str());
      const Time64 wanted = fields ? LocalTimesOf(*fields).front() : 0;
      // Finds the first block at or after the time asked for: "2026-12-11 18:05:32" lands 2 s into
      // the second run, block 20 + 10 = 30.
      const auto found = std::lower_bound(m_stamps.begin(), m_stamps.end(), wanted);
      // An unreadable time, or one past the last record (19:09:59), gives 404, which the page
      // reports as nothing recorded.
      if (!fields || found == m_stamps.end()) {
        response.status = 404;
        return;
      }
      json located = RecordingEntry();
      const json entry = {{"recording", m_name},
                          {"wav", located["wav"]},
                          {"tim", located["tim"]},
                          {"record_bytes", 8},
                          {"block", found - m_stamps.begin()},
                          {"time", FormatDateTime(*found)},
                          {"time_time", *found}};
      response.set_content(entry.dump(), "application/json");
    });
    server.Get(R"(/recordings/Harkdeck/(\d{10}\.(wav|tim)))",
               [this](const httplib::Request& request, httplib::Response& response) {
                 // This tells the browser it may ask for byte ranges, which the audio element uses
                 // to seek.
                 response.set_header("Accept-Ranges", "bytes");
                 response.set_content(
                     ReadWholeFile(m_folder.Path(request.matches[1])),
                     request.matches[2] == "wav" ? "audio/wav" : "application/octet-stream");
               });
  }

  void OpenPage() {
    // It waits for at least one row, so no test acts before the day's data has been drawn.
    m_driver->Navigate(m_server->Origin() + "/");
    ASSERT_TRUE(m_driver->WaitUntil(
        "return document.querySelectorAll('#transmissions tbody tr').length > 0", 10s))
        << "no transmissions listed";
  }

  double CurrentTime() { return test::CurrentTime(*m_driver); }

  // Pauses, then checks that the date-time shown is the record of the block
  // being heard; gives that block.
  std::int64_t ExpectShownTimeIsPlayingBlocksRecord() {
    const CHeard heard = PauseAndReadHeard(*m_driver);
    // The small epsilon keeps a time just under a block boundary, such as 5.9999999 s, in block 30
    // rather than 29.
    const std::int64_t block = heard.Block();
    EXPECT_LT(block, static_cast<std::int64_t>(m_stamps.size()));
    // at() checks the index, so a block past the end fails the test instead of reading beyond the
    // stamps.
    EXPECT_EQ(heard.shown, FormatDateTime(m_stamps.at(block))) << "block " << block;
    return block;
  }

  // It is declared first, so it is built before the other members. It names the zone the channels
  // route reports.
  CTimeZone m_zone{"Europe/Berlin"};
  CTempFolder m_folder;
  std::vector<Time64> m_stamps;
  std::vector<CTransmission> m_transmissions;
  std::string m_name;
  // The server's handler reads this while a test sets it, hence atomic; it starts at 1 of 1 so the
  // progress line is normally hidden.
  std::atomic<int> m_summarised{1};
  std::mutex m_mutex;
  std::vector<std::string> m_located;
  std::unique_ptr<CRoomTestServer> m_server;
  std::unique_ptr<CWebDriver> m_driver;
};

TEST_F(RoomPageInBrowser, OpensOnTheLatestDayAndListsItsTransmissions) {
  OpenPage();
  // The channels route lists 2026-12-10 and 2026-12-11, so the page must pick the later one.
  EXPECT_EQ(m_driver->Execute("return document.getElementById('date').value"), "2026-12-11");
  const json starts = m_driver->Execute(
      "return [...document.querySelectorAll('#transmissions tbody td.start')]"
      ".map((td) => td.textContent)");
  EXPECT_EQ(starts, json(kTransmissionStarts));
  EXPECT_EQ(m_driver->Execute("return document.getElementById('zone').textContent"),
            "Times are the recorder's local time: Europe/Berlin, UTC+01:00.");
  const json download =
      m_driver->Execute("return document.querySelector('#transmissions a.download').href");
  EXPECT_EQ(download, m_server->Origin() + Url(m_name));
}

TEST_F(RoomPageInBrowser, PlayShowsTheRecordedTimeOfTheBlockHeard) {
  OpenPage();
  m_driver->Click(m_driver->Find("#transmissions tbody tr:nth-child(2) .play-item"));
  // Five blocks a second, so block k starts at k * 0.2 s of the audio.
  const double from = m_transmissions[1].firstBlock * 0.2;
  ASSERT_TRUE(
      m_driver->WaitUntil("return document.getElementById('audio').currentTime > arguments[0]", 10s,
                          json::array({from + 1.0})))
      << "playing did not advance from " << from << " s; now at " << CurrentTime();
  const std::int64_t block = ExpectShownTimeIsPlayingBlocksRecord();
  EXPECT_GE(block, m_transmissions[1].firstBlock);
  // The button's label reads Play again once playback is paused.
  EXPECT_EQ(m_driver->Execute("return document.getElementById('play').ariaLabel"), "Play");
}

TEST_F(RoomPageInBrowser, PlayingFromTheListGoesOnToTheNextTransmission) {
  OpenPage();
  // The third is followed by nearly four minutes of quiet recording before the fourth.
  m_driver->Click(m_driver->Find("#transmissions tbody tr:nth-child(3) .play-item"));
  // The fourth transmission starts at block 20 + 30 + 60 + 1200 = 1310, at 262 s, about 252 s
  // after the third. Reaching it within 15 s shows the page skipped the quiet instead of playing
  // through it.
  const double next = m_transmissions[3].firstBlock * 0.2;
  ASSERT_TRUE(
      m_driver->WaitUntil("return document.getElementById('audio').currentTime >= arguments[0]",
                          15s, json::array({next})))
      << "still at " << CurrentTime() << " s, the next transmission starts at " << next;
  EXPECT_GE(ExpectShownTimeIsPlayingBlocksRecord(), m_transmissions[3].firstBlock);
  EXPECT_EQ(m_driver->Execute("return document.querySelector('tr.current td.start').textContent"),
            kTransmissionStarts[3]);
}

TEST_F(RoomPageInBrowser, TimelineClickPlaysThatMoment) {
  OpenPage();
  const json canvas = m_driver->Find("#timeline");
  const double width =
      m_driver->Execute("return document.getElementById('timeline').clientWidth").get<double>();
  // 19:05 of a 24-hour day, in the first channel's bar below the hour labels.
  const int x = static_cast<int>(std::lround(width * (19 * 60 + 5) / (24 * 60)));
  m_driver->ClickAt(canvas, x, 20 + 16 + 10);
  ASSERT_TRUE(m_driver->WaitUntil(
      "const a = document.getElementById('audio'); return !a.paused && a.currentTime > 0", 10s))
      << "the click played nothing";
  {
    std::lock_guard lock(m_mutex);
    // Exactly one locate request shows the click went through /api/locate and nowhere else.
    ASSERT_EQ(m_located.size(), 1u);
    const auto fields = ParseDateTimeText(m_located[0].c_str());
    ASSERT_TRUE(fields) << m_located[0];
    // One pixel is 86400 / width seconds.
    EXPECT_NEAR(static_cast<double>(LocalTimesOf(*fields).front()),
                static_cast<double>(LocalTimeFromFields(2026, 12, 11, 19, 5, 0)), 2 * 86400 / width)
        << m_located[0];
  }
  const std::int64_t block = ExpectShownTimeIsPlayingBlocksRecord();
  // The bounds allow for the pixel rounding and the seconds played before the pause.
  EXPECT_GE(m_stamps[block], LocalTimeFromFields(2026, 12, 11, 19, 3, 0));
  EXPECT_LT(m_stamps[block], LocalTimeFromFields(2026, 12, 11, 19, 8, 0));
}

TEST_F(RoomPageInBrowser, TypedDateTimeGoesStraightThere) {
  OpenPage();
  m_driver->Execute(
      "document.getElementById('at').value = '2026-12-11 18:05:32';"
      "document.getElementById('go-to').requestSubmit()");
  ASSERT_TRUE(m_driver->WaitUntil(
      "const a = document.getElementById('audio'); return !a.paused && a.currentTime > 0", 10s));
  // Locate puts playback at block 30, 18:05:32, so any block heard after that must carry a record
  // no earlier.
  EXPECT_GE(m_stamps[ExpectShownTimeIsPlayingBlocksRecord()],
            LocalTimeFromFields(2026, 12, 11, 18, 5, 32));
  m_driver->Execute(
      "document.getElementById('at').value = '2026-12-12 00:00:00';"
      "document.getElementById('go-to').requestSubmit()");
  // That date is past the last record, so the locate route answers 404.
  EXPECT_TRUE(m_driver->WaitUntil(
      "return document.getElementById('message').textContent === arguments[0]", 5s,
      json::array({"Nothing was recorded on Harkdeck at or after 2026-12-12 00:00:00."})));
}

TEST_F(RoomPageInBrowser, ShowsProgressOnlyWhileRecordingsAreRead) {
  // Set before the page opens, so its first request reports 0 of 1.
  m_summarised = 0;
  OpenPage();
  const char* const kShown =
      "const p = document.getElementById('progress');"
      "return getComputedStyle(p).display !== 'none' && p.textContent.trim()";
  EXPECT_EQ(m_driver->Execute(kShown), "Reading recordings: 0 of 1");
  // The page must ask again by itself to see 1 of 1 and hide the line within 5 s.
  m_summarised = 1;
  EXPECT_TRUE(m_driver->WaitUntil(
      "return getComputedStyle(document.getElementById('progress')).display === 'none'", 5s))
      << "still shown: " << m_driver->Execute(kShown);
}

TEST_F(RoomPageInBrowser, KeysPlayPauseAndSkip) {
  OpenPage();
  m_driver->Click(m_driver->Find("#transmissions tbody tr:nth-child(4) .play-item"));
  const double from = m_transmissions[3].firstBlock * 0.2;
  ASSERT_TRUE(
      m_driver->WaitUntil("return document.getElementById('audio').currentTime > arguments[0]", 10s,
                          json::array({from + 0.5})));
  // Away from the list's button, which space would press.
  m_driver->Execute("document.activeElement.blur()");
  m_driver->PressKey(" ");
  ASSERT_TRUE(m_driver->WaitUntil("return document.getElementById('audio').paused", 2s));
  const double paused = CurrentTime();
  m_driver->PressKey("\uE014");
  EXPECT_NEAR(CurrentTime(), paused + 5, 0.01);
  m_driver->PressKey("\uE012");
  m_driver->PressKey("\uE012");
  EXPECT_NEAR(CurrentTime(), paused - 5, 0.01);
  m_driver->PressKey(" ");
  EXPECT_TRUE(m_driver->WaitUntil("return !document.getElementById('audio').paused", 2s));
}

TEST_F(RoomPageInBrowser, ScreenshotsOnADesktopAndAPhone) {
  const struct {
    int width;
    int height;
    bool mobile;
  } kScreens[] = {{1280, 800, false}, {390, 844, true}};
  for (const auto& screen : kScreens) {
    // Each screen size opens the page afresh, so the layout is built for that viewport.
    m_driver->SetViewport(screen.width, screen.height, screen.mobile);
    OpenPage();
    m_driver->Click(m_driver->Find("#transmissions tbody tr:nth-child(2) .play-item"));
    ASSERT_TRUE(
        m_driver->WaitUntil("return document.getElementById('audio').currentTime > arguments[0]",
                            10s, json::array({m_transmissions[1].firstBlock * 0.2 + 1.0})));
    ExpectShownTimeIsPlayingBlocksRecord();
    // Nothing wider than the screen: no sideways scrolling on a phone.
    EXPECT_LE(m_driver->Execute("return document.documentElement.scrollWidth").get<int>(),
              screen.width);
    m_driver->SaveScreenshot(
        std::filesystem::path(HARKDECK_SCREENSHOT_DIR) /
        ("room-" + std::to_string(screen.width) + "x" + std::to_string(screen.height) + ".png"));
  }
}

}  // namespace
}  // namespace harkdeck
