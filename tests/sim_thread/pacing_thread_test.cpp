/*
 * Checks that the simulated sound card's background threads make no heap allocations while they
 * capture, play or read a pipe. Global operator new and delete are replaced so that, while
 * g_watching is set, every allocation on a thread other than the test's own raises
 * g_foreignAllocations. Each test sets everything up on the test thread first and turns watching
 * on. It then services the rings as the program's tick would, shuts the streams down, turns
 * watching off and expects the count to be zero.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/sim/pcm_pipe_source.h"
#include "platform/sim/sim_sound_devices.h"

// Counts every allocation made off the test's own thread while watching: the
// simulated card's pacing threads are then the only other threads running.
namespace {

// Only the final count matters, so relaxed atomic operations are enough.
std::atomic<bool> g_watching{false};
std::atomic<int> g_foreignAllocations{0};
// Set at the start of each test; allocations on this thread are never counted.
std::thread::id g_testThread;

void* Allocate(std::size_t size) {
  if (g_watching.load(std::memory_order_relaxed) && std::this_thread::get_id() != g_testThread) {
    g_foreignAllocations.fetch_add(1, std::memory_order_relaxed);
  }
  // A zero-byte request still gets a distinct non-null block, as operator new must; a failed
  // malloc throws std::bad_alloc, as the standard operator does.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// Every form of delete frees with std::free, to match the malloc in Allocate.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace harkdeck::test {
namespace {

using namespace std::chrono_literals;

// The card's threads run while the program records and plays: they may touch
// only preallocated buffers and atomics.
TEST(SimPacingThreadTest, CapturingAndPlayingAllocateNothingOnTheCardsThreads) {
  g_testThread = std::this_thread::get_id();
  CSimSoundDevices sound(CSimSoundDevices::CPacing::kRealTime);
  std::atomic<int> filled{0};
  // Fills each block with a ramp; the filled count shows that the input's thread actually ran.
  sound.signal = [&filled](std::uint8_t* block, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) block[i] = static_cast<std::uint8_t>(i);
    filled.fetch_add(1, std::memory_order_relaxed);
  };

  std::unique_ptr<ISoundStream> input;
  std::unique_ptr<ISoundStream> output;
  ASSERT_EQ(sound.OpenInput(&input, kDefaultDevice, CWaveFormat{}), kMmNoError);
  ASSERT_EQ(sound.OpenOutput(&output, kDefaultDevice, CWaveFormat{}), kMmNoError);
  // Buffers and headers live on the test's stack and are set up before watching: the first
  // kRingSlots headers form the input ring, the rest the output ring.
  std::array<std::uint8_t, kRingSlots * 2 * kBlockBytes> buffers{};
  std::array<CBlockHeader, kRingSlots * 2> headers;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    headers[i].data = buffers.data() + i * kBlockBytes;
    headers[i].bufferLength = kBlockBytes;
  }

  // Queueing and servicing happen on the test thread, so only the card's threads can raise the
  // count.
  g_watching = true;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    ISoundStream& stream = i < kRingSlots ? *input : *output;
    ASSERT_EQ(stream.PrepareHeader(headers[i]), kMmNoError);
    ASSERT_EQ(stream.Queue(headers[i]), kMmNoError);
  }
  ASSERT_EQ(input->Start(), kMmNoError);
  // Services both rings as the tick does, for a little over a second.
  int serviced = 0;
  const auto end = std::chrono::steady_clock::now() + 1100ms;
  while (std::chrono::steady_clock::now() < end) {
    // A finished header is queued again at once, as the tick does, so neither ring runs dry.
    for (std::size_t i = 0; i < headers.size(); ++i) {
      if (!headers[i].IsDone()) continue;
      ISoundStream& stream = i < kRingSlots ? *input : *output;
      ASSERT_EQ(stream.Queue(headers[i]), kMmNoError);
      ++serviced;
    }
    std::this_thread::sleep_for(20ms);
  }
  // Streams are reset and closed before watching stops, so anything the threads do while stopping
  // is counted too.
  input->Reset();
  output->Reset();
  input->Close();
  output->Close();
  g_watching = false;

  EXPECT_GE(filled.load(), 4) << "the input's thread ran";
  EXPECT_GE(serviced, 8) << "both threads completed blocks";
  EXPECT_EQ(g_foreignAllocations.load(), 0);
}

// The pipe's reader converts and completes capture blocks while the program
// records; once started it too touches only what it was given.
TEST(SimPacingThreadTest, PipeReaderAllocatesNothingWhileFeeding) {
  g_testThread = std::this_thread::get_id();
  CSimSoundDevices sound(CSimSoundDevices::CPacing::kFed);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::unique_ptr<ISoundStream> input;
  ASSERT_EQ(sound.OpenInput(&input, kDefaultDevice, CWaveFormat{}), kMmNoError);
  std::array<std::uint8_t, kRingSlots * kBlockBytes> buffers{};
  std::array<CBlockHeader, kRingSlots> headers;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    headers[i].data = buffers.data() + i * kBlockBytes;
    headers[i].bufferLength = kBlockBytes;
    ASSERT_EQ(input->PrepareHeader(headers[i]), kMmNoError);
    ASSERT_EQ(input->Queue(headers[i]), kMmNoError);
  }
  ASSERT_EQ(input->Start(), kMmNoError);
  // The source reads the pipe through its /dev/fd path as 16-bit little-endian stereo at 24000 Hz,
  // and it is made before watching starts, so its setup is not counted.
  auto source = std::make_unique<CPcmPipeSource>(
      "/dev/fd/" + std::to_string(ends[0]), CPcmLayout{CPcmSampleFormat::kS16Le, 24000, 2}, sound);

  // Two seconds of stereo sound, sent in pieces as a radio program would.
  const std::vector<std::uint8_t> sent(2 * 24000 * 4, 0x40);
  g_watching = true;
  std::thread writer([&] {
    // 192000 bytes at 4 bytes a frame go out in 40 pieces of 4800 bytes, 50 ms of sound each, one
    // every 5 ms, faster than real time; closing the write end then gives the reader end of file.
    for (std::size_t at = 0; at < sent.size(); at += 4800) {
      ASSERT_EQ(write(ends[1], sent.data() + at, 4800), 4800);
      std::this_thread::sleep_for(5ms);
    }
    close(ends[1]);
  });
  int taken = 0;
  std::size_t next = 0;
  const auto end = std::chrono::steady_clock::now() + 5s;
  // Stops when the input reports that its source ended, or after five seconds, so a stuck reader
  // fails instead of hanging.
  while (input->SourceState() != CSourceState::kEnded && std::chrono::steady_clock::now() < end) {
    if (headers[next].IsDone()) {
      ASSERT_EQ(input->Queue(headers[next]), kMmNoError);
      // Headers complete in ring order, so only the next one in turn is checked.
      next = (next + 1) % kRingSlots;
      ++taken;
    } else {
      std::this_thread::sleep_for(5ms);
    }
  }
  writer.join();
  g_watching = false;
  // The source is destroyed before the input closes, with watching already off.
  source.reset();
  input->Close();
  close(ends[0]);

  EXPECT_GE(taken, 8) << "the reader completed blocks";
  EXPECT_EQ(g_foreignAllocations.load(), 0);
}

}  // namespace
}  // namespace harkdeck::test
