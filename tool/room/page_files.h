#pragma once

#include <span>
#include <string_view>

namespace harkdeck {

// One file of the listening room's page, by its name in res/room/.
struct CPageFile {
  std::string_view name;
  std::string_view bytes;
};

// The page's files, built into the program (the definition is generated from
// res/room/ when the program is built).
std::span<const CPageFile> PageFiles();

}  // namespace harkdeck
