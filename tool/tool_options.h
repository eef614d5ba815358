#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/block_level.h"
#include "files/time_value.h"
#include "tool/export.h"
#include "tool/index.h"
#include "tool/prune.h"
#include "tool/room/serve_options.h"

namespace harkdeck {

enum class CToolCommand { kNone, kIndex, kExport, kRepair, kInfo, kPrune, kServe };

struct CToolOptions {
  CToolCommand command = CToolCommand::kNone;
  bool help = false;
  bool version = false;
  std::string wavePath;
  // Empty: the time file named after the wave file.
  std::string timePath;
  CIndexFormat format = CIndexFormat::kText;
  // Blocks above this level are talk; 0 makes every block talk.
  int level = kDefaultVoxThreshold;
  bool each = false;
  CExportRange range;
  std::string outFolder = ".";
  bool dryRun = false;
  // prune: the folder of recordings and what to keep.
  std::string folder;
  CPruneRules prune;
  // serve: where to listen, the token and the folders.
  CServeOptions serve;
  // Set when the arguments cannot be used; says what is wrong.
  std::string error;
};

// The command comes first, then its options and the wave file in any order.
// --from and --to take a local date-time in the accepted form, as one
// argument or as the date and the time in two.
CToolOptions ParseToolOptions(const std::vector<std::string>& arguments);

// A local date-time in the accepted form, with the offset from UTC after it
// where the clock shows it twice, or a message in error that names the option.
std::optional<Time64> DateTimeArgument(const std::string& option, const std::string& text,
                                       std::string& error);

// What --help prints.
std::string ToolUsageText();

}  // namespace harkdeck
