/*
 * Checks the settings store that keeps values in a file. OpenKey loads or creates that file and
 * reports whether it existed, the Read and Write calls work on the loaded values, and CloseKey
 * writes them back. Each test gets its own folder named after the test, cleared in the constructor
 * and removed in the destructor, so runs never see each other's files. A second store opened on
 * the same path shows what a write leaves on disk.
 */
#include "platform/posix/settings_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace harkdeck {
namespace {

class SettingsFileTest : public ::testing::Test {
 protected:
  SettingsFileTest() {
    folder = std::filesystem::temp_directory_path() /
             ("harkdeck-settings-" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears anything an aborted earlier run of the same test left behind.
    std::filesystem::remove_all(folder);
    // Both parent folders are missing at first, so the first OpenKey also has to create them for
    // the file to exist.
    path = (folder / "Ollirum/Harkdeck/1.5.conf").string();
  }
  ~SettingsFileTest() override { std::filesystem::remove_all(folder); }

  void WriteFile(const std::string& text) {
    // Makes the parent folders so a test can plant a file before any store opens it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
  }
  std::string ReadFile() const {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path folder;
  std::string path;
};

TEST_F(SettingsFileTest, FirstOpenCreatesAnEmptyKeyAndWritesSurviveReopen) {
  CSettingsFile store(path);
  // Starts true so the test shows that OpenKey sets it false for a new file.
  bool existed = true;
  ASSERT_TRUE(store.OpenKey(&existed));
  EXPECT_FALSE(existed);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(store.ReadInt("soundcard"), std::nullopt);
  store.WriteInt("soundcard", -1);
  store.WriteInt("levelslider", 42);
  ASSERT_TRUE(store.CloseKey());

  CSettingsFile again(path);
  ASSERT_TRUE(again.OpenKey(&existed));
  EXPECT_TRUE(existed);
  EXPECT_EQ(again.ReadInt("soundcard"), -1);
  EXPECT_EQ(again.ReadInt("levelslider"), 42);
  // The file carries the key path text, and no file with the .new suffix remains after CloseKey.
  EXPECT_NE(ReadFile().find("SOFTWARE\\Ollirum\\Harkdeck\\1.5"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

TEST(SettingsPathTest, AProfileKeepsAFileOfItsOwnBesideTheDefault) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // Copied now because setenv below may reuse the storage that getenv's pointer refers to.
  const std::string restore = saved != nullptr ? saved : "";
  setenv("XDG_CONFIG_HOME", "/tmp/conf", 1);
  EXPECT_EQ(CSettingsFile::DefaultPath(), "/tmp/conf/Ollirum/Harkdeck/1.5.conf");
  // A profile name goes before the .conf extension after a dash.
  EXPECT_EQ(CSettingsFile::DefaultPath("north"), "/tmp/conf/Ollirum/Harkdeck/1.5-north.conf");
  // Restores or unsets the variable so later tests see the environment unchanged.
  if (saved != nullptr) {
    setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

TEST_F(SettingsFileTest, StringsSurviveReopenOnOneLineEach) {
  CSettingsFile store(path);
  bool existed = true;
  ASSERT_TRUE(store.OpenKey(&existed));
  EXPECT_EQ(store.ReadString("soundcardname"), std::nullopt);
  // The value itself contains " = ", which must not split it.
  store.WriteString("soundcardname", "Built-in Audio = Analog Stereo");
  // The leading space is dropped and the line breaks fold, so " two\nlines\r\n" reads back as "two
  // lines" and the value stays on one line.
  store.WriteString("broken", " two\nlines\r\n");
  store.WriteString("empty", "");
  store.WriteInt("soundcard", 2);
  ASSERT_TRUE(store.CloseKey());

  CSettingsFile again(path);
  ASSERT_TRUE(again.OpenKey(&existed));
  EXPECT_EQ(again.ReadString("soundcardname"), "Built-in Audio = Analog Stereo");
  EXPECT_EQ(again.ReadString("broken"), "two lines");
  EXPECT_EQ(again.ReadString("empty"), "");
  EXPECT_EQ(again.ReadInt("soundcard"), 2);
  // A number written by WriteInt also reads back as text.
  EXPECT_EQ(again.ReadString("soundcard"), "2");
}

TEST_F(SettingsFileTest, MalformedValuesReadAsMissing) {
  // Lines without "=" or with an empty name sit among the values; 99999999999 is too large for
  // ReadInt, and "12abc" has trailing letters.
  WriteFile("soundcard=two\nlevelslider=99999999999\nother\n=5\nx=12abc\ny= 7 \n");
  CSettingsFile store(path);
  bool existed = false;
  ASSERT_TRUE(store.OpenKey(&existed));
  EXPECT_TRUE(existed);
  EXPECT_EQ(store.ReadInt("soundcard"), std::nullopt);
  EXPECT_EQ(store.ReadInt("levelslider"), std::nullopt);
  EXPECT_EQ(store.ReadInt("x"), std::nullopt);
  // Spaces around a number are allowed: " 7 " reads as 7.
  EXPECT_EQ(store.ReadInt("y"), 7);
}

TEST_F(SettingsFileTest, KeyThatIsAFolderCannotBeOpened) {
  // The settings path itself becomes a directory, so the store cannot open it as a file.
  std::filesystem::create_directories(path);
  CSettingsFile store(path);
  bool existed = false;
  EXPECT_FALSE(store.OpenKey(&existed));
}

TEST_F(SettingsFileTest, BinaryGarbageIsSurvived) {
  static const char kGarbage[] = "\0\xff\xfe=\x01\nsoundcard=1\n";
  // The length keeps the leading NUL byte, where building from the pointer alone would stop at it.
  WriteFile(std::string(kGarbage, sizeof kGarbage - 1));
  CSettingsFile store(path);
  bool existed = false;
  ASSERT_TRUE(store.OpenKey(&existed));
  // The line after the garbage is still read.
  EXPECT_EQ(store.ReadInt("soundcard"), 1);
}

}  // namespace
}  // namespace harkdeck
