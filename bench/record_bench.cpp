// Records from the default source through the sound backend, polling as the
// recorder's tick does, into a recording (synced to disk every 5 s unless
// "nosync" is given), while parecord records the same source; then prints the
// CPU time and peak resident size of each, and the longest write of a tick.
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "files/recording_writer.h"
#include "files/sync_thread.h"
#include "platform/pulse/pulse_sound_devices.h"

// Passed to posix_spawnp so that parecord gets this process's environment.
extern char** environ;

namespace {

using namespace harkdeck;
using Clock = std::chrono::steady_clock;

constexpr auto kTick = std::chrono::milliseconds(190);

double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// ru_maxrss is in KiB on Linux, so dividing by 1024 gives MB; voluntary context switches are shown
// as wake-ups. A negative blocks leaves the count out.
void Print(const char* who, const rusage& usage, int blocks) {
  std::printf("%-10s cpu %.3f s (user %.3f, sys %.3f)  peak rss %.1f MB  wake-ups %ld", who,
              Seconds(usage.ru_utime) + Seconds(usage.ru_stime), Seconds(usage.ru_utime),
              Seconds(usage.ru_stime), static_cast<double>(usage.ru_maxrss) / 1024.0,
              usage.ru_nvcsw);
  if (blocks >= 0) std::printf("  blocks %d", blocks);
  std::printf("\n");
}

// Records for the given time; gives the number of blocks, or -1 on failure.
int RecordThroughBackend(int seconds, CRecordingWriter* out, double* longestWriteMs) {
  CPulseSoundDevices devices;
  std::unique_ptr<ISoundStream> input;
  if (const MmResult result = devices.OpenInput(&input, kDefaultDevice, CWaveFormat{});
      result != kMmNoError) {
    std::fprintf(stderr, "opening the source failed with code %u\n", result);
    return -1;
  }
  // All kRingSlots buffers are queued before Start, so the source has room to write while done
  // ones are copied out.
  std::array<std::array<std::uint8_t, kBlockBytes>, kRingSlots> buffers{};
  std::array<CBlockHeader, kRingSlots> headers;
  for (int i = 0; i < kRingSlots; ++i) {
    headers[i].data = buffers[i].data();
    headers[i].bufferLength = kBlockBytes;
    input->PrepareHeader(headers[i]);
    input->Queue(headers[i]);
  }
  if (input->Start() != kMmNoError) return -1;
  int blocks = 0;
  int slot = 0;
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  auto next = Clock::now();
  while (Clock::now() < end) {
    // Slots complete in queue order, so only the next slot in turn is checked, and every done
    // block is appended before the loop sleeps.
    while (headers[slot].IsDone()) {
      const Time64 now = std::time(nullptr);
      const auto writeStart = Clock::now();
      // Each block gets one time, in wall-clock seconds; a nonzero Append result ends the run as a
      // failure.
      if (out->Append(headers[slot].data, headers[slot].bytesRecorded.load(), &now, 1)) return -1;
      *longestWriteMs =
          std::max(*longestWriteMs,
                   std::chrono::duration<double, std::milli>(Clock::now() - writeStart).count());
      // Queued again only after its data are written, so the buffer is not refilled while still
      // being read.
      input->Queue(headers[slot]);
      slot = (slot + 1) % kRingSlots;
      ++blocks;
    }
    // next moves in fixed steps instead of from the current time, so write time does not make the
    // polls drift.
    next += kTick;
    std::this_thread::sleep_until(next);
  }
  // Reset comes first, then every header is unprepared, then the stream is closed.
  input->Reset();
  for (CBlockHeader& header : headers) input->UnprepareHeader(header);
  input->Close();
  return blocks;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
  const std::string folder = argc > 2 ? argv[2] : "/tmp";
  const std::string theirs = folder + "/parecord.wav";
  const char* args[] = {"parecord",     "--format=u8",  "--rate=11025",
                        "--channels=1", theirs.c_str(), nullptr};
  pid_t child = -1;
  // parecord is started first, so it covers the whole span of the backend recording.
  if (posix_spawnp(&child, args[0], nullptr, nullptr, const_cast<char**>(args), environ) != 0) {
    std::fprintf(stderr, "parecord did not start\n");
    return 1;
  }
  const bool sync = !(argc > 3 && std::string(argv[3]) == "nosync");
  CSyncThread syncThread;
  // The writer's callback hands both descriptors to the sync thread, or drops them when nosync was
  // given.
  CRecordingWriter ours(kMostAudioBytes, [&](int waveFd, int timeFd) {
    if (sync) syncThread.Request(waveFd, timeFd);
  });
  if (ours.Create(folder, std::time(nullptr))) return 1;
  double longestWriteMs = 0;
  const int blocks = RecordThroughBackend(seconds, &ours, &longestWriteMs);
  if (ours.Finish()) return 1;
  // SIGINT ends parecord; wait4 collects its resource usage apart from this process's own
  // getrusage.
  kill(child, SIGINT);
  int status = 0;
  rusage childUsage{};
  wait4(child, &status, 0, &childUsage);
  rusage ownUsage{};
  getrusage(RUSAGE_SELF, &ownUsage);
  std::printf("%d s from the default source, u8 mono 11025 Hz, %s\n", seconds,
              sync ? "synced every 5 s" : "not synced");
  Print("backend", ownUsage, blocks);
  std::printf("longest write of a tick %.3f ms\n", longestWriteMs);
  Print("parecord", childUsage, -1);
  return blocks > 0 ? 0 : 1;
}
