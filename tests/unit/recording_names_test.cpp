/*
 * Checks how recordings are named. Wave and time file names come from the local month, day, hour,
 * minute and second of the begin time. A later recording with the same begin time gets a "-N"
 * suffix, and a wave path maps to its time path by its extension alone. IsRecordingWaveFileName
 * and BeginFieldsOfName parse the names back, looking only at the last path component.
 */
#include "files/recording_names.h"

#include <gtest/gtest.h>

#include <string>

#include "files/byte_file.h"
#include "tests/unit/temp_folder.h"
#include "tests/unit/time_zone.h"

namespace harkdeck {
namespace {

TEST(RecordingNamesTest, NamesComeFromTheBeginTimeInLocalTime) {
  // 2024-07-03 12:05:09 UTC
  const Time64 begin = 1720008309;
  EXPECT_EQ(WaveFileName(begin), "0703120509.wav");
  EXPECT_EQ(TimeFileName(begin), "0703120509.tim");
  {
    // Each CTimeZone lasts only to the end of its braces, so every block below runs in a different
    // zone.
    CTimeZone zone("Europe/Berlin");  // summer time, UTC+2
    EXPECT_EQ(WaveFileName(begin), "0703140509.wav");
    EXPECT_EQ(TimeFileName(begin), "0703140509.tim");
  }
  {
    CTimeZone zone("America/New_York");  // the local date is still the 3rd, 08:05
    EXPECT_EQ(WaveFileName(begin), "0703080509.wav");
  }
  CTimeZone zone("Pacific/Kiritimati");  // UTC+14 turns it into the 4th
  // With no year in the name, crossing the date line changes only the day digits, here from 03 to
  // 04.
  EXPECT_EQ(WaveFileName(begin), "0704020509.wav");
}

TEST(RecordingNamesTest, SameSecondAYearApartGivesTheSameName) {
  // Names carry no year, so these two begin times produce the same name.
  EXPECT_EQ(WaveFileName(1688385909), WaveFileName(1720008309));  // 2023 and 2024, 3 July
}

TEST(RecordingNamesTest, TimesTheBreakdownRefusesGiveNoName) {
  // Times outside the accepted range give an empty name; 0 and 32535244799 are the two ends that
  // still give names.
  EXPECT_EQ(WaveFileName(-1), "");
  EXPECT_EQ(TimeFileName(32535244800), "");
  EXPECT_EQ(WaveFileName(0), "0101000000.wav");
  EXPECT_EQ(WaveFileName(32535244799), "0101075959.wav");
}

TEST(RecordingNamesTest, TimeFilePathChangesOnlyTheFileNamesExtension) {
  const struct {
    const char* wave;
    const char* time;
  } cases[] = {
      {"/home/u/Documents/Harkdeck/0703140509.wav", "/home/u/Documents/Harkdeck/0703140509.tim"},
      {"wavs/0703120000.wav", "wavs/0703120000.tim"},  // not tims/, an unrelated file
      {"/data/wavs/0703140509.wav", "/data/wavs/0703140509.tim"},
      {"/data/wavwav/x.wav", "/data/wavwav/x.tim"},
      {"/data/wawav.wav", "/data/wawav.tim"},
      {"0703140509-2.wav", "0703140509-2.tim"},
      {"/data/0703140509.WAV", "/data/0703140509.TIM"},  // each letter keeps its case
      {"/data/Wav/a.Wav", "/data/Wav/a.Tim"},
      {"/data/a.wav.bak", ""},  // no time file can be named
      {"/data/wav", ""},
      {"/data.wav/a", ""},
      {"/data/.wav", ""},
      {"a.wave", ""},
      {"", ""},
  };
  // Only an extension of exactly ".wav", in any letter case and on the last component, is swapped,
  // with each letter's case copied. "wav" inside folder names is left alone. A later extension, a
  // bare ".wav" name, a folder named like a wave and an empty path all give "", meaning no time
  // file.
  for (const auto& c : cases) EXPECT_EQ(TimeFilePathFor(c.wave), c.time) << c.wave;
}

TEST(RecordingNamesTest, LaterRecordingsOfOneBeginTimeAreNumbered) {
  // Number 1 keeps the plain name; from 2 on, "-N" goes before the extension.
  EXPECT_EQ(NumberedFileName("0703140509.wav", 1), "0703140509.wav");
  EXPECT_EQ(NumberedFileName("0703140509.wav", 2), "0703140509-2.wav");
  EXPECT_EQ(NumberedFileName("0703140509.tim", 13), "0703140509-13.tim");
}

TEST(RecordingNamesTest, RecognisesOnlyTheNamesTheRecorderGivesWaveFiles) {
  const struct {
    const char* name;
    bool recording;
  } cases[] = {
      {"0703140509.wav", true},
      {"0703140509-2.wav", true},
      {"0703140509-12.wav", true},
      {"0703140509.tim", false},
      {"0703140509.WAV", false},
      {"0703140509-1.wav", false},
      {"0703140509-.wav", false},
      {"0703140509-02.wav", false},
      {"0703140509-x.wav", false},
      {"070314050.wav", false},
      {"07031405091.wav", false},
      {"notes.wav", false},
      {"0703140509.wav.bak", false},
      {".wav", false},
      {"", false},
      {"wavs/0703140509.wav", false},
  };
  // Only the exact forms the recorder writes pass: ten digits, an optional suffix of 2 or more
  // without a leading zero, lower-case ".wav", and no folder part.
  for (const auto& c : cases) EXPECT_EQ(IsRecordingWaveFileName(c.name), c.recording) << c.name;
}

// The width of a time file is told from the begin time in the name, which a
// folder's digits must not stand in for.
TEST(RecordingNamesTest, BeginFieldsAreReadFromTheFileNameAlone) {
  // The folder "2024" holds digits but is ignored, and the "-2" suffix does not stop the fields
  // being read.
  const auto numbered = BeginFieldsOfName("/home/x/2024/0703140509-2.wav");
  ASSERT_TRUE(numbered);
  EXPECT_EQ(numbered->month, 7);
  EXPECT_EQ(numbered->day, 3);
  EXPECT_EQ(numbered->hour, 14);
  EXPECT_EQ(numbered->minute, 5);
  EXPECT_EQ(numbered->second, 9);
  // A ten-digit folder above a non-matching file, eight digits, a letter among the digits, or an
  // empty path all give no fields.
  for (const char* path : {"1234567890/notes.wav", "07031405.wav", "0703x40509.wav", ""}) {
    EXPECT_FALSE(BeginFieldsOfName(path)) << path;
  }
}

}  // namespace
}  // namespace harkdeck
