#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "files/datetime_text.h"
#include "tests/unit/temp_folder.h"
#include "tests/unit/tool_recording_builder.h"
#include "tool/recording.h"
#include "tool/run_tool.h"
#include "tool/transmissions.h"

namespace harkdeck {

// 2026-07-03 14:05:09 in the tests' time zone, UTC.
inline const Time64 kT0 = LocalTimeFromFields(2026, 7, 3, 14, 5, 9);

// A Vox recording with every kind of gap: a pause the gate left out, a gate
// that closed and opened again within a second, a clock set back an hour and
// a two-hour silence.
inline std::vector<Time64> GappyStamps() {
  return Joined({Stamps(kT0, 12), Stamps(kT0 + 8, 7), Stamps(kT0 + 10, 6), Stamps(kT0 - 3600, 10),
                 Stamps(kT0 + 7200, 5)});
}

// The transmissions made in GappyStamps.
inline std::vector<CTransmission> GappyTransmissions() {
  return {{0, 12, kT0, kT0 + 2},
          {12, 13, kT0 + 8, kT0 + 11},
          {25, 10, kT0 - 3600, kT0 - 3599},
          {35, 5, kT0 + 7200, kT0 + 7200}};
}

// A recording with Vox off from 12 s before 15:00: 20 s of silence with three
// bursts in it, the second quiet for three blocks in its middle.
inline const Time64 kBurstStart = LocalTimeFromFields(2026, 7, 3, 14, 59, 48);
inline constexpr int kBurstBlocks = 100;

inline std::string BurstAudio(std::int64_t k) {
  const bool loud =
      (k >= 10 && k < 25) || (k >= 50 && k < 55) || (k >= 58 && k < 60) || (k >= 75 && k < 95);
  return loud ? BlockAudio(k) : QuietBlockAudio(k);
}

// first_block and blocks of each transmission in the burst recording: each
// burst and the four blocks of the hang after its last loud block.
inline const std::vector<std::pair<std::int64_t, std::int64_t>> kBurstTransmissions = {
    {10, 19}, {50, 14}, {75, 24}};

class CToolTest : public ::testing::Test {
 protected:
  std::string WavePath(const std::string& name = "0703140509.wav") const {
    return folder.Path(name);
  }
  std::string TimePath(const std::string& name = "0703140509.tim") const {
    return folder.Path(name);
  }
  void Build(const std::vector<Time64>& stamps, const CBuildOptions& options = {}) {
    BuildRecording(WavePath(), TimePath(), stamps, options);
  }
  // Opens the built recording for reading; fails the test when it cannot.
  void Open(CRecording& recording) {
    std::string error;
    ASSERT_TRUE(OpenRecording(WavePath(), "", CByteFile::CMode::kRead, CTimeFileNeed::kRequired,
                              recording, error))
        << error;
  }

  CTempFolder folder;
};

// Runs the whole command line as the program does and keeps what it printed.
class CToolRunTest : public CToolTest {
 protected:
  int Tool(const std::vector<std::string>& arguments) {
    std::ostringstream outStream, errStream;
    const int status = RunTool(arguments, "9.9", outStream, errStream);
    out = outStream.str();
    err = errStream.str();
    return status;
  }

  std::string out;
  std::string err;
};

}  // namespace harkdeck
