/*
 * Runs harkdeck-tool's command line and maps each outcome to an exit status. RunCommand parses the
 * options, answers help, version and parse errors, and sends each command to its handler. Index,
 * export and info share RunReadingCommand, which opens the recording once. RunTool flushes the
 * output at the end, so a failed write turns any status into an input fault.
 */
#include "tool/run_tool.h"

#include <ctime>
#include <filesystem>

#include "tool/export.h"
#include "tool/index.h"
#include "tool/info.h"
#include "tool/prune.h"
#include "tool/recording.h"
#include "tool/repair.h"
#include "tool/room/room_server.h"
#include "tool/tool_options.h"

namespace harkdeck {

namespace {

int RunReadingCommand(const CToolOptions& options, std::ostream& out, std::ostream& err) {
  // Only info can do without a time file.
  const CTimeFileNeed need =
      options.command == CToolCommand::kInfo ? CTimeFileNeed::kOptional : CTimeFileNeed::kRequired;
  CRecording recording;
  std::string error;
  if (!OpenRecording(options.wavePath, options.timePath, CByteFile::CMode::kRead, need, recording,
                     error)) {
    err << error << '\n';
    return kToolInputFault;
  }
  if (options.command != CToolCommand::kInfo) {
    // Info prints no recording warnings; the other reading commands print them before working.
    for (const std::string& warning : RecordingWarnings(recording)) err << warning << '\n';
  }
  bool done = false;
  switch (options.command) {
    case CToolCommand::kIndex:
      done = WriteIndex(recording, options.format, options.level, out, error);
      break;
    case CToolCommand::kInfo:
      done = WriteInfo(recording, out, error);
      break;
    case CToolCommand::kExport:
      if (!std::filesystem::is_directory(options.outFolder)) {
        err << options.outFolder << " is no folder.\n";
        return kToolInputFault;
      }
      // Export returns here, skipping the flush and error line below; its functions write their
      // own messages to err.
      return (options.each ? ExportEach(recording, options.level, options.outFolder, out, err)
                           : ExportRange(recording, options.range, options.outFolder, out, err))
                 ? kToolDone
                 : kToolInputFault;
    // RunCommand sends none of these here, so done stays false.
    case CToolCommand::kRepair:
    case CToolCommand::kPrune:
    case CToolCommand::kServe:
    case CToolCommand::kNone:
      break;
  }
  // Output is flushed before any error line is written to err.
  out.flush();
  if (!done) err << error << '\n';
  return done ? kToolDone : kToolInputFault;
}

int RunCommand(const std::vector<std::string>& arguments, const std::string& version,
               std::ostream& out, std::ostream& err) {
  // Help is answered before version, and both before any parse error.
  const CToolOptions options = ParseToolOptions(arguments);
  if (options.help) {
    out << ToolUsageText();
    return kToolDone;
  }
  if (options.version) {
    out << "harkdeck-tool " << version << '\n';
    return kToolDone;
  }
  if (!options.error.empty()) {
    err << "harkdeck-tool: " << options.error << "\nTry harkdeck-tool --help.\n";
    return kToolUsageFault;
  }
  switch (options.command) {
    case CToolCommand::kRepair:
      return RepairRecording(options.wavePath, options.timePath, options.dryRun, out, err)
                 ? kToolDone
                 : kToolInputFault;
    case CToolCommand::kPrune:
      // The current time and FreeSpaceOf are handed in, so pruning takes both from its caller.
      return PruneRecordings(options.folder, options.prune, options.dryRun, std::time(nullptr),
                             FreeSpaceOf, out, err)
                 ? kToolDone
                 : kToolInputFault;
    case CToolCommand::kServe:
      return RunServe(options.serve, options.level, out, err);
    case CToolCommand::kIndex:
    case CToolCommand::kExport:
    case CToolCommand::kInfo:
      return RunReadingCommand(options, out, err);
    case CToolCommand::kNone:
      break;
  }
  // No command is a usage fault.
  return kToolUsageFault;
}

}  // namespace

int RunTool(const std::vector<std::string>& arguments, const std::string& version,
            std::ostream& out, std::ostream& err) {
  const int status = RunCommand(arguments, version, out, err);
  // A flush failure overrides even a successful command's status.
  if (out.flush()) return status;
  err << "harkdeck-tool: writing the output failed (a full disk or a closed pipe?); what was "
         "written is incomplete.\n";
  return kToolInputFault;
}

}  // namespace harkdeck
