/*
 * Tests CBlockRing against the simulated sound card and against small hand-written stream doubles.
 * The parameterised fixture runs each test once for capture and once for playback, always in the
 * order OpenInput or OpenOutput, then Prime, then Start. Each test then makes the card complete
 * blocks and calls Service with a take callback that counts or collects blocks and returns an
 * outcome, and it checks the CServiceResult that comes back. A second fixture feeds capture blocks
 * through a pipe-paced card. The remaining tests cover how device numbers are handled on open and
 * the order of steps in Release.
 */
#include "recording/block_ring.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/sim/sim_sound_devices.h"

namespace harkdeck::test {
namespace {

// One test parameter: input true runs the test on a capture ring, false on a playback ring.
struct CDirectionCase {
  const char* name;
  bool input;
};

// gtest calls PrintTo to show a parameter, so failure messages name the direction instead of
// dumping raw bytes.
void PrintTo(const CDirectionCase& c, std::ostream* out) { *out << c.name; }

// A ring opened on the simulated card in either direction and primed.
class BlockRingTest : public ::testing::TestWithParam<CDirectionCase> {
 protected:
  // Releasing in the destructor closes the stream even when an ASSERT has already ended the test
  // body.
  ~BlockRingTest() override { ring.Release(); }

  void OpenAndPrime() {
    // ASSERT inside this void helper only returns from the helper, so a failed open still lets the
    // test body go on.
    const MmResult opened = GetParam().input
                                ? ring.OpenInput(sound, kDefaultDevice, CWaveFormat{})
                                : ring.OpenOutput(sound, kDefaultDevice, CWaveFormat{});
    ASSERT_EQ(opened, kMmNoError);
    // Any error Prime reports for a block becomes a test failure that shows the prefix and code it
    // was given.
    ASSERT_TRUE(
        ring.Prime({}, [](const char* prefix, MmResult code) { ADD_FAILURE() << prefix << code; }));
    ASSERT_EQ(ring.Start(), kMmNoError);
  }

  // Finishes the given number of queued blocks on the simulated card, in the direction under test.
  void Complete(int blocks) {
    if (GetParam().input) {
      sound.CompleteInput(blocks);
    } else {
      sound.CompleteOutput(blocks);
    }
  }

  // A service whose take counts the blocks it was handed.
  CServiceResult Service(int* taken, CBlockOutcome outcome = CBlockOutcome::kMoved) {
    // The take ignores the header and returns the chosen outcome; taken is a pointer so the count
    // outlives each call.
    return ring.Service([taken, outcome](CBlockHeader&) {
      ++*taken;
      return outcome;
    });
  }

  CSimSoundDevices sound;
  CBlockRing ring;
};

// A driver that hands every block straight back would otherwise keep one tick
// servicing for ever.
TEST_P(BlockRingTest, DeviceCompletingAtOnceIsServicedUpToTheLimitPerTick) {
  // With completeOnQueue, every requeue inside Service hands back a finished block at once, so
  // only kMaxBlocksPerService stops a tick, which still reports kCaughtUp.
  sound.completeOnQueue = true;
  OpenAndPrime();
  for (int tick = 0; tick < 3; ++tick) {
    int taken = 0;
    EXPECT_EQ(Service(&taken).end, CServiceEnd::kCaughtUp);
    EXPECT_EQ(taken, CBlockRing::kMaxBlocksPerService) << "tick " << tick;
  }
}

TEST_P(BlockRingTest, RefusedRequeueEndsTheServiceAtThatBlock) {
  OpenAndPrime();
  Complete(2);
  // Two blocks are done, but the next queue call fails: the first block is taken, its requeue is
  // refused, and the second is never reached.
  sound.Fail(CSimOperation::kQueue, kMmInvalidHandle);
  int taken = 0;
  const CServiceResult result = Service(&taken);
  EXPECT_EQ(result.end, CServiceEnd::kRequeueFailed);
  EXPECT_EQ(result.code, kMmInvalidHandle);
  EXPECT_EQ(taken, 1);
  // Index stays 0 because the slot whose requeue failed is still the one the ring waits on.
  EXPECT_EQ(ring.Index(), 0) << "the refused slot is still the one awaited";
}

TEST_P(BlockRingTest, DeviceThatCompletesNothingForAboutFiveSecondsStalls) {
  OpenAndPrime();
  int taken = 0;
  // kStalledTickLimit minus one ticks with nothing completed still report kCaughtUp; the stall
  // shows only at the limit.
  for (int tick = 1; tick < CBlockRing::kStalledTickLimit; ++tick) {
    ASSERT_EQ(Service(&taken).end, CServiceEnd::kCaughtUp) << "tick " << tick;
  }
  // One block that moves sound starts the count again; an empty one does not.
  Complete(1);
  EXPECT_EQ(Service(&taken).end, CServiceEnd::kCaughtUp);
  for (int tick = 1; tick < CBlockRing::kStalledTickLimit; ++tick) {
    ASSERT_EQ(Service(&taken).end, CServiceEnd::kCaughtUp) << "tick " << tick;
  }
  Complete(1);
  // After another limit minus one empty ticks, this block's take returns kEmpty, which does not
  // reset the count, so this tick reaches the limit; taken is 2, one block from each Complete.
  EXPECT_EQ(Service(&taken, CBlockOutcome::kEmpty).end, CServiceEnd::kStalled);
  EXPECT_EQ(taken, 2);
}

TEST_P(BlockRingTest, TakeThatEndsLeavesTheRingAlone) {
  OpenAndPrime();
  Complete(2);
  int taken = 0;
  // The take releases the ring itself, so Service must end at once without touching the freed
  // slots, leaving no headers, buffers or open streams.
  const CServiceResult result = ring.Service([&](CBlockHeader&) {
    ++taken;
    ring.Release();
    return CBlockOutcome::kEnded;
  });
  EXPECT_EQ(result.end, CServiceEnd::kEnded);
  EXPECT_EQ(taken, 1);
  EXPECT_FALSE(ring.IsOpen());
  EXPECT_FALSE(ring.HasHeaders());
  EXPECT_FALSE(ring.HasBuffers());
  EXPECT_EQ(sound.openStreams, 0);
}

// The name generator turns each case into a readable suffix, Capture or Playback.
INSTANTIATE_TEST_SUITE_P(Directions, BlockRingTest,
                         ::testing::Values(CDirectionCase{"Capture", true},
                                           CDirectionCase{"Playback", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A capture ring on a card fed from a pipe, whose sender may hold back.
class FedBlockRingTest : public ::testing::Test {
 protected:
  // EXPECT rather than ASSERT, since a fatal assertion cannot return out of a constructor; every
  // byte of the feed block is 200.
  FedBlockRingTest() {
    EXPECT_EQ(ring.OpenInput(sound, kDefaultDevice, CWaveFormat{}), kMmNoError);
    EXPECT_TRUE(ring.Prime({}, [](const char*, MmResult) {}));
    EXPECT_EQ(ring.Start(), kMmNoError);
    block.fill(200);
  }
  ~FedBlockRingTest() override { ring.Release(); }

  CServiceResult Service() {
    return ring.Service([this](CBlockHeader& header) {
      // Copies exactly bytesRecorded bytes of each taken block, so taken.size() counts only
      // recorded sound.
      taken.insert(taken.end(), header.data, header.data + header.bytesRecorded.load());
      return CBlockOutcome::kMoved;
    });
  }

  // With kFed pacing, input blocks finish only when FeedInput supplies one.
  CSimSoundDevices sound{CSimSoundDevices::CPacing::kFed};
  CBlockRing ring;
  std::array<std::uint8_t, kBlockBytes> block{};
  std::vector<std::uint8_t> taken;
};

TEST_F(FedBlockRingTest, QuietPipeNeverStalls) {
  // Three times the stall limit passes with nothing fed, yet no tick stalls: a quiet pipe is not a
  // stalled device.
  for (int tick = 0; tick < 3 * CBlockRing::kStalledTickLimit; ++tick) {
    ASSERT_EQ(Service().end, CServiceEnd::kCaughtUp) << "tick " << tick;
  }
  EXPECT_EQ(sound.FeedInput(block.data()), CSimSoundDevices::CFeedResult::kTaken);
  EXPECT_EQ(Service().end, CServiceEnd::kCaughtUp);
  EXPECT_EQ(taken.size(), static_cast<std::size_t>(kBlockBytes));
}

TEST_F(FedBlockRingTest, EndedPipeEndsOnlyAfterItsLastBlocksAreTaken) {
  EXPECT_EQ(sound.FeedInput(block.data()), CSimSoundDevices::CFeedResult::kTaken);
  EXPECT_EQ(sound.FeedInput(block.data()), CSimSoundDevices::CFeedResult::kTaken);
  sound.EndInput();
  EXPECT_EQ(Service().end, CServiceEnd::kCaughtUp);
  EXPECT_EQ(taken.size(), 2u * kBlockBytes);
  // The first Service takes both fed blocks and reports kCaughtUp; only the next one reports
  // kSourceEnded, so no fed sound is lost.
  EXPECT_EQ(Service().end, CServiceEnd::kSourceEnded);
}

TEST_F(FedBlockRingTest, FeedWaitsForRoomAndIsNotHeardOnceStopped) {
  for (int slot = 0; slot < kRingSlots; ++slot) {
    ASSERT_EQ(sound.FeedInput(block.data()), CSimSoundDevices::CFeedResult::kTaken);
  }
  // Once all kRingSlots are filled the card refuses more until Service takes a block and requeues
  // its slot.
  EXPECT_EQ(sound.FeedInput(block.data()), CSimSoundDevices::CFeedResult::kNoRoom);
  Service();
  EXPECT_EQ(sound.FeedInput(block.data()), CSimSoundDevices::CFeedResult::kTaken);
  ring.Release();
  // After Release the ring no longer captures, and a feed is turned away instead of being stored.
  EXPECT_EQ(sound.FeedInput(block.data()), CSimSoundDevices::CFeedResult::kNotCapturing);
}

TEST(BlockRingOpenTest, OutputNumberWithoutAnOutputDevicePlaysToTheDefault) {
  struct CCase {
    int chosen;
    int outputs;
    MmResult result;
    int opened;
  };
  // Chosen 0 opens output 0; chosen 1 with only one output opens kDefaultDevice; kDefaultDevice
  // stays itself; chosen 2 with no outputs fails with kMmBadDeviceId and opens no stream.
  for (const CCase& c :
       {CCase{0, 1, kMmNoError, 0}, CCase{1, 1, kMmNoError, kDefaultDevice},
        CCase{kDefaultDevice, 1, kMmNoError, kDefaultDevice}, CCase{2, 0, kMmBadDeviceId, 0}}) {
    CSimSoundDevices sound;
    sound.inputs = {{"Line", true}, {"Monitor of the speakers", true}, {"Microphone", true}};
    sound.outputs.resize(static_cast<std::size_t>(c.outputs), {"Speakers", true});
    CBlockRing ring;
    EXPECT_EQ(ring.OpenOutput(sound, c.chosen, CWaveFormat{}), c.result) << c.chosen;
    EXPECT_EQ(sound.lastOutputDevice, c.opened) << c.chosen;
    EXPECT_EQ(sound.openStreams, c.result == kMmNoError ? 1 : 0) << c.chosen;
    ring.Release();
  }
}

TEST(BlockRingOpenTest, InputNumberIsNeverReplaced) {
  CSimSoundDevices sound;
  CBlockRing ring;
  // The simulated card starts with no inputs configured here, and number 1 is refused instead of
  // being swapped for the default.
  EXPECT_EQ(ring.OpenInput(sound, 1, CWaveFormat{}), kMmBadDeviceId);
  EXPECT_EQ(sound.openStreams, 0);
  ring.Release();
}

// A stream that, like a real driver, hands its queued headers back as it
// closes: the ring must still hold them then.
class CHandBackStream final : public ISoundStream {
 public:
  CHandBackStream(const CBlockRing& ring, bool& heldAtClose)
      : m_ring(ring), m_heldAtClose(heldAtClose) {}
  MmResult PrepareHeader(CBlockHeader& header) override {
    header.flags.fetch_or(kHeaderPrepared);
    return kMmNoError;
  }
  MmResult Queue(CBlockHeader& header) override {
    queued.push_back(&header);
    return kMmNoError;
  }
  MmResult Start() override { return kMmNoError; }
  MmResult Reset() override { return kMmNoError; }
  MmResult UnprepareHeader(CBlockHeader& header) override {
    header.flags.fetch_and(~kHeaderPrepared);
    return kMmNoError;
  }
  // Records whether the ring still held its headers and buffers at close, then writes into every
  // queued header as a driver handing them back would.
  MmResult Close() override {
    m_heldAtClose = m_ring.HasHeaders() && m_ring.HasBuffers();
    for (CBlockHeader* header : queued) {
      header->bytesRecorded.store(0);
      header->flags.fetch_or(kHeaderDone);
      header->data[0] = kSilence;
    }
    return kMmNoError;
  }

  std::vector<CBlockHeader*> queued;

 private:
  const CBlockRing& m_ring;
  bool& m_heldAtClose;
};

// One input device; an output open gives the same hand-back stream, so either direction can be
// checked.
class CHandBackDevices final : public ISoundDevices {
 public:
  explicit CHandBackDevices(const CBlockRing& ring) : m_ring(ring) {}
  int InputDeviceCount() override { return 1; }
  MmResult InputCaps(int, CInputCaps*) override { return kMmNoError; }
  MmResult OpenInput(std::unique_ptr<ISoundStream>* out, int, const CWaveFormat&) override {
    *out = std::make_unique<CHandBackStream>(m_ring, heldAtClose);
    return kMmNoError;
  }
  MmResult OpenOutput(std::unique_ptr<ISoundStream>* out, int device,
                      const CWaveFormat& format) override {
    return OpenInput(out, device, format);
  }

  bool heldAtClose = false;

 private:
  const CBlockRing& m_ring;
};

TEST(BlockRingReleaseTest, DeviceClosesBeforeTheHeadersAndBuffersGo) {
  CBlockRing ring;
  CHandBackDevices devices(ring);
  ASSERT_EQ(ring.OpenInput(devices, kDefaultDevice, CWaveFormat{}), kMmNoError);
  ASSERT_TRUE(ring.Prime({}, [](const char*, MmResult) {}));
  ring.Release();
  // heldAtClose is true only if Release closed the stream before it freed the headers and buffers.
  EXPECT_TRUE(devices.heldAtClose);
  EXPECT_FALSE(ring.HasHeaders());
  EXPECT_FALSE(ring.HasBuffers());
}

}  // namespace
}  // namespace harkdeck::test
