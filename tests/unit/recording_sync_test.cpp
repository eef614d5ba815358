/*
 * Tests when CRecordingWriter asks for a sync and what the files hold at that moment, then that
 * CSyncThread does the slow syncing on a thread of its own. The Recorder request notes, for each
 * call, whether the descriptors are the recording's pair, both file sizes, and the audio-byte
 * field of the wave header. CSlowDisk stands in for the sync call and blocks until released.
 * CReleaseLater releases it at scope end, or after three seconds, so a caller that blocks shows as
 * a slow test instead of a hang. Descriptor counts from /proc/self/fd check that the thread closes
 * what it opens.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "files/little_endian.h"
#include "files/recording_writer.h"
#include "files/sync_thread.h"
#include "files/time_file.h"
#include "tests/unit/temp_folder.h"
#include "tests/unit/time_zone.h"

namespace harkdeck {
namespace {

using namespace std::chrono_literals;

// 2023-11-14 22:13:20 UTC: named 1114221320.
constexpr Time64 kBegin = 1'700'000'000;
// The number of blocks after which the writer's audio reaches kSyncAudioBytes, the point at which
// it asks for a sync.
constexpr std::int64_t kSyncBlocks = kSyncAudioBytes / kBlockBytes;

// Inode of an open descriptor, or 0 if fstat fails; comparing inodes tells whether a descriptor
// refers to a given file on disk.
ino_t InodeOf(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 ? status.st_ino : 0;
}

ino_t InodeOf(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Current size of the file behind a descriptor, or -1 if fstat fails.
std::int64_t SizeOf(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 ? status.st_size : -1;
}

// Counts this process's open descriptors, so it works only where /proc exists. The iterator's own
// descriptor is counted every time, so two counts still compare fairly.
int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// What a sync request saw: which files, and how much of each was written.
struct CSyncSeen {
  bool waveFirst;
  std::int64_t waveBytes;
  std::int64_t timeBytes;
  std::uint32_t headerAudioBytes;
};

class RecordingSyncTest : public ::testing::Test {
 protected:
  RecordingSyncTest() : zone("UTC") {}

  // pread reads the header's 32-bit audio-byte field at offset 42 without moving the descriptor's
  // file offset, so the writer's later appends are not disturbed.
  CSyncRequest Recorder() {
    return [this](int waveFd, int timeFd) {
      unsigned char size[4] = {};
      EXPECT_EQ(::pread(waveFd, size, sizeof size, 42), 4);
      seen.push_back({InodeOf(waveFd) == InodeOf(folder.Path("1114221320.wav")) &&
                          InodeOf(timeFd) == InodeOf(folder.Path("1114221320.tim")),
                      SizeOf(waveFd), SizeOf(timeFd), GetLittleEndian<std::uint32_t>(size)});
    };
  }
  void AppendBlocks(CRecordingWriter* writer, std::int64_t blocks) {
    for (std::int64_t b = 0; b < blocks; ++b) {
      // Five blocks share each time stamp, so the stamps rise by one second every five blocks.
      const Time64 time = kBegin + b / 5;
      ASSERT_EQ(writer->Append(block.data(), block.size(), &time, 1), std::nullopt);
    }
  }

  CTimeZone zone;
  CTempFolder folder;
  std::vector<std::uint8_t> block = std::vector<std::uint8_t>(kBlockBytes, 7);
  std::vector<CSyncSeen> seen;
};

TEST_F(RecordingSyncTest, WriterAsksForASyncEveryFiveSecondsOfAudioAndAtTheFinish) {
  // The writer calls the recorder inline, so seen grows during Append and Finish themselves.
  CRecordingWriter writer(kMostAudioBytes, Recorder());
  ASSERT_EQ(writer.Create(folder.Path(""), kBegin), std::nullopt);
  AppendBlocks(&writer, kSyncBlocks - 1);
  EXPECT_TRUE(seen.empty());
  // Another kSyncBlocks + 10 brings the total to 2 * kSyncBlocks + 9 blocks, crossing the sync
  // point twice.
  AppendBlocks(&writer, kSyncBlocks + 10);
  ASSERT_EQ(seen.size(), 2u);
  ASSERT_EQ(writer.Finish(), std::nullopt);
  ASSERT_EQ(seen.size(), 3u);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_TRUE(seen[i].waveFirst) << i;
    // Everything appended before the request is in the files it syncs.
    const std::int64_t blocks =
        i < 2 ? static_cast<std::int64_t>(i + 1) * kSyncBlocks : 2 * kSyncBlocks + 9;
    EXPECT_EQ(seen[i].waveBytes, kWaveHeaderBytes + blocks * kBlockBytes) << i;
    EXPECT_EQ(seen[i].timeBytes, blocks * kLongTimeRecordBytes) << i;
  }
  // A sync in mid-recording sees the provisional size in the header.
  EXPECT_EQ(seen[0].headerAudioBytes, kProvisionalAudioBytes);
  EXPECT_EQ(seen[2].headerAudioBytes, (2 * kSyncBlocks + 9) * kBlockBytes)
      << "the last sync takes the final header";
}

TEST_F(RecordingSyncTest, EachRecordingCountsItsAudioFromItsStart) {
  CRecordingWriter writer(kMostAudioBytes, Recorder());
  ASSERT_EQ(writer.Create(folder.Path(""), kBegin), std::nullopt);
  AppendBlocks(&writer, kSyncBlocks - 1);
  // Close drops the recording without finishing it. Removing both files lets the second Create
  // take the plain name again, which is the name Recorder compares against.
  writer.Close();
  std::filesystem::remove(folder.Path("1114221320.wav"));
  std::filesystem::remove(folder.Path("1114221320.tim"));
  ASSERT_EQ(writer.Create(folder.Path(""), kBegin), std::nullopt);
  AppendBlocks(&writer, kSyncBlocks - 1);
  // If the count had carried over from the first recording, a sync would already have been
  // requested here.
  EXPECT_TRUE(seen.empty());
  AppendBlocks(&writer, 1);
  EXPECT_EQ(seen.size(), 1u);
}

// A sync function that holds the sync thread until released, as a slow disk
// would, and notes which file each call synced.
class CSlowDisk {
 public:
  // Each call records its inode under the mutex, marks entered, then spins until released;
  // returning 0 stands for a successful sync.
  CSyncThread::CSyncFunction Function() {
    return [this](int fd) {
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_synced.push_back(InodeOf(fd));
      }
      entered.store(true);
      while (!released.load()) std::this_thread::sleep_for(1ms);
      return 0;
    };
  }
  // Waits up to about five seconds for the first sync call to start.
  bool WaitEntered() {
    for (int i = 0; i < 5000 && !entered.load(); ++i) std::this_thread::sleep_for(1ms);
    return entered.load();
  }
  std::vector<ino_t> Synced() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_synced;
  }

  std::atomic<bool> entered{false};
  std::atomic<bool> released{false};

 private:
  std::mutex m_mutex;
  std::vector<ino_t> m_synced;
};

// Releases the slow disk at its end, or after a while whatever happens, so a
// caller that wrongly waits for the disk shows as slow instead of hanging.
class CReleaseLater {
 public:
  // The thread polls until released or until three seconds pass, then sets released itself, so a
  // test that blocks on the disk still ends.
  explicit CReleaseLater(CSlowDisk* disk)
      : m_disk(disk), m_thread([disk] {
          const auto deadline = std::chrono::steady_clock::now() + 3s;
          while (!disk->released.load() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
          }
          disk->released.store(true);
        }) {}
  // Setting released before the join lets the thread stop at once instead of waiting out its
  // deadline.
  ~CReleaseLater() {
    m_disk->released.store(true);
    m_thread.join();
  }

 private:
  CSlowDisk* m_disk;
  std::thread m_thread;
};

TEST_F(RecordingSyncTest, SyncThreadSyncsWaveThenTimeWithoutHoldingUpTheCaller) {
  const int openBefore = OpenDescriptors();
  folder.WriteBytes("a.wav", "wave");
  folder.WriteBytes("a.tim", "time");
  CSlowDisk disk;
  {
    // release is declared after sync, so it is destroyed first and frees the disk before
    // CSyncThread's destructor runs.
    CSyncThread sync(disk.Function());
    CReleaseLater release(&disk);
    const auto start = std::chrono::steady_clock::now();
    {
      // Closed while the thread still holds the files: it has its own
      // descriptors, and leaves the recording's lock to the recording.
      CByteFile wave;
      CByteFile time;
      ASSERT_TRUE(wave.Open(folder.Path("a.wav"), CByteFile::CMode::kUpdate));
      ASSERT_TRUE(time.Open(folder.Path("a.tim"), CByteFile::CMode::kUpdate));
      sync.Request(wave.Fd(), time.Fd());
      ASSERT_TRUE(disk.WaitEntered());
      // Taken while the first is under way; the third finds it still waiting.
      sync.Request(wave.Fd(), time.Fd());
      sync.Request(wave.Fd(), time.Fd());
    }
    CByteFile again;
    // Reopening in update mode succeeds only if closing the pair left no lock held, although the
    // thread still has the files open.
    EXPECT_TRUE(again.Open(folder.Path("a.wav"), CByteFile::CMode::kUpdate)) << "still locked";
    // The disk is held until the scope ends, so any request that waited on it would run into the
    // three-second release.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "a request waited for the disk";
    EXPECT_FALSE(disk.released.load());
    // The thread is still inside the first sync, so it is not idle.
    EXPECT_FALSE(sync.Idle());
  }
  const ino_t wave = InodeOf(folder.Path("a.wav"));
  const ino_t time = InodeOf(folder.Path("a.tim"));
  // Four calls with wave before time each time: the first request, then a single sync for the two
  // requests queued while it ran.
  EXPECT_EQ(disk.Synced(), (std::vector<ino_t>{wave, time, wave, time}));
  // Counted after the thread has been destroyed.
  EXPECT_EQ(OpenDescriptors(), openBefore) << "every descriptor of the thread is closed";
}

TEST_F(RecordingSyncTest, RecordingFinishesWhileTheDiskIsSlowToSync) {
  CSlowDisk disk;
  CSyncThread sync(disk.Function());
  {
    CReleaseLater release(&disk);
    CRecordingWriter writer(kMostAudioBytes,
                            [&sync](int waveFd, int timeFd) { sync.Request(waveFd, timeFd); });
    ASSERT_EQ(writer.Create(folder.Path(""), kBegin), std::nullopt);
    const auto start = std::chrono::steady_clock::now();
    // Passing kSyncBlocks makes one request, and the thread then blocks inside the slow sync.
    AppendBlocks(&writer, kSyncBlocks + 3);
    ASSERT_TRUE(disk.WaitEntered());
    // Finish must return while the disk is still held, writing the final header without waiting
    // for the sync.
    ASSERT_EQ(writer.Finish(), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "the writer waited for the disk";
    EXPECT_FALSE(disk.released.load());
  }
  // Read once the disk is released; the contents come from the writer's own writes.
  const std::string wave = folder.ReadBytes("1114221320.wav");
  ASSERT_EQ(wave.size(), kWaveHeaderBytes + (kSyncBlocks + 3) * kBlockBytes);
  // The final header's audio size covers every appended block.
  EXPECT_EQ(
      GetLittleEndian<std::uint32_t>(reinterpret_cast<const unsigned char*>(wave.data()) + 42),
      (kSyncBlocks + 3) * kBlockBytes);
  EXPECT_EQ(folder.ReadBytes("1114221320.tim").size(),
            static_cast<std::size_t>((kSyncBlocks + 3) * kLongTimeRecordBytes));
}

}  // namespace
}  // namespace harkdeck
