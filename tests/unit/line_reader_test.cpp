/*
 * Checks how CLineReader splits a file into pieces of at most 254 bytes with CRLF turned into LF.
 * It also checks rewinding, the exclusive open and the reasons given when an open fails. Each test
 * writes its bytes to script.txt in a per-test temporary folder, which the destructor removes.
 */
#include "script/line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <utility>
#include <vector>

namespace harkdeck {
namespace {

class LineReaderTest : public ::testing::Test {
 protected:
  LineReaderTest() {
    m_folder = std::filesystem::temp_directory_path() /
               ("harkdeck-line-reader-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
  }
  ~LineReaderTest() override { std::filesystem::remove_all(m_folder); }

  // Binary mode lets CR and NUL bytes reach the file unchanged, and truncation gives each case a
  // fresh file.
  std::string Write(const std::string& bytes) {
    auto path = (m_folder / "script.txt").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }

  // Stops at the first status other than kLine, so both end and error end the list.
  static std::vector<std::string> ReadAll(CLineReader& reader) {
    std::vector<std::string> pieces;
    std::string piece;
    while (reader.ReadString(&piece) == CLineReader::CReadStatus::kLine) pieces.push_back(piece);
    return pieces;
  }

  std::filesystem::path m_folder;
};

struct CPiecesCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> pieces;
};

TEST_F(LineReaderTest, PiecesAsRead) {
  const std::string x254(254, 'x');
  const std::string x253(253, 'x');
  // A piece ends after a line feed or once 254 bytes are taken. A CRLF yields a single LF, even
  // when the CR falls as the 255th byte and the LF starts the next piece, while a lone CR stays as
  // a byte.
  const std::vector<CPiecesCase> cases{
      {"lf lines", "a\nbc\n", {"a\n", "bc\n"}},
      {"crlf lines", "a\r\nbc\r\n", {"a\n", "bc\n"}},
      {"empty lines", "\n\r\n", {"\n", "\n"}},
      {"lone cr kept", "a\rb\n", {"a\rb\n"}},
      {"cr at the very end", "ab\r", {"ab\r"}},
      {"no final line feed", "arm:\nvoxon:", {"arm:\n", "voxon:"}},
      {"empty file", "", {}},
      {"300 characters",
       std::string(300, 'y') + "\n",
       {std::string(254, 'y'), std::string(46, 'y') + "\n"}},
      {"254 characters: the line feed does not fit", x254 + "\n", {x254, "\n"}},
      {"253 characters and crlf: the line feed fits", x253 + "\r\nz\n", {x253 + "\n", "z\n"}},
      {"crlf across the piece boundary", x254 + "\r\n", {x254, "\n"}},
      {"nul bytes are bytes", std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CLineReader reader;
    ASSERT_TRUE(reader.Open(Write(c.bytes)));
    EXPECT_EQ(ReadAll(reader), c.pieces);
    // After the last piece, ReadString reports kEnd and empties the string it was given.
    std::string piece = "stale";
    EXPECT_EQ(reader.ReadString(&piece), CLineReader::CReadStatus::kEnd);
    EXPECT_EQ(piece, "");
  }
}

TEST_F(LineReaderTest, SeekToBeginReadsTheFirstLineAgain) {
  CLineReader reader;
  ASSERT_TRUE(reader.Open(Write("one\r\ntwo\n")));
  EXPECT_EQ(ReadAll(reader).size(), 2u);
  ASSERT_TRUE(reader.SeekToBegin());
  std::string piece;
  ASSERT_EQ(reader.ReadString(&piece), CLineReader::CReadStatus::kLine);
  EXPECT_EQ(piece, "one\n");
}

TEST_F(LineReaderTest, OpenedWithoutSharing) {
  const auto path = Write("voxon:\n");
  CLineReader first;
  ASSERT_TRUE(first.Open(path));
  CLineReader second;
  // The first reader's hold on the file keeps a second reader out until Close.
  EXPECT_FALSE(second.Open(path)) << "a second open in the same process must fail";
  first.Close();
  EXPECT_FALSE(first.IsOpen());
  EXPECT_TRUE(second.Open(path));
}

TEST_F(LineReaderTest, OpenNeedsAnExistingRegularFile) {
  CLineReader reader;
  EXPECT_FALSE(reader.Open((m_folder / "missing.txt").string()));
  EXPECT_FALSE(reader.Open(m_folder.string()));
  EXPECT_FALSE(reader.IsOpen());
  std::string piece;
  EXPECT_EQ(reader.ReadString(&piece), CLineReader::CReadStatus::kError);
}

// A fifo's open would wait for a writer that may never come, and no signal
// could end that wait. Should the open wait after all, the test opens the
// writing end itself so that it fails instead of hanging.
TEST_F(LineReaderTest, FifoIsRefusedWithoutWaitingForAWriter) {
  const auto path = (m_folder / "fifo.txt").string();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  CLineReader reader;
  std::string failure;
  // Opens on another thread so that a blocking open cannot stall the test past the 5-second wait.
  auto opening = std::async(std::launch::async, [&] { return reader.Open(path, &failure); });
  if (opening.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    // A non-blocking write open succeeds once a reader is waiting on the fifo, which lets the
    // stuck open return.
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    opening.wait();
    if (writer >= 0) ::close(writer);
    FAIL() << "the open waited for a writer";
  }
  EXPECT_FALSE(opening.get());
  EXPECT_EQ(failure, "Not a regular file");
  EXPECT_FALSE(reader.IsOpen());
}

TEST_F(LineReaderTest, FailureSaysWhyTheFileDidNotOpen) {
  const auto path = Write("voxon:\n");
  CLineReader holder;
  ASSERT_TRUE(holder.Open(path));
  // The file held open by holder gives the "In use" reason; the other two reasons match the
  // standard error texts.
  const std::pair<std::string, std::string> cases[] = {
      {(m_folder / "missing.txt").string(), "No such file or directory"},
      {m_folder.string(), "Is a directory"},
      {path, "In use by another program"},
  };
  for (const auto& [name, reason] : cases) {
    CLineReader reader;
    std::string failure;
    EXPECT_FALSE(reader.Open(name, &failure)) << name;
    EXPECT_EQ(failure, reason) << name;
  }
}

TEST_F(LineReaderTest, ReopeningClosesTheFileFirst) {
  const auto path = Write("a\n");
  CLineReader reader;
  ASSERT_TRUE(reader.Open(path));
  // Opening again on the same reader closes its own file first, so its own hold does not make the
  // second open fail.
  EXPECT_TRUE(reader.Open(path)) << "its own lock must not keep it out";
}

}  // namespace
}  // namespace harkdeck
