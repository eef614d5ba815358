#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "files/byte_file.h"
#include "files/datetime_text.h"
#include "files/wave_header.h"
#include "tests/support/pcm_wave.h"
#include "tests/support/program_run.h"
#include "tests/support/raw_http.h"
#include "tests/unit/temp_folder.h"
#include "tests/unit/tool_recording_builder.h"

namespace harkdeck {
namespace {

namespace fs = std::filesystem;
using test::CHttpAnswer;
using test::CProgramRun;
using test::RawHttp;

constexpr char kSecret[] = "outside the recordings folder";

// The real harkdeck-tool serve over a home whose recordings folder holds one
// recording of 20 blocks, run as a user starts it.
class CRoomServerTest : public ::testing::Test {
 protected:
  CRoomServerTest() {
    fs::create_directories(recordings);
    const Time64 start = LocalTimeFromFields(2026, 7, 3, 14, 5, 9);
    BuildRecording(Recording("0703140509.wav"), Recording("0703140509.tim"), Stamps(start, 20));
    std::ofstream(home.Path("secret.wav")) << kSecret;
  }

  std::string Recording(const std::string& name) const { return (recordings / name).string(); }

  // Starts the server; its port, or 0 when it printed no address.
  int Start(const std::vector<std::string>& options) {
    std::vector<std::string> arguments{"serve"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    // An earlier run's address must not be read as this one's.
    fs::remove(home.Folder() / "stdout.log");
    run = std::make_unique<CProgramRun>(home.Folder(), arguments,
                                        std::map<std::string, std::string>{{"TZ", "UTC"}},
                                        CProgramRun::CTerminal::kNone, HARKDECK_TOOL_BINARY);
    const std::regex first(
        R"(Listening room: http://127\.0\.0\.1:([0-9]+)/(\?token=([0-9a-f]+))?\n)");
    for (int wait = 0; wait < 200; ++wait) {
      std::smatch found;
      const std::string said = run->Output();
      if (std::regex_search(said, found, first)) {
        token = found[3].str();
        return std::stoi(found[1].str());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return 0;
  }

  CTempFolder home;
  fs::path recordings = home.Folder() / "Documents" / "Harkdeck";
  std::unique_ptr<CProgramRun> run;
  std::string token;
};

using RoomServerTest = CRoomServerTest;

TEST_F(RoomServerTest, ByteRangesAreAnsweredExactlyAndSignalsEndTheServer) {
  const int port = Start({"--listen", "127.0.0.1:0"});
  ASSERT_NE(port, 0) << run->Errors();
  const std::string wave = ReadWholeFile(Recording("0703140509.wav"));
  const std::string size = std::to_string(wave.size());
  struct CCase {
    std::string range;
    int status;
    std::size_t first;
    std::size_t length;
    std::string contentRange;
  };
  const CCase cases[] = {
      {"", 200, 0, wave.size(), ""},
      {"bytes=0-1", 206, 0, 2, "bytes 0-1/" + size},
      {"bytes=44-2248", 206, 44, 2205, "bytes 44-2248/" + size},
      {"bytes=40000-", 206, 40000, wave.size() - 40000,
       "bytes 40000-" + std::to_string(wave.size() - 1) + "/" + size},
      {"bytes=-10", 206, wave.size() - 10, 10,
       "bytes " + std::to_string(wave.size() - 10) + "-" + std::to_string(wave.size() - 1) + "/" +
           size},
      {"bytes=2-99999999999", 206, 2, wave.size() - 2,
       "bytes 2-" + std::to_string(wave.size() - 1) + "/" + size},
      // More than one range: the whole file.
      {"bytes=0-1, 4-5", 200, 0, wave.size(), ""},
      {"bytes=" + size + "-", 416, 0, 0, "bytes */" + size},
  };
  for (const CCase& c : cases) {
    const std::string header = c.range.empty() ? "" : "Range: " + c.range + "\r\n";
    for (const char* method : {"GET", "HEAD"}) {
      const CHttpAnswer answer =
          RawHttp(port, method, "/recordings/Harkdeck/0703140509.wav", header);
      SCOPED_TRACE(std::string(method) + " " + c.range);
      EXPECT_EQ(answer.status, c.status);
      EXPECT_EQ(answer.Header("content-range"), c.contentRange);
      EXPECT_EQ(answer.Header("accept-ranges"), "bytes");
      if (c.status == 416) continue;
      EXPECT_EQ(answer.Header("content-type"), "audio/wav");
      EXPECT_EQ(answer.Header("content-length"), std::to_string(c.length));
      EXPECT_EQ(answer.body, std::string(method) == "GET" ? wave.substr(c.first, c.length) : "");
    }
  }
  const CHttpAnswer record =
      RawHttp(port, "GET", "/recordings/Harkdeck/0703140509.tim", "Range: bytes=8-15\r\n");
  EXPECT_EQ(record.status, 206);
  EXPECT_EQ(record.Header("content-type"), "application/octet-stream");
  EXPECT_EQ(record.body, ReadWholeFile(Recording("0703140509.tim")).substr(8, 8));

  run->Signal(SIGTERM);
  EXPECT_EQ(run->WaitForExit(15), 0) << run->Errors();
  ASSERT_NE(Start({"--listen", "127.0.0.1:0", recordings.string()}), 0) << run->Errors();
  run->Signal(SIGINT);
  EXPECT_EQ(run->WaitForExit(15), 0) << run->Errors();
}

// Brotli at the library's setting took half a second over a day's list.
TEST_F(RoomServerTest, AnswersAreCompressedWithGzipOnly) {
  const int port = Start({"--listen", "127.0.0.1:0"});
  ASSERT_NE(port, 0) << run->Errors();
  const std::pair<const char*, const char*> cases[] = {
      {"gzip, deflate, br", "gzip"}, {"br", ""}, {"br;q=1.0, gzip;q=0.5", "gzip"}, {"", ""}};
  for (const auto& [accepted, encoding] : cases) {
    SCOPED_TRACE(accepted);
    const std::string header =
        *accepted ? std::string("Accept-Encoding: ") + accepted + "\r\n" : "";
    const CHttpAnswer answer = RawHttp(port, "GET", "/api/channels", header);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.Header("content-encoding"), encoding);
  }
}

// Without a folder given, each profile's folder is a channel of its name;
// a folder that cannot be a profile's is none.
TEST_F(RoomServerTest, EveryProfileIsAChannel) {
  fs::create_directories(recordings / "north");
  fs::create_directories(recordings / "-x");
  fs::create_directory_symlink(home.Folder(), recordings / "away");
  BuildRecording(Recording("north/0703150000.wav"), Recording("north/0703150000.tim"),
                 Stamps(LocalTimeFromFields(2026, 7, 3, 15, 0, 0), 5));
  const int port = Start({"--listen", "127.0.0.1:0"});
  ASSERT_NE(port, 0) << run->Errors();
  const CHttpAnswer answer = RawHttp(port, "GET", "/api/channels");
  ASSERT_EQ(answer.status, 200);
  const std::regex labels(R"re("label":"([^"]+)")re");
  std::vector<std::string> found;
  for (auto at = std::sregex_iterator(answer.body.begin(), answer.body.end(), labels);
       at != std::sregex_iterator(); ++at) {
    found.push_back((*at)[1].str());
  }
  EXPECT_EQ(found, (std::vector<std::string>{"Harkdeck", "north"})) << answer.body;
  EXPECT_EQ(RawHttp(port, "GET", "/recordings/north/0703150000.wav").status, 200);
}

TEST_F(RoomServerTest, NoRequestReadsOutsideTheRecordings) {
  fs::create_symlink(home.Path("secret.wav"), Recording("0703140510.wav"));
  fs::create_symlink(home.Folder(), recordings / "0703140511.wav");
  ASSERT_EQ(mkfifo(Recording("0703140512.wav").c_str(), 0600), 0);
  std::ofstream(Recording("notes.wav")) << kSecret;
  const int port = Start({"--listen", "127.0.0.1:0"});
  ASSERT_NE(port, 0) << run->Errors();
  ASSERT_EQ(RawHttp(port, "GET", "/recordings/Harkdeck/0703140509.wav").status, 200);
  for (const char* target : {
           "/recordings/Harkdeck/../secret.wav",
           "/recordings/Harkdeck/../../secret.wav",
           "/recordings/Harkdeck/%2e%2e/secret.wav",
           "/recordings/Harkdeck/%2E%2E%2Fsecret.wav",
           "/recordings/Harkdeck/..%2fsecret.wav",
           "/recordings/Harkdeck/..%5csecret.wav",
           "/recordings/Harkdeck/..\\secret.wav",
           "/recordings/%2e%2e/secret.wav",
           "/recordings/../secret.wav",
           "/recordings/Harkdeck/%2f"
           "etc%2fpasswd",
           "/recordings/Harkdeck//etc/passwd",
           "/recordings/Harkdeck/0703140509.wav%00.txt",
           "/recordings/Harkdeck/0703140509.wav/..",
           "/recordings/Harkdeck/0703140510.wav",
           "/recordings/Harkdeck/0703140511.wav",
           "/recordings/Harkdeck/0703140512.wav",
           "/recordings/Harkdeck/notes.wav",
           "/recordings/Documents/0703140509.wav",
           "/recordings//0703140509.wav",
           "/recordings/Harkdeck/",
       }) {
    const CHttpAnswer answer = RawHttp(port, "GET", target);
    EXPECT_GE(answer.status, 400) << target;
    EXPECT_LT(answer.status, 500) << target;
    EXPECT_EQ(answer.body.find(kSecret), std::string::npos) << target;
  }
  // The FIFO held no thread: the server still answers.
  EXPECT_EQ(RawHttp(port, "GET", "/recordings/Harkdeck/0703140509.tim").status, 200);
}

TEST_F(RoomServerTest, OtherMachinesNeedTheToken) {
  std::ofstream(home.Path("token")) << "s3cret-token\n";
  {
    CProgramRun refused(home.Folder(), {"serve", "--listen", "0.0.0.0:0"}, {},
                        CProgramRun::CTerminal::kNone, HARKDECK_TOOL_BINARY);
    EXPECT_EQ(refused.WaitForExit(10), 2);
    EXPECT_NE(refused.Errors().find("Listening on 0.0.0.0 lets other machines in, so it needs a "
                                    "token: add --token auto or --token-file FILE."),
              std::string::npos)
        << refused.Errors();
  }
  run = std::make_unique<CProgramRun>(home.Folder(),
                                      std::vector<std::string>{"serve", "--listen", "0.0.0.0:0",
                                                               "--token-file", home.Path("token")},
                                      std::map<std::string, std::string>{},
                                      CProgramRun::CTerminal::kNone, HARKDECK_TOOL_BINARY);
  int port = 0;
  const std::regex first(R"(Listening room: http://0\.0\.0\.0:([0-9]+)/\n)");
  for (int wait = 0; wait < 200 && port == 0; ++wait) {
    std::smatch found;
    const std::string said = run->Output();
    if (std::regex_search(said, found, first)) port = std::stoi(found[1].str());
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_NE(port, 0) << run->Errors();
  const std::string wave = "/recordings/Harkdeck/0703140509.wav";
  struct CCase {
    std::string target;
    std::string headers;
    int status;
  };
  const CCase cases[] = {
      {wave, "", 401},
      {"/", "", 401},
      {wave, "Authorization: Bearer s3cret-token\r\n", 200},
      {wave, "Authorization: Bearer s3cret-tokeN\r\n", 401},
      {wave, "Authorization: Bearer s3cret-token-and-more\r\n", 401},
      {wave, "Authorization: Basic czNjcmV0LXRva2Vu\r\n", 401},
      {wave + "?token=s3cret-token", "", 200},
      {wave + "?token=wrong", "", 401},
      {wave, "Cookie: theme=dark; harkdeck_token=s3cret-token\r\n", 200},
      {wave, "Cookie: harkdeck_token=s3cret\r\n", 401},
      {"/recordings/Harkdeck/..%2f..%2fsecret.wav", "Authorization: Bearer s3cret-token\r\n", 404},
      {"/clip/Harkdeck.wav?from=2026-07-03%2014:05:09&to=2026-07-03%2014:05:10", "", 401},
      {"/clip/Harkdeck.wav?from=2026-07-03%2014:05:09&to=2026-07-03%2014:05:10",
       "Authorization: Bearer s3cret-token\r\n", 200},
  };
  for (const CCase& c : cases) {
    const CHttpAnswer answer = RawHttp(port, "GET", c.target, c.headers);
    EXPECT_EQ(answer.status, c.status) << c.target << " " << c.headers;
    EXPECT_EQ(answer.body.find("RIFF"), c.status == 200 ? 0 : std::string::npos);
  }
  EXPECT_EQ(RawHttp(port, "GET", wave + "?token=s3cret-token").Header("set-cookie"),
            "harkdeck_token=s3cret-token; HttpOnly; SameSite=Strict; Path=/");
  EXPECT_EQ(
      RawHttp(port, "GET", wave, "Authorization: Bearer s3cret-token\r\n").Header("set-cookie"),
      "");
  run->Signal(SIGTERM);
  EXPECT_EQ(run->WaitForExit(15), 0) << run->Errors();
}

TEST_F(RoomServerTest, AnAutomaticTokenIsInThePrintedAddress) {
  const int port = Start({"--listen", "127.0.0.1:0", "--token", "auto"});
  ASSERT_NE(port, 0) << run->Errors();
  ASSERT_EQ(token.size(), 64u);
  EXPECT_EQ(RawHttp(port, "GET", "/recordings/Harkdeck/0703140509.tim").status, 401);
  EXPECT_EQ(RawHttp(port, "GET", "/recordings/Harkdeck/0703140509.tim?token=" + token).status, 200);
}

TEST_F(RoomServerTest, AFolderThatIsMissingOrAFileIsRefused) {
  for (const std::string& folder : {home.Path("nowhere"), home.Path("secret.wav")}) {
    CProgramRun refused(home.Folder(), {"serve", "--listen", "127.0.0.1:0", folder}, {},
                        CProgramRun::CTerminal::kNone, HARKDECK_TOOL_BINARY);
    EXPECT_EQ(refused.WaitForExit(10), 1) << folder;
    EXPECT_NE(refused.Errors().find(folder), std::string::npos) << refused.Errors();
    EXPECT_EQ(refused.Output(), "");
  }
}

// The header's two sizes as served, read from its bytes.
std::pair<std::uint32_t, std::uint32_t> SizesIn(const std::string& wave) {
  EXPECT_GE(wave.size(), 46u);
  if (wave.size() < 46) return {0, 0};
  const auto* bytes = reinterpret_cast<const unsigned char*>(wave.data());
  return {GetLittleEndian<std::uint32_t>(bytes + 4), GetLittleEndian<std::uint32_t>(bytes + 42)};
}

// The real recorder writing into the served folder, from a tone on the
// simulated card: each answer while it grows is its whole blocks so far,
// with a header that says so, and its whole time records.
TEST_F(RoomServerTest, ARecordingInProgressIsServedAsItsWholeBlocks) {
  fs::create_directories(home.Folder() / ".config/Ollirum/Harkdeck");
  std::ofstream(home.Folder() / ".config/Ollirum/Harkdeck/1.5.conf")
      << "[HKEY_CURRENT_USER\\SOFTWARE\\Ollirum\\Harkdeck\\1.5]\nsoundcard=-1\n";
  std::vector<std::uint8_t> tone(20 * kBytesPerSecond);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::uint8_t>(128 + i % 40);
  test::WritePcmWave(home.Path("tone.wav"), tone, kBytesPerSecond, 8);
  const std::time_t now = std::time(nullptr);
  std::ofstream(home.Path("record.txt")) << "begin: " << test::UtcScriptTime(now + 1) << "\n"
                                         << "end: " << test::UtcScriptTime(now + 12) << "\n"
                                         << "voxoff:\narm:\n";
  CProgramRun recorder(
      home.Folder(),
      {"--console", "--input-wav", home.Path("tone.wav"), "/script", home.Path("record.txt")},
      {{"TZ", "UTC"}});
  const int port = Start({"--listen", "127.0.0.1:0"});
  ASSERT_NE(port, 0) << run->Errors();

  fs::path growing;
  int inProgress = 0;
  std::uint32_t lastServed = 0;
  for (int ask = 0; ask < 60 && inProgress < 5; ++ask) {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    for (const auto& file : fs::directory_iterator(recordings)) {
      if (file.path().extension() == ".wav" && file.path().filename() != "0703140509.wav")
        growing = file.path();
    }
    if (growing.empty()) continue;
    const std::string name = growing.filename().string();
    const std::uint64_t before = fs::file_size(growing);
    if (before < kWaveHeaderBytes) continue;
    const CHttpAnswer wave = RawHttp(port, "GET", "/recordings/Harkdeck/" + name);
    const CHttpAnswer time =
        RawHttp(port, "GET", "/recordings/Harkdeck/" + growing.stem().string() + ".tim");
    const std::string onDisk = ReadWholeFile(growing);
    const std::string timesOnDisk =
        ReadWholeFile(growing.parent_path() / (growing.stem().string() + ".tim"));
    ASSERT_EQ(wave.status, 200);
    ASSERT_EQ(time.status, 200);
    const auto [riffSize, audioBytes] = SizesIn(wave.body);
    SCOPED_TRACE(name + " served " + std::to_string(audioBytes));
    // Only the provisional header on disk shows the recorder still at it.
    if (SizesIn(onDisk).second == kProvisionalAudioBytes && audioBytes != kProvisionalAudioBytes)
      ++inProgress;
    EXPECT_EQ(audioBytes % kBlockBytes, 0u);
    EXPECT_EQ(riffSize, audioBytes + kRiffSizeOverAudio);
    EXPECT_EQ(wave.body.size(), kWaveHeaderBytes + audioBytes);
    EXPECT_EQ(wave.Header("content-length"), std::to_string(wave.body.size()));
    EXPECT_GE(audioBytes, (before - kWaveHeaderBytes) / kBlockBytes * kBlockBytes);
    EXPECT_LE(wave.body.size(), onDisk.size());
    EXPECT_GE(audioBytes, lastServed);
    lastServed = audioBytes;
    // After the header, the very bytes on disk; before it, only the sizes differ.
    EXPECT_EQ(wave.body.substr(kWaveHeaderBytes), onDisk.substr(kWaveHeaderBytes, audioBytes));
    EXPECT_EQ(wave.body.substr(8, 34), onDisk.substr(8, 34));
    CByteFile served;
    ASSERT_TRUE(served.Open(home.Path("served.wav"), CByteFile::CMode::kCreateWrite));
    ASSERT_TRUE(served.Write(wave.body.data(), wave.body.size()));
    EXPECT_TRUE(CheckWaveHeader(served));
    EXPECT_EQ(time.body.size() % 8, 0u);
    EXPECT_EQ(time.body, timesOnDisk.substr(0, time.body.size()));
  }
  EXPECT_GE(inProgress, 5) << "the recording was not caught growing";
  recorder.Signal(SIGTERM);
  EXPECT_EQ(recorder.WaitForExit(15), 0) << recorder.Errors();
  // Once final, it is served exactly as it lies on disk.
  const CHttpAnswer final =
      RawHttp(port, "GET", "/recordings/Harkdeck/" + growing.filename().string());
  EXPECT_EQ(final.body, ReadWholeFile(growing));
}

// A second recording after the fixture's, its blocks told apart from the
// first's by their numbers.
class CClipTest : public CRoomServerTest {
 protected:
  CClipTest() {
    BuildRecording(Recording("0703140520.wav"), Recording("0703140520.tim"),
                   Stamps(LocalTimeFromFields(2026, 7, 3, 14, 5, 20), 30),
                   {.audio = [](std::int64_t k) { return BlockAudio(k + 1000); }});
    port = Start({"--listen", "127.0.0.1:0"});
  }
  int port = 0;
};

using ClipTest = CClipTest;

TEST_F(ClipTest, AClipAcrossTwoRecordingsHoldsExactlyTheBlocksOfItsRange) {
  ASSERT_NE(port, 0) << run->Errors();
  const std::string query = "?from=2026-07-03%2014:05:11&to=2026-07-03%2014:05:23";
  const CHttpAnswer wave = RawHttp(port, "GET", "/clip/Harkdeck.wav" + query);
  const CHttpAnswer time = RawHttp(port, "GET", "/clip/Harkdeck.tim" + query);
  ASSERT_EQ(wave.status, 200) << wave.body;
  ASSERT_EQ(time.status, 200) << time.body;
  EXPECT_EQ(wave.Header("content-type"), "audio/wav");
  EXPECT_EQ(wave.Header("content-disposition"),
            "attachment; filename=\"Harkdeck-20260703-140511.wav\"");
  EXPECT_EQ(time.Header("content-disposition"),
            "attachment; filename=\"Harkdeck-20260703-140511.tim\"");

  // From the sources: each block whose record is in range, the first
  // recording's before the second's.
  const Time64 from = LocalTimeFromFields(2026, 7, 3, 14, 5, 11);
  const Time64 to = LocalTimeFromFields(2026, 7, 3, 14, 5, 23);
  std::vector<std::int64_t> blocks;
  std::vector<Time64> records;
  for (const char* name : {"0703140509", "0703140520"}) {
    const auto numbers = BlockNumbersIn(ReadWholeFile(Recording(std::string(name) + ".wav")));
    const auto times = RecordsIn(ReadWholeFile(Recording(std::string(name) + ".tim")));
    for (std::size_t k = 0; k < times.size(); ++k) {
      if (times[k] < from || times[k] >= to) continue;
      blocks.push_back(numbers[k]);
      records.push_back(times[k]);
    }
  }
  ASSERT_EQ(blocks.size(), 25u);
  EXPECT_EQ(BlockNumbersIn(wave.body), blocks);
  EXPECT_EQ(RecordsIn(time.body), records);
  EXPECT_EQ(wave.body.size(), kWaveHeaderBytes + 25 * kBlockBytes);
  EXPECT_EQ(SizesIn(wave.body), std::make_pair(static_cast<std::uint32_t>(25 * kBlockBytes + 38),
                                               static_cast<std::uint32_t>(25 * kBlockBytes)));
  CByteFile clip;
  ASSERT_TRUE(clip.Open(home.Path("clip.wav"), CByteFile::CMode::kCreateWrite));
  ASSERT_TRUE(clip.Write(wave.body.data(), wave.body.size()));
  EXPECT_TRUE(CheckWaveHeader(clip));
  // A range of it, as a player asks.
  const CHttpAnswer part =
      RawHttp(port, "GET", "/clip/Harkdeck.wav" + query, "Range: bytes=40-99\r\n");
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.body, wave.body.substr(40, 60));
}

TEST_F(ClipTest, ARangeThatCannotBeAClipIsRefusedWithTheReason) {
  ASSERT_NE(port, 0) << run->Errors();
  struct CCase {
    std::string target;
    int status;
    std::string reason;
  };
  const std::string day = "/clip/Harkdeck.wav?from=2026-07-03%2014:00:00&to=2026-07-04%2014:00:0";
  const CCase cases[] = {
      {day + "1", 400, "A clip spans at most 24 hours; ask for a shorter range, or for several."},
      {day + "0", 200, ""},
      {"/clip/Harkdeck.tim?from=yesterday&to=2026-07-03%2014:05:10", 400,
       "from wants a date-time such as \"2026-07-03 14:05:00\", not \"yesterday\"."},
      {"/clip/Harkdeck.wav?from=2026-07-03%2014:05:10", 400,
       "to wants a date-time such as \"2026-07-03 14:05:00\", not \"\"."},
      {"/clip/Harkdeck.wav?from=2026-07-03%2014:05:10&to=2026-07-03%2014:05:09", 400,
       "to must be later than from."},
      {"/clip/Nowhere.wav?from=2026-07-03%2014:05:10&to=2026-07-03%2014:05:11", 404,
       "There is no channel \"Nowhere\"; /api/channels lists them."},
      {"/clip/Harkdeck.wav?from=2026-07-03%2014:05:13&to=2026-07-03%2014:05:20", 404,
       "Nothing of Harkdeck is recorded from 2026-07-03 14:05:13 to 2026-07-03 14:05:20."},
  };
  for (const CCase& c : cases) {
    const CHttpAnswer answer = RawHttp(port, "GET", c.target);
    EXPECT_EQ(answer.status, c.status) << c.target;
    if (c.status != 200) {
      EXPECT_EQ(answer.body, c.reason + "\n") << c.target;
    }
  }
}

}  // namespace
}  // namespace harkdeck
