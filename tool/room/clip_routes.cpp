/*
 * Answers clip requests. The route captures a channel label and an extension. The handler checks
 * the channel and the from and to arguments, waits for the catalogue to catch up, and opens each
 * recording the catalogue reports as overlapping the range. It adds each one's in-range blocks to
 * a single plan, then streams either the wave or the time file. Each refusal is sent as text with
 * a status of 400, 404 or 500.
 */
#include "tool/room/clip_routes.h"

#include <memory>
#include <optional>
#include <string>

#include "files/datetime_text.h"
#include "files/wave_format.h"
#include "files/wave_header.h"
#include "tool/room/clip_plan.h"
#include "tool/room/served_content.h"
#include "tool/tool_options.h"

namespace harkdeck {

namespace {

void ClipRoute(CCatalogue& catalogue, const httplib::Request& req, httplib::Response& res) {
  const std::string label = req.matches[1].str();
  const std::string extension = req.matches[2].str();
  if (!catalogue.HasChannel(label)) {
    return RefuseWithText(res, 404,
                          "There is no channel \"" + label + "\"; /api/channels lists them.");
  }
  std::string error;
  // to is parsed only when from parsed, so error keeps the first argument's fault rather than
  // being overwritten by the second.
  const std::optional<Time64> from = DateTimeArgument("from", req.get_param_value("from"), error);
  const std::optional<Time64> to =
      from ? DateTimeArgument("to", req.get_param_value("to"), error) : std::nullopt;
  if (!from || !to) return RefuseWithText(res, 400, error);
  if (const auto fault = ClipRangeFault(*from, *to)) return RefuseWithText(res, 400, *fault);

  // A recording that grew or began since the last look is looked at first.
  catalogue.WaitUntilCurrent();
  const std::string folder = catalogue.FolderOf(label);
  const CExportRange range{*from, *to};
  const bool isWave = extension == "wav";
  CClipPlan plan;
  // A wave clip never uses the time list, so it is not kept.
  plan.keepTimes = !isWave;
  for (const CSummarisedRecording& found : catalogue.SummariesOverlapping(label, *from, *to)) {
    auto recording = std::make_shared<CRecording>();
    // One removed since is left out.
    if (!OpenRecording(folder + "/" + found.name, "", CByteFile::CMode::kReadUnlocked,
                       CTimeFileNeed::kRequired, *recording, error)) {
      continue;
    }
    // A recording that opened but could not be read to the end fails the whole answer, because the
    // clip would be missing blocks.
    if (!AddToClipPlan(recording, range, plan, error)) {
      return RefuseWithText(res, 500, error + " Try again.");
    }
  }
  if (plan.runs.empty()) {
    return RefuseWithText(res, 404,
                          "Nothing of " + label + " is recorded from " + FormatDateTime(*from) +
                              " to " + FormatDateTime(*to) + ".");
  }
  // The time file is refused alike: it would belong to no wave file.
  if (plan.Blocks() * kBlockBytes > kMostAudioBytes) {
    return RefuseWithText(res, 400,
                          "The range holds more than a wave file can size (4 GiB); ask for a "
                          "shorter range.");
  }
  // The checks above rule out both cases in which ClipWave returns nothing.
  const auto content = isWave ? ClipWave(plan) : ClipTimes(plan);
  // ClipFileName has already replaced every character other than letters, digits, '-', '_' and
  // '.', so wrapping the name in quotes is enough.
  res.set_header("Content-Disposition",
                 "attachment; filename=\"" + ClipFileName(label, *from, extension) + "\"");
  AnswerWithContent(req, res, content, isWave ? "audio/wav" : "application/octet-stream");
}

}  // namespace

void AddClipRoutes(httplib::Server& server, CCatalogue& catalogue) {
  // [^/]+ keeps the label to one path segment, and only the two extensions match this route.
  server.Get(R"(/clip/([^/]+)\.(wav|tim))",
             [&catalogue](const httplib::Request& req, httplib::Response& res) {
               ClipRoute(catalogue, req, res);
             });
}

}  // namespace harkdeck
