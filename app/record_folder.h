#pragma once

#include <string>
#include <vector>

namespace harkdeck {

// The recordings folder under a home path, ending with a separator; a
// profile's recordings are kept in a folder of its own inside it.
std::string RecordFolderFor(const std::string& homePath, const std::string& profile = {});

// The folders to examine, shortest first: the part before each separator
// after the first one.
std::vector<std::string> FolderLevels(const std::string& folder);

// Creates each level of folder that is missing, shortest first; a level that
// cannot be created is left for the file's creation to report.
void CreateFolderLevels(const std::string& folder);

}  // namespace harkdeck
