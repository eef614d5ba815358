/*
 * Tests CByteFile and the helpers FileSize and OpenRegularFile on files in a CTempFolder. The
 * cases cover each open mode: kRead, kReadUnlocked, kCreateWrite, kCreateNew and kUpdate. They
 * check the locks that let several readers share a file while a writer holds it alone. They also
 * check that links, folders, fifos and missing paths are refused, how seeks and reads behave at
 * the ends of a file, and that a file that was never opened fails every call.
 */
#include "files/byte_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "tests/unit/temp_folder.h"

namespace harkdeck {
namespace {

TEST(ByteFileTest, CreateTruncatesAndReadsBackWithSeeksFromStartAndCurrent) {
  CTempFolder folder;
  folder.WriteBytes("a.bin", "old contents that must go");
  CByteFile file;
  // kCreateWrite truncates the old contents, so Length is 0 before anything is written.
  ASSERT_TRUE(file.Open(folder.Path("a.bin"), CByteFile::CMode::kCreateWrite));
  EXPECT_EQ(file.Length(), 0);
  ASSERT_TRUE(file.Write("0123456789", 10));
  EXPECT_EQ(file.Position(), 10);
  EXPECT_EQ(file.Length(), 10);
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(FileSize(folder.Path("a.bin")), 10u);

  ASSERT_TRUE(file.Open(folder.Path("a.bin"), CByteFile::CMode::kRead));
  EXPECT_EQ(file.Seek(6, CByteFile::COrigin::kBegin), 6);
  // Seeking 6 from the start and then -4 from there lands at 2; reading 3 bytes gives "234" and
  // leaves 5 bytes, "56789".
  EXPECT_EQ(file.Seek(-4, CByteFile::COrigin::kCurrent), 2);
  char bytes[20] = {};
  EXPECT_EQ(file.Read(bytes, 3), 3u);
  EXPECT_EQ(std::string(bytes, 3), "234");
  EXPECT_EQ(file.Read(bytes, sizeof bytes), 5u) << "a read stops at the end of the file";
  EXPECT_EQ(file.Read(bytes, sizeof bytes), 0u);
  // From position 10, a seek of -20 would reach -10: it fails with -1 and leaves the position at
  // 10.
  EXPECT_EQ(file.Seek(-20, CByteFile::COrigin::kCurrent), -1) << "no seek before the start";
  EXPECT_EQ(file.Position(), 10);
  EXPECT_FALSE(file.Write("x", 1)) << "opened for reading only";
}

TEST(ByteFileTest, SecondOpenOfAHeldFileFailsUntilTheFirstIsClosed) {
  CTempFolder folder;
  const std::string path = folder.Path("held.wav");
  // Held through unique_ptr so that reset can destroy the first file halfway through the test.
  auto first = std::make_unique<CByteFile>();
  ASSERT_TRUE(first->Open(path, CByteFile::CMode::kCreateWrite));
  ASSERT_TRUE(first->Write("abc", 3));

  CByteFile second;
  EXPECT_FALSE(second.Open(path, CByteFile::CMode::kRead));
  // The refused kCreateWrite must fail before truncating, so the held file keeps its 3 bytes.
  EXPECT_FALSE(second.Open(path, CByteFile::CMode::kCreateWrite));
  EXPECT_EQ(FileSize(path), 3u) << "a refused create must not truncate the held file";

  first.reset();  // destruction closes and releases
  EXPECT_TRUE(second.Open(path, CByteFile::CMode::kRead));
}

TEST(ByteFileTest, ReadersShareAFileAndAWriterExcludesThem) {
  CTempFolder folder;
  const std::string path = folder.Path("shared.wav");
  folder.WriteBytes("shared.wav", "abc");
  CByteFile first, second, writer;
  ASSERT_TRUE(first.Open(path, CByteFile::CMode::kRead));
  EXPECT_TRUE(second.Open(path, CByteFile::CMode::kRead)) << "two readers at once";
  // Two kRead opens share the file, but kUpdate is refused while either reader is open.
  EXPECT_FALSE(writer.Open(path, CByteFile::CMode::kUpdate)) << "no writer while one reads";
  first.Close();
  second.Close();
  ASSERT_TRUE(writer.Open(path, CByteFile::CMode::kUpdate));
  // Once the writer holds the file, both a reader and a second writer are refused.
  EXPECT_FALSE(first.Open(path, CByteFile::CMode::kRead)) << "no reader while one writes";
  EXPECT_FALSE(second.Open(path, CByteFile::CMode::kUpdate));
}

TEST(ByteFileTest, CreateNewTakesOnlyAFreeNameAndFollowsNoLink) {
  CTempFolder folder;
  folder.WriteBytes("taken.wav", "keep");
  CByteFile file;
  EXPECT_FALSE(file.Open(folder.Path("taken.wav"), CByteFile::CMode::kCreateNew));
  // The failed create leaves errno at EEXIST and the existing file untouched.
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(folder.ReadBytes("taken.wav"), "keep");
  std::filesystem::create_symlink(folder.Path("target.wav"), folder.Path("link.wav"));
  // The link points at a file that does not exist; kCreateNew refuses it and does not create the
  // target through it.
  EXPECT_FALSE(file.Open(folder.Path("link.wav"), CByteFile::CMode::kCreateNew));
  EXPECT_FALSE(std::filesystem::exists(folder.Path("target.wav")));
  ASSERT_TRUE(file.Open(folder.Path("new.wav"), CByteFile::CMode::kCreateNew));
  EXPECT_TRUE(file.Write("x", 1));
}

TEST(ByteFileTest, OnlyExistingRegularFilesOpenForReading) {
  CTempFolder folder;
  CByteFile file;
  EXPECT_FALSE(file.Open(folder.Path("missing.wav"), CByteFile::CMode::kRead));
  std::filesystem::create_directory(folder.Path("dir.wav"));
  EXPECT_FALSE(file.Open(folder.Path("dir.wav"), CByteFile::CMode::kRead));
  EXPECT_FALSE(file.Open(folder.Path("dir.wav"), CByteFile::CMode::kCreateWrite));
  ASSERT_EQ(::mkfifo(folder.Path("pipe.wav").c_str(), 0600), 0);
  // The fifo is refused at once; the open must not block waiting for a writer.
  EXPECT_FALSE(file.Open(folder.Path("pipe.wav"), CByteFile::CMode::kRead))
      << "refused at once, not left waiting for a writer";
  EXPECT_FALSE(file.Open(folder.Path("no/such/folder.wav"), CByteFile::CMode::kCreateWrite));
  EXPECT_FALSE(file.IsOpen());
  // FileSize gives nullopt for a path that does not exist, rather than 0.
  EXPECT_EQ(FileSize(folder.Path("missing.wav")), std::nullopt);
}

// The listening room reads what the recorder holds and must never hold it back.
TEST(ByteFileTest, UnlockedReaderNeitherWaitsForNorBlocksTheWriter) {
  CTempFolder folder;
  const std::string path = folder.Path("live.wav");
  CByteFile writer;
  ASSERT_TRUE(writer.Open(path, CByteFile::CMode::kCreateWrite));
  ASSERT_TRUE(writer.Write("abc", 3));

  CByteFile reader;
  // kReadUnlocked opens even though the writer still holds the file.
  ASSERT_TRUE(reader.Open(path, CByteFile::CMode::kReadUnlocked));
  char bytes[8] = {};
  EXPECT_EQ(reader.Read(bytes, sizeof bytes), 3u);
  EXPECT_FALSE(reader.Write("x", 1)) << "opened for reading only";

  writer.Close();
  // The writer can reopen in kUpdate while the unlocked reader is still open.
  EXPECT_TRUE(writer.Open(path, CByteFile::CMode::kUpdate)) << "the reader holds no lock";
  CByteFile shared;
  EXPECT_FALSE(shared.Open(path, CByteFile::CMode::kRead)) << "the writer's lock still stands";
}

TEST(ByteFileTest, UnlockedReaderOpensOnlyRegularFilesAndFollowsNoLink) {
  CTempFolder folder;
  folder.WriteBytes("target.wav", "abc");
  std::filesystem::create_symlink(folder.Path("target.wav"), folder.Path("link.wav"));
  std::filesystem::create_directory(folder.Path("dir.wav"));
  ASSERT_EQ(::mkfifo(folder.Path("pipe.wav").c_str(), 0600), 0);
  CByteFile file;
  // A link, a folder, a fifo and a missing name are each refused in kReadUnlocked mode.
  for (const char* name : {"link.wav", "dir.wav", "pipe.wav", "missing.wav"}) {
    EXPECT_FALSE(file.Open(folder.Path(name), CByteFile::CMode::kReadUnlocked)) << name;
  }
  EXPECT_TRUE(file.Open(folder.Path("target.wav"), CByteFile::CMode::kReadUnlocked));
}

// Opened without waiting, but left blocking, as a regular file's reads expect.
TEST(ByteFileTest, OpenedDescriptorIsNotLeftNonBlocking) {
  CTempFolder folder;
  folder.WriteBytes("a.txt", "arm:\n");
  // OpenRegularFile returns a raw descriptor; whatever flags it used to open, O_NONBLOCK must be
  // clear on the result.
  const int fd = OpenRegularFile(folder.Path("a.txt"), O_RDONLY, CFileLock::kExclusive);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  ::close(fd);
}

TEST(ByteFileTest, UpdateKeepsContentWritesInPlaceAndTruncates) {
  CTempFolder folder;
  CByteFile file;
  EXPECT_FALSE(file.Open(folder.Path("missing.wav"), CByteFile::CMode::kUpdate))
      << "update never creates";
  folder.WriteBytes("a.bin", "0123456789");
  ASSERT_TRUE(file.Open(folder.Path("a.bin"), CByteFile::CMode::kUpdate));
  EXPECT_EQ(file.Length(), 10);
  ASSERT_EQ(file.Seek(2, CByteFile::COrigin::kBegin), 2);
  ASSERT_TRUE(file.Write("ab", 2));
  ASSERT_TRUE(file.Truncate(7));
  // Seek to 2 and write "ab", leaving the position at 4; truncating to 7 keeps it there, so the
  // file reads "01ab456".
  EXPECT_EQ(file.Position(), 4);
  CByteFile second;
  // The open update holds the file alone, so a second kUpdate is refused.
  EXPECT_FALSE(second.Open(folder.Path("a.bin"), CByteFile::CMode::kUpdate));
  file.Close();
  EXPECT_EQ(folder.ReadBytes("a.bin"), "01ab456");

  ASSERT_TRUE(file.Open(folder.Path("a.bin"), CByteFile::CMode::kRead));
  // Truncate fails on a read-only file, and Length stays 7.
  EXPECT_FALSE(file.Truncate(0)) << "opened for reading only";
  EXPECT_EQ(file.Length(), 7);
}

// A file that was never opened returns 0 from Read, false from Write and Truncate, and -1 from
// Seek, Position and Length.
TEST(ByteFileTest, AClosedFileAnswersEveryCallWithFailure) {
  CByteFile file;
  char byte = 0;
  EXPECT_EQ(file.Read(&byte, 1), 0u);
  EXPECT_FALSE(file.Write(&byte, 1));
  EXPECT_EQ(file.Seek(0, CByteFile::COrigin::kBegin), -1);
  EXPECT_EQ(file.Position(), -1);
  EXPECT_EQ(file.Length(), -1);
  EXPECT_FALSE(file.Truncate(0));
}

}  // namespace
}  // namespace harkdeck
