/*
 * Builds the recordings folder path and creates its missing levels one at a time, shortest first.
 */
#include "app/record_folder.h"

#include <filesystem>
#include <system_error>

namespace harkdeck {

std::string RecordFolderFor(const std::string& homePath, const std::string& profile) {
  std::string home = homePath;
  while (!home.empty() && home.back() == '/') home.pop_back();
  if (!profile.empty()) return home + "/Documents/Harkdeck/" + profile + "/";
  return home + "/Documents/Harkdeck/";
}

std::vector<std::string> FolderLevels(const std::string& folder) {
  std::vector<std::string> levels;
  auto at = folder.find('/');
  if (at == std::string::npos) return levels;
  // For "/home/x/D/" the levels are "/home", "/home/x" and "/home/x/D"; text after the last
  // separator is never a level.
  while ((at = folder.find('/', at + 1)) != std::string::npos)
    levels.push_back(folder.substr(0, at));
  return levels;
}

void CreateFolderLevels(const std::string& folder) {
  for (const auto& level : FolderLevels(folder)) {
    std::error_code error;
    // symlink_status does not follow links, so an existing link, even a dangling one, is left as
    // it is; errors stay in error.
    if (!std::filesystem::exists(std::filesystem::symlink_status(level, error))) {
      std::filesystem::create_directory(level, error);
    }
  }
}

}  // namespace harkdeck
