/*
 * Turns the folders named on the command line into channels, each with a URL-ready label and an
 * absolute folder path. Each folder is resolved with canonical and must be a directory; the first
 * bad one stops everything with a reason in error. Labels come from the folder's own name, and
 * clashes are numbered.
 */
#include "tool/room/channel_folders.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace harkdeck {

namespace {

// Letters, digits and "._-" stand in a URL as they are; anything else becomes '-'.
std::string LabelOf(const std::filesystem::path& folder) {
  std::string label = folder.filename().string();
  for (char& c : label) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-';
    // For example, "Marine VHF 16" becomes "Marine-VHF-16".
    if (!plain) c = '-';
  }
  // An empty name, as the root folder has, or a name made only of dots, becomes "recordings".
  if (label.find_first_not_of('.') == std::string::npos) label = "recordings";
  return label;
}

bool Taken(const CChannels& channels, const std::string& label) {
  return std::any_of(channels.begin(), channels.end(),
                     [&](const CChannel& channel) { return channel.label == label; });
}

}  // namespace

std::optional<CChannels> ChannelsOfFolders(const std::vector<std::string>& folders,
                                           std::string& error) {
  CChannels channels;
  for (const std::string& folder : folders) {
    std::error_code failure;
    const std::filesystem::path canonical = std::filesystem::canonical(folder, failure);
    if (failure) {
      error = folder + ": " + failure.message() + ". Name an existing folder of recordings.";
      return std::nullopt;
    }
    if (!std::filesystem::is_directory(canonical, failure)) {
      error = folder + " is not a folder. Name the folder that holds the recordings.";
      return std::nullopt;
    }
    const std::string base = LabelOf(canonical);
    std::string label = base;
    // Clashing labels take suffixes from 2 upward: three folders named "radio" become "radio",
    // "radio-2" and "radio-3".
    for (int number = 2; Taken(channels, label); ++number) {
      label = base + "-" + std::to_string(number);
    }
    // The root folder is stored as empty, so joining folder + "/" + name gives "/name" rather than
    // "//name".
    channels.push_back({label, canonical.string() == "/" ? "" : canonical.string()});
  }
  return channels;
}

}  // namespace harkdeck
