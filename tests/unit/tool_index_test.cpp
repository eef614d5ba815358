/*
 * Exercises WriteIndex in its CSV, label, text and JSON forms, and RecordingWarnings, on
 * fixture-built recordings. Index returns what WriteIndex writes at the default level.
 * TransmissionsFromCsv turns CSV rows back into transmissions and checks that each row's text
 * times and wave offset agree with its numbers, so whole results can be compared with
 * GappyTransmissions. Both record widths, a file name that is not UTF-8, missing or undated
 * records and an empty recording are covered.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/unit/tool_fixture.h"
#include "tool/index.h"

namespace harkdeck {
namespace {

// A final newline adds no empty line, so a header-only CSV gives one line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Index(CRecording& recording, CIndexFormat format) {
  std::ostringstream out;
  std::string error;
  // A failure is reported, and whatever was written is still returned.
  EXPECT_TRUE(WriteIndex(recording, format, kDefaultVoxThreshold, out, error)) << error;
  return out.str();
}

// first_block, blocks and the two times of each CSV row.
std::vector<CTransmission> TransmissionsFromCsv(const std::string& csv) {
  std::vector<CTransmission> found;
  const auto lines = Lines(csv);
  // Row 0 is the header. A row with another field count is flagged and skipped, so stoll never
  // reads past the fields.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> fields;
    std::istringstream row(lines[i]);
    for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
    EXPECT_EQ(fields.size(), 10u) << lines[i];
    if (fields.size() != 10) continue;
    // Columns 6, 7, 3 and 4 hold first_block, blocks, start_time and end_time.
    const CTransmission t{std::stoll(fields[6]), std::stoll(fields[7]), std::stoll(fields[3]),
                          std::stoll(fields[4])};
    EXPECT_EQ(fields[1], FormatDateTime(t.start));
    EXPECT_EQ(fields[2], FormatDateTime(t.end));
    // Blocks of 2205 bytes follow a 46-byte header: block 12 starts at 46 + 12 * 2205 = 26506.
    EXPECT_EQ(std::stoll(fields[8]), 46 + t.firstBlock * 2205) << "wave offset";
    found.push_back(t);
  }
  return found;
}

class ToolIndexTest : public CToolTest {};

TEST_F(ToolIndexTest, ListsExactlyTheTransmissionsMadeInBothRecordWidths) {
  for (const int width : {8, 4}) {
    SCOPED_TRACE(width);
    // The same files are rebuilt for each width, and recordSize shows the width was read back from
    // them.
    Build(GappyStamps(), {.recordSize = width});
    CRecording recording;
    Open(recording);
    ASSERT_EQ(recording.recordSize, width);
    const std::string csv = Index(recording, CIndexFormat::kCsv);
    EXPECT_EQ(Lines(csv)[0],
              "number,start,end,start_time,end_time,seconds,first_block,blocks,wave_offset,"
              "audio_start");
    EXPECT_EQ(TransmissionsFromCsv(csv), GappyTransmissions());
  }
}

TEST_F(ToolIndexTest, LabelTrackMarksEachTransmissionInSecondsOfTheAudio) {
  Build(GappyStamps());
  CRecording recording;
  Open(recording);
  // Label times are positions in the audio at five blocks a second: block 12 is 2.4 s in and block
  // 25 is 5.0 s in, so the 13:05:09 transmission comes after the one at 14:05:17.
  EXPECT_EQ(Index(recording, CIndexFormat::kLabels),
            "0.000000\t2.400000\t2026-07-03 14:05:09\n"
            "2.400000\t5.000000\t2026-07-03 14:05:17\n"
            "5.000000\t7.000000\t2026-07-03 13:05:09\n"
            "7.000000\t8.000000\t2026-07-03 16:05:09\n");
}

TEST_F(ToolIndexTest, TextAndJsonCarryTalkPerHourAndTotals) {
  Build(GappyStamps());
  CRecording recording;
  Open(recording);
  const std::string text = Index(recording, CIndexFormat::kText);
  EXPECT_NE(text.find("0703140509.wav: 4 transmissions"), std::string::npos) << text;
  // Transmission 2 is 13 blocks, 2.6 s, at wave offset 26506.
  EXPECT_NE(text.find("     2  2026-07-03 14:05:17  2026-07-03 14:05:20  2.6       26506"),
            std::string::npos)
      << text;
  // The hour 14:00 is met again after the clock went back to 13:05.
  EXPECT_NE(text.find("  2026-07-03 14:00  5.0 s\n  2026-07-03 13:00  2.0 s\n"
                      "  2026-07-03 16:00  1.0 s\n"),
            std::string::npos)
      << text;
  // The span runs from the earliest stamp to the latest, three hours, whatever their order in the
  // file; JSON gives it as 10800 s.
  EXPECT_NE(text.find("Recorded from 2026-07-03 13:05:09 to 2026-07-03 16:05:09 (0 03:00:00)"),
            std::string::npos)
      << text;
  // 40 blocks at five a second.
  EXPECT_NE(text.find("Audio kept 8.0 s"), std::string::npos) << text;
  EXPECT_NE(text.find("The clock went back 1 time "), std::string::npos) << text;

  const auto json = nlohmann::json::parse(Index(recording, CIndexFormat::kJson));
  EXPECT_EQ(json["blocks"], 40);
  EXPECT_EQ(json["record_bytes"], 8);
  EXPECT_EQ(json["audio_seconds"], 8.0);
  EXPECT_EQ(json["earliest"], "2026-07-03 13:05:09");
  EXPECT_EQ(json["span_seconds"], 10800);
  EXPECT_EQ(json["clock_steps_back"], 1);
  ASSERT_EQ(json["transmissions"].size(), 4u);
  // Block 35 starts 7.0 s in and 46 + 35 * 2205 = 77221 bytes in.
  EXPECT_EQ(json["transmissions"][3],
            nlohmann::json::parse(
                R"({"start": "2026-07-03 16:05:09", "end": "2026-07-03 16:05:09", "start_time": )" +
                std::to_string(kT0 + 7200) + R"(, "end_time": )" + std::to_string(kT0 + 7200) +
                R"(, "seconds": 1.0, "first_block": 35, "blocks": 5, "wave_offset": 77221,
                    "audio_start": 7.0})"));
  // kT0 - 3600 is 13:05:09, and 309 s before that is 13:00:00.
  EXPECT_EQ(json["talk_per_hour"][1],
            nlohmann::json::parse(R"({"hour": "2026-07-03 13:00", "hour_time": )" +
                                  std::to_string(kT0 - 3600 - 309) + R"(, "seconds": 2.0})"));
}

// A file name from another system is no UTF-8: the bytes are replaced and the
// output stays JSON.
TEST_F(ToolIndexTest, JsonOfAFileNameThatIsNotUtf8IsStillJson) {
  // The name holds two bytes that are not UTF-8, a quote and a newline: each bad byte must come
  // back as U+FFFD and the other two unchanged.
  const std::string name = "0703140509-\xff\xfe\"\n.wav";
  BuildRecording(folder.Path(name), folder.Path("0703140509-\xff\xfe\"\n.tim"), Stamps(kT0, 5));
  CRecording recording;
  std::string error;
  ASSERT_TRUE(OpenRecording(folder.Path(name), "", CByteFile::CMode::kRead,
                            CTimeFileNeed::kRequired, recording, error))
      << error;
  const std::string text = Index(recording, CIndexFormat::kJson);
  ASSERT_TRUE(nlohmann::json::accept(text)) << text;
  const auto json = nlohmann::json::parse(text);
  EXPECT_EQ(json["wave_file"], folder.Path("0703140509-\uFFFD\uFFFD\"\n.wav"));
  EXPECT_EQ(json["transmissions"][0]["blocks"], 5);
}

TEST_F(ToolIndexTest, BlocksWithoutRecordsAndAPartialBlockAreLeftOutAndTold) {
  // Of 30 stamped blocks the last 5 get no record, and a 1000-byte partial block is added.
  Build(Stamps(kT0, 30), {.killed = true, .partialBytes = 1000, .missingRecords = 5});
  CRecording recording;
  Open(recording);
  EXPECT_EQ(recording.DatedBlocks(), 25);
  // The 25 dated blocks make one transmission whose last block, 24, is stamped kT0 + 4.
  EXPECT_EQ(TransmissionsFromCsv(Index(recording, CIndexFormat::kCsv)),
            (std::vector<CTransmission>{{0, 25, kT0, kT0 + 4}}));
  const auto warnings = RecordingWarnings(recording);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("partial block of 1000 bytes"), std::string::npos);
  EXPECT_NE(warnings[1].find("5 of 30 blocks have no time record"), std::string::npos);
}

TEST_F(ToolIndexTest, RecordsThatAreNoDateTimeAreRefusedBeforeAnythingIsWritten) {
  // Another recording's time file, and a 4-byte file read as the 8-byte form.
  Build(Joined({Stamps(kT0, 10), {-5}, Stamps(kT0 + 2, 10)}));
  CRecording recording;
  Open(recording);
  std::ostringstream out;
  std::string error;
  // Block 10 carries -5, and the index is refused whole, so out holds no rows from blocks 0..9.
  EXPECT_FALSE(WriteIndex(recording, CIndexFormat::kText, kDefaultVoxThreshold, out, error));
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(error.find("1 time records that are no date-time, the first for block 10"),
            std::string::npos)
      << error;
}

TEST_F(ToolIndexTest, AnEmptyRecordingHasNoTransmission) {
  Build({});
  CRecording recording;
  Open(recording);
  // Only the header line is left.
  EXPECT_EQ(Lines(Index(recording, CIndexFormat::kCsv)).size(), 1u);
  EXPECT_EQ(Index(recording, CIndexFormat::kLabels), "");
  EXPECT_NE(Index(recording, CIndexFormat::kJson).find("\"earliest\": null"), std::string::npos);
}

}  // namespace
}  // namespace harkdeck
