// How long '>' with Ctrl takes to search a 100-hour recording from its start
// to a target past its end: the longest search there is.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/harkdeck_dlg.h"
#include "files/datetime_text.h"
#include "files/wave_format.h"
#include "files/wave_header.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_settings.h"
#include "tests/fakes/fake_shell.h"
#include "tests/fakes/fake_sound.h"
#include "tests/fakes/fake_window.h"

namespace harkdeck {
namespace {

constexpr Time64 kStart = 1'700'000'000;
constexpr std::int64_t kHours = 100;
// Time records are 8 bytes, one per block, so WriteRecording builds kBlocks * 8 bytes in memory
// before writing them in one go.
constexpr std::int64_t kBlocks = kHours * 3600 * kBlocksPerSecond;

// The braces end the header writer before resize_file stretches the same path to its full length.
void WriteRecording(const std::string& wavePath, const std::string& timePath) {
  {
    CByteFile wave;
    wave.Open(wavePath, CByteFile::CMode::kCreateWrite);
    WriteWaveHeader(wave, static_cast<std::uint32_t>(kBlocks * kBlockBytes));
  }
  // The search never reads the audio: a sparse file of the full length does.
  std::filesystem::resize_file(wavePath, kWaveHeaderBytes + kBlocks * kBlockBytes);

  std::vector<char> records;
  records.reserve(static_cast<std::size_t>(kBlocks) * 8);
  // Record k is kStart + k / kBlocksPerSecond, low byte first, so block kBlocksPerSecond is the
  // first one stamped kStart + 1.
  for (std::int64_t k = 0; k < kBlocks; ++k) {
    const auto stamp = static_cast<std::uint64_t>(kStart + k / kBlocksPerSecond);
    for (int i = 0; i < 8; ++i) records.push_back(static_cast<char>(stamp >> (8 * i)));
  }
  std::ofstream(timePath, std::ios::binary)
      .write(records.data(), static_cast<std::streamsize>(records.size()));
}

void SeekAcrossOneHundredHours(benchmark::State& state) {
  setenv("TZ", "UTC", 1);
  tzset();
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "harkdeck-seek-bench";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);

  test::CFakeClock clock(kStart);
  test::CFakeWindow window;
  test::CFakeSound sound;
  test::CFakeSettings settings;
  test::CFakeShell shell;
  {
    CHarkdeckDlg dlg({clock, window, sound, settings, shell, "", home.string(), ""});
    dlg.OnInitDialog();
    const std::string folder = dlg.m_recordFolder;
    WriteRecording(folder + "0101000000.wav", folder + "0101000000.tim");
    // OnPlay takes the file to play from this queued answer.
    window.fileAnswers.push_back(folder + "0101000000.wav");
    dlg.OnPlay();
    if (dlg.m_playing != 1) {
      state.SkipWithError("the recording did not play");
      return;
    }
    // The last record holds kStart + kHours * 3600 - 1, so this target lies past every record and
    // the search crosses the whole time file.
    const std::string target = FormatDateTime(kStart + kHours * 3600 + 60);
    // With Ctrl held, SkipForward asks for its target, and the edit answer queued in each
    // iteration supplies it.
    window.ctrlDown = true;

    for (auto _ : state) {
      // Back to where playback stood after priming.
      dlg.m_waveFile.Seek(kWaveHeaderBytes + 4 * kBlockBytes, CByteFile::COrigin::kBegin);
      dlg.m_timeFile.Seek(4 * 8, CByteFile::COrigin::kBegin);
      dlg.m_recordedTime = kStart;
      window.editAnswers.push_back(target);
      dlg.SkipForward();
      benchmark::DoNotOptimize(dlg.m_recordedTime);
    }
    // The count of 8-byte records that lie past where the last search stopped.
    state.counters["records_left"] =
        static_cast<double>((dlg.m_timeFile.Length() - dlg.m_timeFile.Position()) / 8);
    // The iteration-invariant rate multiplies kHours * 3600 by the iterations and divides by the
    // elapsed time, giving recording seconds searched per second.
    state.counters["seconds_probed_per_s"] = benchmark::Counter(
        static_cast<double>(kHours * 3600), benchmark::Counter::kIsIterationInvariantRate);
  }
  std::filesystem::remove_all(home);
}

BENCHMARK(SeekAcrossOneHundredHours)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace harkdeck

BENCHMARK_MAIN();
