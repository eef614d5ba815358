#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files/datetime_text.h"
#include "files/recording_names.h"
#include "tests/browser/web_driver.h"
#include "tests/unit/tool_recording_builder.h"

namespace harkdeck::test {

// A run of blocks stamped from a local date-time; the runs of a recording
// are apart in time, as the Vox leaves silence out.
struct CRun {
  CDateTimeFields from;
  int blocks;
  // Blocks of the run that are loud, counted from its start.
  int loudFrom;
  int loudBlocks;
};

// A square tone, well above the level that counts as talk.
inline std::string LoudBlock() {
  std::string block(kBlockBytes, '\0');
  for (int i = 0; i < kBlockBytes; ++i) block[i] = static_cast<char>(i / 12 % 2 ? 168 : 88);
  return block;
}

// Writes the runs as one recording in folder, named for its first record;
// gives the records written, one per block.
inline std::vector<Time64> BuildRunsRecording(const std::filesystem::path& folder,
                                              const std::vector<CRun>& runs) {
  std::vector<Time64> stamps;
  std::vector<bool> loud;
  for (const CRun& run : runs) {
    const Time64 from = LocalTimesOf(run.from).front();
    for (int k = 0; k < run.blocks; ++k) {
      stamps.push_back(from + k / kBlocksPerSecond);
      loud.push_back(k >= run.loudFrom && k < run.loudFrom + run.loudBlocks);
    }
  }
  const std::string quiet(kBlockBytes, static_cast<char>(kSilence));
  CBuildOptions options;
  options.audio = [&](std::int64_t k) { return loud[k] ? LoudBlock() : quiet; };
  BuildRecording((folder / WaveFileName(stamps.front())).string(),
                 (folder / TimeFileName(stamps.front())).string(), stamps, options);
  return stamps;
}

// What the page shows while it plays: the position and the date-time beside it.
struct CHeard {
  double seconds;
  std::string shown;
  std::int64_t Block() const { return static_cast<std::int64_t>(std::floor(seconds * 5 + 1e-6)); }
};

// Pauses and reads, after the page has had time to catch up.
inline CHeard PauseAndReadHeard(CWebDriver& driver) {
  driver.Execute("document.getElementById('audio').pause()");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const nlohmann::json seen = driver.Execute(
      "return [document.getElementById('audio').currentTime,"
      "        document.getElementById('now').textContent]");
  return {seen[0].get<double>(), seen[1].get<std::string>()};
}

inline double CurrentTime(CWebDriver& driver) {
  return driver.Execute("return document.getElementById('audio').currentTime").get<double>();
}

// Waits until the audio has played past seconds; false if it never did.
inline bool WaitForPlayPast(CWebDriver& driver, double seconds,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  return driver.WaitUntil("return document.getElementById('audio').currentTime > arguments[0]",
                          timeout, nlohmann::json::array({seconds}));
}

}  // namespace harkdeck::test
