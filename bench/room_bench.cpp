// Times the listening room over a synthetic folder of 24-hour recordings, one
// a day: the cold build of the summary cache against `cat` of the same files
// in the same run, the day view with the cache warm, and the peak memory of a
// cold start over every day against one over one day.
#include <fcntl.h>
#include <httplib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/synthetic_recording.h"
#include "files/recording_names.h"
#include "files/wave_format.h"
#include "tool/room/api_routes.h"
#include "tool/room/catalogue.h"
#include "tool/room/local_day.h"

namespace {

using namespace harkdeck;
namespace fs = std::filesystem;

// One day's blocks, so each synthetic recording covers 86400 seconds.
constexpr std::int64_t kDayBlocks = 86400LL * kBlocksPerSecond;
constexpr Time64 kFirstDay = 1780272000;  // 2026-06-01 00:00:00 UTC

// One child run: wall time, the child's peak resident size from wait4, and whether it exited with
// 0.
struct CRun {
  double seconds = 0;
  long peakKiB = 0;
  bool ok = false;
};

// Runs work in a child process of its own, so its peak memory is its own.
CRun InChild(const std::function<bool()>& work) {
  CRun run;
  const auto begun = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  // The child never returns into main; _exit skips the parent's atexit handlers and stream
  // flushing.
  if (child == 0) ::_exit(work() ? 0 : 1);
  int status = 0;
  struct rusage usage {};
  // If fork or wait4 fails, the run keeps zero time and ok false.
  if (child > 0 && ::wait4(child, &status, 0, &usage) == child) {
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    run.peakKiB = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return run;
}

// Runs inside the child and replaces it with cat over every file in folder; false is reached only
// if execvp fails.
bool Cat(const fs::path& folder) {
  std::vector<std::string> arguments{"cat"};
  for (const auto& file : fs::directory_iterator(folder)) arguments.push_back(file.path());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // Standard output goes to /dev/null, so the files are read in full without printing their audio.
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDOUT_FILENO);
  ::execvp("cat", argv.data());
  return false;
}

bool BuildCache(const fs::path& folder, const fs::path& cache) {
  CCatalogue catalogue({{"bench", folder.string()}}, cache.string(), kDefaultVoxThreshold);
  // Waits until the catalogue is current; success means every recording found was summarised.
  catalogue.WaitUntilCurrent();
  return catalogue.RecordingsSummarised() == catalogue.RecordingsFound();
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("TZ", "UTC", 1);
  const int days = argc > 1 ? std::atoi(argv[1]) : 30;
  if (days < 1 || days > 366) {
    std::fprintf(stderr, "Usage: %s [DAYS]: DAYS from 1 to 366, 30 by default.\n", argv[0]);
    return 2;
  }
  char folderTemplate[] = "/tmp/harkdeck-room-bench-XXXXXX";
  if (::mkdtemp(folderTemplate) == nullptr) return 1;
  const fs::path root(folderTemplate);
  const fs::path all = root / "all";
  const fs::path one = root / "one";
  fs::create_directories(all);
  fs::create_directories(one);
  for (int day = 0; day < days; ++day) {
    if (!MakeSyntheticRecording(all, kFirstDay + day * 86400LL, kDayBlocks)) {
      std::fprintf(stderr, "Cannot write the recordings in %s: is the disk full?\n", root.c_str());
      fs::remove_all(root);
      return 1;
    }
  }
  // The one-day folder holds hard links to the first day's wave and time files, named from the
  // first ten characters of its wave name. No extra audio is written, and both builds read the
  // same data.
  for (const char* extension : {".wav", ".tim"}) {
    const std::string name = WaveFileName(kFirstDay).substr(0, 10) + extension;
    fs::create_hard_link(all / name, one / name);
  }

  // The first reading of a hole fills the page cache, so `cat` runs once
  // untimed, then before and after the build, which is set against the two.
  InChild([&] { return Cat(all); });
  const CRun catBefore = InChild([&] { return Cat(all); });
  const CRun cold = InChild([&] { return BuildCache(all, root / "cache"); });
  const CRun catAfter = InChild([&] { return Cat(all); });
  const CRun coldOne = InChild([&] { return BuildCache(one, root / "cache-one"); });
  // The build is compared with the mean of the cat runs before and after it.
  const double cat = (catBefore.seconds + catAfter.seconds) / 2;
  std::printf("%d days of 24-hour recordings, %.1f GiB of audio\n", days,
              days * static_cast<double>(kDayBlocks * kBlockBytes) / (1 << 30));
  std::printf("cat to /dev/null            %8.3f s before, %.3f s after\n", catBefore.seconds,
              catAfter.seconds);
  std::printf("cache built cold            %8.3f s  %.2fx cat\n", cold.seconds, cold.seconds / cat);
  std::printf("peak memory, %3d days       %8ld KiB\n", days, cold.peakKiB);
  std::printf("peak memory,   1 day        %8ld KiB\n", coldOne.peakKiB);

  bool ok = catBefore.ok && cold.ok && catAfter.ok && coldOne.ok;
  {
    const auto begun = std::chrono::steady_clock::now();
    // Opens the cache built cold above, so this times a warm start.
    CCatalogue catalogue({{"bench", all.string()}}, (root / "cache").string(),
                         kDefaultVoxThreshold);
    catalogue.WaitUntilCurrent();
    std::printf("catalogue from a warm cache %8.3f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count());
    httplib::Server server;
    AddApiRoutes(server, catalogue);
    // Binds any free loopback port; the server listens on its own thread while this one sends
    // requests.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    httplib::Client client("127.0.0.1", port);
    const std::string path =
        "/api/day?channel=bench&date=" + DayText(*LocalDayOf(kFirstDay + days / 2 * 86400LL));
    std::vector<double> times;
    for (int i = 0; i < 20; ++i) {
      const auto asked = std::chrono::steady_clock::now();
      const auto result = client.Get(path);
      times.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked)
              .count());
      // Any failed or non-200 request makes the bench exit with 1.
      ok = ok && result && result->status == 200;
    }
    std::sort(times.begin(), times.end());
    std::printf("day view, warm cache        %8.1f ms median, %.1f ms slowest of 20\n",
                times[times.size() / 2], times.back());
    while (!server.is_running()) std::this_thread::yield();
    // Reached only once the server reports running, so stop cannot come before listening starts.
    server.stop();
    thread.join();
  }
  // Recordings and both caches all live under root, so one removal clears them.
  fs::remove_all(root);
  return ok ? 0 : 1;
}
