/*
 * Keeps the settings as a name-to-value map in memory. OpenKey loads the map from the file, or
 * creates the file with only the header line when it is missing, and the Read and Write calls use
 * the map alone. CloseKey writes the whole map back, sorted by name, only after a Write since
 * OpenKey, through a temporary file that is renamed over the old one.
 */
#include "platform/posix/settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/posix/home_path.h"

namespace harkdeck {

namespace {

constexpr const char* kKeyLine = "[HKEY_CURRENT_USER\\SOFTWARE\\Ollirum\\Harkdeck\\1.5]";

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Mode 0600 applies only when the file is created. Success needs every byte written, fsync and
// close, so CloseKey renames only a fully written temporary file.
bool WriteWhole(const std::string& path, const std::string& content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const bool ok = done == content.size() && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

}  // namespace

CSettingsFile::CSettingsFile(std::string path) : m_path(std::move(path)) {}

std::string CSettingsFile::DefaultPath(const std::string& profile) {
  const std::string folder = UserConfigFolder() + "/Ollirum/Harkdeck/";
  if (!profile.empty()) return folder + "1.5-" + profile + ".conf";
  return folder + "1.5.conf";
}

// Clearing first drops unsaved writes when the key is reopened. Empty lines, lines starting with
// '[' or '#', and lines without '=' are skipped, and a repeated name keeps its last value. A path
// that exists but is not a regular file fails.
bool CSettingsFile::OpenKey(bool* existedBefore) {
  m_values.clear();
  m_dirty = false;
  std::error_code error;
  const auto status = std::filesystem::status(m_path, error);
  if (std::filesystem::exists(status)) {
    if (!std::filesystem::is_regular_file(status)) return false;
    std::ifstream in(m_path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
      const auto equals = line.find('=');
      if (line.empty() || line[0] == '[' || line[0] == '#' || equals == std::string::npos) continue;
      // Only the first '=' splits the line, so " a = b=c " gives the name "a" and the value "b=c".
      m_values[Trim(line.substr(0, equals))] = Trim(line.substr(equals + 1));
    }
    *existedBefore = true;
    return true;
  }
  std::filesystem::create_directories(std::filesystem::path(m_path).parent_path(), error);
  *existedBefore = false;
  return WriteWhole(m_path, std::string(kKeyLine) + "\n");
}

// The whole value must parse: "12x", an empty value or a number outside int32 gives nothing rather
// than a partial number.
std::optional<std::int32_t> CSettingsFile::ReadInt(const std::string& name) {
  const auto found = m_values.find(name);
  if (found == m_values.end()) return std::nullopt;
  const std::string& text = found->second;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

void CSettingsFile::WriteInt(const std::string& name, std::int32_t value) {
  m_values[name] = std::to_string(value);
  m_dirty = true;
}

std::optional<std::string> CSettingsFile::ReadString(const std::string& name) {
  const auto found = m_values.find(name);
  if (found == m_values.end()) return std::nullopt;
  return found->second;
}

// One value a line, read back trimmed: line breaks become spaces, and the
// ends are trimmed here already so that what is read equals what was written.
void CSettingsFile::WriteString(const std::string& name, const std::string& value) {
  std::string line = value;
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  m_values[name] = Trim(line);
  m_dirty = true;
}

bool CSettingsFile::CloseKey() {
  if (!m_dirty) return true;
  m_dirty = false;
  std::ostringstream out;
  out << kKeyLine << '\n';
  for (const auto& [name, value] : m_values) out << name << '=' << value << '\n';
  const std::string temporary = m_path + ".new";
  if (!WriteWhole(temporary, out.str())) {
    std::remove(temporary.c_str());
    return false;
  }
  return std::rename(temporary.c_str(), m_path.c_str()) == 0;
}

}  // namespace harkdeck
