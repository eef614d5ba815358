/*
 * Gives each test its own folder under the system temp directory, named from the process id, suite
 * and test, cleared before use and removed together with the object. ReadWholeFile and the byte
 * helpers read and write whole files in that folder.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace harkdeck {

// A whole file's bytes; empty when it cannot be read.
inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder per test, removed afterwards.
class CTempFolder {
 public:
  CTempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "harkdeck-" + std::to_string(::getpid()) + "-" + info->test_suite_name() +
                       "-" + info->name();
    // Parameterized suite and test names contain '/', which would otherwise make nested folders.
    for (char& c : name) c = c == '/' ? '_' : c;
    m_path = std::filesystem::temp_directory_path() / name;
    // Clears anything left under the same name before the folder is created.
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ~CTempFolder() { std::filesystem::remove_all(m_path); }
  CTempFolder(const CTempFolder&) = delete;
  CTempFolder& operator=(const CTempFolder&) = delete;

  const std::filesystem::path& Folder() const { return m_path; }
  std::string Path(const std::string& name) const { return (m_path / name).string(); }

  void WriteBytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string ReadBytes(const std::string& name) const { return ReadWholeFile(Path(name)); }

 private:
  std::filesystem::path m_path;
};

}  // namespace harkdeck
