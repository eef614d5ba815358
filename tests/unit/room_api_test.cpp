/*
 * Runs the room tool's JSON API on a real httplib server on a loopback port, in the Europe/Berlin
 * zone. The server reads a catalogue built from recordings written into a temporary channel
 * folder. Record writes a recording with BuildRecording; Serve then builds the catalogue, waits
 * until its scan is current, adds the routes and listens on a thread. Tests issue GET requests and
 * compare the parsed JSON. Order matters: recordings written before Serve are in the first scan,
 * while later ones need WaitUntilCurrent before a request sees them.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "files/recording_names.h"
#include "tests/unit/time_zone.h"
#include "tests/unit/tool_fixture.h"
#include "tool/room/api_routes.h"

namespace harkdeck {
namespace {

using CJson = nlohmann::json;

// A stop before the server runs would be lost, and the join would wait for
// ever; a request answered has always seen it run.
void Stop(httplib::Server& server, std::thread& thread) {
  while (!server.is_running()) std::this_thread::yield();
  // Stop is only called once the server is running, so its loop is sure to see it.
  server.stop();
  thread.join();
}

// The routes on a server of their own on the loopback, over a channel folder
// and a cache folder of the test's.
class CRoomApiTest : public ::testing::Test {
 protected:
  // The channel folder exists before any test writes recordings into it.
  CRoomApiTest() : m_zone("Europe/Berlin") { std::filesystem::create_directories(ChannelFolder()); }
  ~CRoomApiTest() override {
    // Only a fixture that called Serve has a thread to stop and join.
    if (m_thread.joinable()) Stop(m_server, m_thread);
  }

  std::string ChannelFolder() const { return folder.Path("Harkdeck"); }
  void Record(const std::string& name, const std::vector<Time64>& stamps,
              const CBuildOptions& options = {}) {
    // The time file sits next to the wave, named by TimeFilePathFor from the bare file name.
    BuildRecording(ChannelFolder() + "/" + name, ChannelFolder() + "/" + TimeFilePathFor(name),
                   stamps, options);
  }
  void Serve() {
    // One channel, labelled "Harkdeck"; the catalogue's cache goes in a separate folder inside the
    // temp folder.
    m_catalogue = std::make_unique<CCatalogue>(CChannels{{"Harkdeck", ChannelFolder()}},
                                               folder.Path("cache"), kDefaultVoxThreshold);
    // The first scan is finished before the server answers, so no request sees a half-built
    // catalogue.
    m_catalogue->WaitUntilCurrent();
    AddApiRoutes(m_server, *m_catalogue);
    // bind_to_any_port picks a free port; a result of 0 or less means binding failed.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(m_port, 0);
    // listen_after_bind blocks, so it runs on the fixture's thread until Stop.
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
  }
  // The answer's status, and its body as JSON.
  std::pair<int, CJson> Get(const std::string& path) {
    httplib::Client client("127.0.0.1", m_port);
    const auto result = client.Get(path);
    EXPECT_TRUE(result) << path;
    if (!result) return {0, {}};
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json") << path;
    // With allow_exceptions false, a body that is not JSON parses to a discarded value instead of
    // throwing, so the status can still be checked.
    return {result->status, CJson::parse(result->body, nullptr, false)};
  }
  CJson Day(const std::string& date) {
    auto [status, json] = Get("/api/day?channel=Harkdeck&date=" + date);
    EXPECT_EQ(status, 200) << json.dump();
    return json;
  }
  static Time64 At(int month, int day, int hour, int minute, int second) {
    // Every test date is in 2026 and is read as a local time in the fixture's zone.
    return LocalTimeFromFields(2026, month, day, hour, minute, second);
  }

  CTempFolder folder;
  CCatalogue& Catalogue() { return *m_catalogue; }

 private:
  CTimeZone m_zone;
  // Members are destroyed in reverse order: the server goes before the catalogue its routes use,
  // and the catalogue before the zone and the folder it scans.
  std::unique_ptr<CCatalogue> m_catalogue;
  httplib::Server m_server;
  std::thread m_thread;
  int m_port = 0;
};

// Three recordings of an evening and a night: the recorder off between the
// first two, the third running across midnight.
class CRoomGapsTest : public CRoomApiTest {
 protected:
  void SetUp() override {
    // Five blocks per second: 5 * 90 covers 18:00:00 to 18:01:29, the second recording covers 30
    // seconds from 19:00, and the third runs 60 seconds from 23:59:30 across midnight, with quiet
    // audio.
    Record("1211180000.wav", Stamps(At(12, 11, 18, 0, 0), 5 * 90));
    Record("1211190000.wav", Stamps(At(12, 11, 19, 0, 0), 5 * 30));
    Record("1211235930.wav", Stamps(At(12, 11, 23, 59, 30), 5 * 60), {.audio = QuietBlockAudio});
    Serve();
  }
};

TEST_F(CRoomGapsTest, ChannelsListTheDaysThatHoldABlockAndTheProgress) {
  const auto [status, json] = Get("/api/channels");
  ASSERT_EQ(status, 200);
  EXPECT_EQ(json["zone"], "Europe/Berlin");
  // Once Serve returns, all three recordings have been found and summarised.
  EXPECT_EQ(json["progress"], (CJson{{"recordings", 3}, {"summarised", 3}}));
  // The recording across midnight makes 2026-12-12 a day with blocks too.
  EXPECT_EQ(json["channels"],
            CJson::parse(R"([{"label":"Harkdeck","days":["2026-12-11","2026-12-12"]}])"));
}

TEST_F(CRoomGapsTest, ADayHoldsOnlyItsRecordedMinutesAndWhatOverlapsIt) {
  const CJson day = Day("2026-12-11");
  EXPECT_EQ(day["start"], "2026-12-11 00:00:00");
  EXPECT_EQ(day["start_time"], At(12, 11, 0, 0, 0));
  EXPECT_EQ(day["end"], "2026-12-12 00:00:00");
  EXPECT_EQ(day["end_time"], At(12, 12, 0, 0, 0));
  // Berlin is at UTC+1 in December.
  EXPECT_EQ(day["utc_offset"], "+01:00");

  // 18:00 and 18:01 (the half minute to 18:01:30), 19:00, and 23:59 quiet.
  const Time64 six = At(12, 11, 18, 0, 0);
  const CJson minutes =
      CJson::parse(R"([{"minute_time":)" + std::to_string(six) + R"(,"recorded":300,"talk":300},
          {"minute_time":)" +
                   std::to_string(six + 60) + R"(,"recorded":150,"talk":150},
          {"minute_time":)" +
                   std::to_string(six + 3600) + R"(,"recorded":150,"talk":150},
          {"minute_time":)" +
                   std::to_string(At(12, 11, 23, 59, 0)) + R"(,"recorded":150,"talk":0}])");
  // recorded counts the blocks in each minute, 300 for a full minute and 150 for half; talk counts
  // the blocks judged to be talk, so the quiet minute has none.
  EXPECT_EQ(day["minutes"], minutes);

  ASSERT_EQ(day["recordings"].size(), 3u);
  // record_bytes is the size of one time record; first and last are the times of the first and
  // last block.
  EXPECT_EQ(day["recordings"][0],
            CJson::parse(R"({"name":"1211180000.wav","wav":"/recordings/Harkdeck/1211180000.wav",
              "tim":"/recordings/Harkdeck/1211180000.tim","record_bytes":8,"blocks":450,
              "first":"2026-12-11 18:00:00","first_time":)" +
                         std::to_string(six) + R"(,
              "last":"2026-12-11 18:01:29","last_time":)" +
                         std::to_string(six + 89) + "}"));
  ASSERT_EQ(day["transmissions"].size(), 2u) << "the quiet recording has none";
  // seconds is the block count divided by five, and first_block counts from the start of its
  // recording.
  EXPECT_EQ(day["transmissions"][1],
            CJson::parse(R"({"recording":"1211190000.wav","start":"2026-12-11 19:00:00",
              "start_time":)" +
                         std::to_string(six + 3600) + R"(,"end":"2026-12-11 19:00:29",
              "end_time":)" +
                         std::to_string(six + 3629) + R"(,"seconds":30.0,"first_block":0,
              "blocks":150})"));

  const CJson next = Day("2026-12-12");
  // Only the quiet recording reaches past midnight, with its last 150 blocks in 00:00.
  ASSERT_EQ(next["recordings"].size(), 1u) << "a recording across midnight is in both days";
  EXPECT_EQ(next["recordings"][0]["name"], "1211235930.wav");
  EXPECT_EQ(next["minutes"],
            CJson::parse(R"([{"minute_time":)" + std::to_string(At(12, 12, 0, 0, 0)) +
                         R"(,"recorded":150,"talk":0}])"));
  // A day with no recording gives empty arrays, not an error.
  const CJson empty = Day("2026-12-13");
  for (const char* list : {"minutes", "recordings", "transmissions"}) {
    EXPECT_EQ(empty[list], CJson::array()) << list;
  }
}

TEST_F(CRoomGapsTest, LocateFindsTheFirstBlockAtOrAfterATime) {
  struct CCase {
    const char* at;
    const char* recording;
    std::int64_t block;
    const char* time;
  };
  for (const CCase& c : {
           // Before any recording, the first block of the first one is found. 18:00:07 is 7
           // seconds at five blocks a second, block 35, and 18:01:29 gives 445, the first block of
           // that second. 18:30 falls in the gap and gives the start of the next recording, and
           // 00:00:10 is 40 seconds into the third, block 200. "%20" encodes the space.
           CCase{"2026-12-01%2000:00:00", "1211180000.wav", 0, "2026-12-11 18:00:00"},
           CCase{"2026-12-11%2018:00:07", "1211180000.wav", 35, "2026-12-11 18:00:07"},
           CCase{"2026-12-11%2018:01:29", "1211180000.wav", 445, "2026-12-11 18:01:29"},
           CCase{"2026-12-11%2018:30:00", "1211190000.wav", 0, "2026-12-11 19:00:00"},
           CCase{"2026-12-12%2000:00:10", "1211235930.wav", 200, "2026-12-12 00:00:10"},
       }) {
    const auto [status, json] = Get(std::string("/api/locate?channel=Harkdeck&at=") + c.at);
    ASSERT_EQ(status, 200) << c.at << json.dump();
    EXPECT_EQ(json["recording"], c.recording) << c.at;
    EXPECT_EQ(json["block"], c.block) << c.at;
    EXPECT_EQ(json["time"], c.time) << c.at;
    EXPECT_EQ(json["record_bytes"], 8);
    EXPECT_EQ(json["tim"], std::string("/recordings/Harkdeck/") + TimeFilePathFor(c.recording));
  }
  // 00:00:30 is past the last block of the last recording, so there is nothing to find.
  EXPECT_EQ(Get("/api/locate?channel=Harkdeck&at=2026-12-12%2000:00:30").first, 404);
}

TEST_F(CRoomGapsTest, BadQueriesAreRefusedWithAReason) {
  struct CCase {
    const char* path;
    int status;
  };
  for (const CCase& c : {
           // 400 for a missing or empty parameter or a malformed date: a day that does not exist,
           // an unpadded month, trailing text, or a date before 1970. 02:30 on 29 March 2026 is
           // also refused, since that local time is skipped when Berlin's clocks go forward. An
           // unknown channel gives 404.
           CCase{"/api/day?date=2026-12-11", 400},
           CCase{"/api/day?channel=&date=2026-12-11", 400},
           CCase{"/api/day?channel=Other&date=2026-12-11", 404},
           CCase{"/api/day?channel=Harkdeck", 400},
           CCase{"/api/day?channel=Harkdeck&date=2026-02-30", 400},
           CCase{"/api/day?channel=Harkdeck&date=2026-2-03", 400},
           CCase{"/api/day?channel=Harkdeck&date=2026-12-11x", 400},
           CCase{"/api/day?channel=Harkdeck&date=1969-12-31", 400},
           CCase{"/api/locate?channel=Harkdeck", 400},
           CCase{"/api/locate?channel=Harkdeck&at=yesterday", 400},
           CCase{"/api/locate?channel=Harkdeck&at=2026-03-29%2002:30:00", 400},
           CCase{"/api/locate?channel=Other&at=2026-12-11%2018:00:00", 404},
       }) {
    const auto [status, json] = Get(c.path);
    EXPECT_EQ(status, c.status) << c.path;
    // Every refusal carries a non-empty error text.
    EXPECT_FALSE(json.value("error", "").empty()) << c.path << ": " << json.dump();
  }
}

TEST_F(CRoomGapsTest, ANewOrGrownRecordingIsFoundOnTheNextScan) {
  // Rewriting 1211190000 with 90 seconds grows it from 150 to 450 blocks, and the new recording on
  // the 12th makes four.
  Record("1211190000.wav", Stamps(At(12, 11, 19, 0, 0), 5 * 90));
  Record("1212080000.wav", Stamps(At(12, 12, 8, 0, 0), 5));
  // WaitUntilCurrent picks up the files changed since the last scan.
  Catalogue().WaitUntilCurrent();
  EXPECT_EQ(Catalogue().RecordingsFound(), 4);
  EXPECT_EQ(Catalogue().RecordingsSummarised(), 4);
  EXPECT_EQ(Day("2026-12-11")["recordings"][1]["blocks"], 450);
  EXPECT_EQ(Day("2026-12-12")["recordings"].size(), 2u);
  // Deleting a wave takes its recording out of the catalogue on the next scan.
  std::filesystem::remove(ChannelFolder() + "/1211180000.wav");
  Catalogue().WaitUntilCurrent();
  EXPECT_EQ(Day("2026-12-11")["recordings"].size(), 2u) << "a deleted recording goes";
}

TEST_F(CRoomGapsTest, LiveGivesTheNewestRecordingsWholeBlocksOnDiskNow) {
  const auto [status, json] = Get("/api/live?channel=Harkdeck");
  ASSERT_EQ(status, 200) << json.dump();
  // The newest recording is the one across midnight, whose last block is at 00:00:29.
  EXPECT_EQ(json, CJson::parse(R"({"recording":"1211235930.wav",
      "wav":"/recordings/Harkdeck/1211235930.wav","tim":"/recordings/Harkdeck/1211235930.tim",
      "record_bytes":8,"blocks":300,"last":"2026-12-12 00:00:29","last_time":)" +
                               std::to_string(At(12, 12, 0, 0, 29)) + "}"));

  // A recording in progress: a block cut short, and two records still to come.
  const std::string name = "1212080000.wav";
  // The options leave files as a recording still being written: 12 whole blocks plus 1000 bytes of
  // audio, but only 10 time records.
  Record(name, Stamps(At(12, 12, 8, 0, 0), 12),
         {.killed = true, .partialBytes = 1000, .missingRecords = 2});
  Catalogue().WaitUntilCurrent();
  struct CCase {
    int recordsAdded;
    int recordSecond;
    int bytesAdded;
    std::int64_t blocks;
    const char* last;
  };
  // Each step appends to the files without a scan: only their sizes on disk count.
  for (const CCase& c :
       {CCase{0, 0, 0, 10, "2026-12-12 08:00:01"}, CCase{1, 2, 0, 11, "2026-12-12 08:00:02"},
        CCase{0, 0, kBlockBytes - 1000, 11, "2026-12-12 08:00:02"},
        CCase{2, 3, 0, 13, "2026-12-12 08:00:03"}, CCase{1, 4, 0, 13, "2026-12-12 08:00:03"},
        CCase{0, 0, kBlockBytes, 14, "2026-12-12 08:00:04"}}) {
    std::ofstream time(ChannelFolder() + "/" + TimeFilePathFor(name),
                       std::ios::binary | std::ios::app);
    for (int r = 0; r < c.recordsAdded; ++r) {
      unsigned char record[8];
      // Each record is an 8-byte little-endian time, appended in binary mode.
      PutLittleEndian(At(12, 12, 8, 0, c.recordSecond), record);
      time.write(reinterpret_cast<const char*>(record), 8);
    }
    time.close();
    // The temporary stream writes its bytes and closes at the end of the statement, before the
    // request.
    std::ofstream(ChannelFolder() + "/" + name, std::ios::binary | std::ios::app)
        << std::string(static_cast<std::size_t>(c.bytesAdded), '\x80');
    const auto [grownStatus, grown] = Get("/api/live?channel=Harkdeck");
    ASSERT_EQ(grownStatus, 200);
    EXPECT_EQ(grown["recording"], name);
    EXPECT_EQ(grown["blocks"], c.blocks) << grown.dump();
    EXPECT_EQ(grown["last"], c.last) << grown.dump();
  }
  // An unknown channel gives 404, and a missing channel parameter gives 400.
  EXPECT_EQ(Get("/api/live?channel=Other").first, 404);
  EXPECT_EQ(Get("/api/live").first, 400);
}

TEST_F(CRoomApiTest, LiveIsNotFoundForAChannelWithNothingRecorded) {
  // Served over an empty channel folder.
  Serve();
  const auto [status, json] = Get("/api/live?channel=Harkdeck");
  EXPECT_EQ(status, 404);
  EXPECT_FALSE(json.value("error", "").empty());
}

TEST_F(CRoomApiTest, ABurstRecordingShowsItsTransmissionsAndTalkPerMinute) {
  // The burst recording spans two local minutes: 60 blocks in the first and 40 in the second, with
  // transmissions as the fixture lists them.
  Record("0703145948.wav", Stamps(kBurstStart, kBurstBlocks), {.audio = BurstAudio});
  Serve();
  const CJson day = Day("2026-07-03");
  // Berlin is at UTC+2 in July.
  EXPECT_EQ(day["utc_offset"], "+02:00");
  ASSERT_EQ(day["minutes"].size(), 2u);
  EXPECT_EQ(day["minutes"][0]["recorded"], 60);
  EXPECT_EQ(day["minutes"][0]["talk"], 29);
  EXPECT_EQ(day["minutes"][1]["recorded"], 40);
  EXPECT_EQ(day["minutes"][1]["talk"], 28);
  ASSERT_EQ(day["transmissions"].size(), kBurstTransmissions.size());
  for (std::size_t i = 0; i < kBurstTransmissions.size(); ++i) {
    EXPECT_EQ(day["transmissions"][i]["first_block"], kBurstTransmissions[i].first);
    EXPECT_EQ(day["transmissions"][i]["blocks"], kBurstTransmissions[i].second);
  }
}

TEST_F(CRoomApiTest, ADayRunsFromLocalMidnightToLocalMidnight) {
  Serve();
  struct CCase {
    const char* date;
    Time64 hours;
    const char* offset;
  };
  // On 29 March the clocks go forward, so that day has 23 hours, and on 25 October they go back,
  // giving 25. utc_offset is the offset at the day's start.
  for (const CCase& c : {CCase{"2026-03-29", 23, "+01:00"}, CCase{"2026-10-25", 25, "+02:00"},
                         CCase{"2026-07-03", 24, "+02:00"}}) {
    const CJson day = Day(c.date);
    EXPECT_EQ(day["end_time"].get<Time64>() - day["start_time"].get<Time64>(), c.hours * 3600)
        << c.date;
    EXPECT_EQ(day["start"], std::string(c.date) + " 00:00:00");
    EXPECT_EQ(day["utc_offset"], c.offset) << c.date;
  }
}

TEST_F(CRoomApiTest, ALabelIsEncodedInThePathsOfItsFiles) {
  // A space and '#' are both reserved in URLs, so this label must be encoded.
  const std::string odd = folder.Path("Air band #2");
  std::filesystem::create_directories(odd);
  BuildRecording(odd + "/1211180000.wav", odd + "/1211180000.tim", Stamps(At(12, 11, 18, 0, 0), 5));
  // A catalogue and server of the test's own, declared in this order so the server is destroyed
  // before the catalogue its routes use.
  CCatalogue catalogue({{"Air band #2", odd}}, folder.Path("cache"), kDefaultVoxThreshold);
  catalogue.WaitUntilCurrent();
  httplib::Server server;
  AddApiRoutes(server, catalogue);
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  httplib::Client client("127.0.0.1", port);
  const auto result = client.Get("/api/day?channel=Air%20band%20%232&date=2026-12-11");
  // Stopped before any assertion, since an early return with the thread still joinable would end
  // the program.
  Stop(server, thread);
  ASSERT_TRUE(result);
  // The label is percent-encoded in the file path: the space as %20 and '#' as %23.
  EXPECT_EQ(CJson::parse(result->body)["recordings"][0]["wav"],
            "/recordings/Air%20band%20%232/1211180000.wav");
}

}  // namespace
}  // namespace harkdeck
