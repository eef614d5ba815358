/*
 * Serves the room's JSON API from the catalogue. Each route first asks the catalogue for a rescan
 * without waiting for it, so it answers from whatever the last finished scan holds. ChannelOf
 * validates the channel parameter shared by /api/day, /api/locate and /api/live and writes the
 * error answer itself, so those routes simply return when it yields nothing. File links are built
 * by AddFilePaths with percent-encoded segments, and /api/live reads the newest recording's files
 * directly because its cached summary may lag behind the recorder.
 */
#include "tool/room/api_routes.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "files/byte_file.h"
#include "files/datetime_text.h"
#include "files/recording_names.h"
#include "files/time_file.h"
#include "files/wave_format.h"
#include "files/wave_header.h"
#include "tool/json_writer.h"
#include "tool/recording.h"
#include "tool/report_text.h"
#include "tool/tool_options.h"

namespace harkdeck {

namespace {

using CJson = nlohmann::ordered_json;

void Answer(httplib::Response& response, int status, const CJson& body) {
  // Every answer, errors included, goes through here as JSON, so a client can always parse the
  // body.
  response.status = status;
  response.set_content(JsonText(body), "application/json");
}

void Refuse(httplib::Response& response, int status, const std::string& reason) {
  Answer(response, status, {{"error", reason}});
}

// A path segment with every byte but the unreserved ones percent-encoded.
std::string PathSegment(const std::string& text) {
  // Only the unreserved characters pass as they are; every other byte, including each byte of a
  // multibyte character, becomes %XX. For example, a space becomes "%20" and "/" becomes "%2F", so
  // a name can never add a path level.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 15];
    }
  }
  return encoded;
}

// wav and tim: where the file routes serve a recording's two files.
void AddFilePaths(CJson& json, const std::string& label, const std::string& waveName) {
  // The label and the file names are encoded separately, so the two slashes are the only
  // separators in the path.
  const std::string base = "/recordings/" + PathSegment(label) + "/";
  json["wav"] = base + PathSegment(waveName);
  json["tim"] = base + PathSegment(TimeFilePathFor(waveName));
}

// The channel a request names, or nothing after answering it.
std::optional<std::string> ChannelOf(CCatalogue& catalogue, const httplib::Request& request,
                                     httplib::Response& response) {
  const std::string label = request.get_param_value("channel");
  // An empty parameter and an absent one look the same here, and both are answered with 400.
  if (label.empty()) {
    Refuse(response, 400, "Name a channel: channel=LABEL, as /api/channels lists them.");
    return std::nullopt;
  }
  if (!catalogue.HasChannel(label)) {
    Refuse(response, 404, "There is no channel \"" + label + "\"; /api/channels lists them.");
    return std::nullopt;
  }
  return label;
}

void ChannelsRoute(CCatalogue& catalogue, httplib::Response& response) {
  CJson channels = CJson::array();
  for (const CChannel& channel : catalogue.Channels()) {
    CJson days = CJson::array();
    // A channel whose recordings are not summarised yet lists no days, since days come only from
    // summarised entries.
    for (const CLocalDay& day : catalogue.Days(channel.label)) days.push_back(DayText(day));
    channels.push_back({{"label", channel.label}, {"days", std::move(days)}});
  }
  // progress lets a client see how far the first summarising has come, with recordings found and
  // the number of those already summarised.
  Answer(response, 200,
         {{"zone", TimeZoneName()},
          {"progress",
           {{"recordings", catalogue.RecordingsFound()},
            {"summarised", catalogue.RecordingsSummarised()}}},
          {"channels", std::move(channels)}});
}

void DayRoute(CCatalogue& catalogue, const httplib::Request& request, httplib::Response& response) {
  const std::optional<std::string> label = ChannelOf(catalogue, request, response);
  if (!label) return;
  const std::string date = request.get_param_value("date");
  const std::optional<CLocalDay> day = ParseDayText(date);
  // A date that parses but has no day span, such as one outside the accepted years, is refused
  // with the same 400 as text that does not parse.
  const std::optional<CDaySpan> span = day ? DaySpanOf(*day) : std::nullopt;
  if (!span) {
    Refuse(response, 400,
           "date wants a day such as \"2026-07-03\" from 1970 to 3000, not \"" + date + "\".");
    return;
  }
  // Minutes are summed across recordings by their start time, so two recordings overlapping the
  // same minute give one row. The std::map also makes the rows come out in time order.
  std::map<Time64, CMinuteTalk> minutes;
  CJson recordings = CJson::array();
  CJson transmissions = CJson::array();
  for (const auto& [name, summary] :
       catalogue.SummariesOverlapping(*label, span->start, span->end)) {
    for (const CMinuteTalk& minute : summary.minutes) {
      // A recording that crosses midnight contributes only its minutes inside [start, end) of the
      // asked day.
      if (minute.minuteTime < span->start || minute.minuteTime >= span->end) continue;
      CMinuteTalk& total = minutes[minute.minuteTime];
      total.minuteTime = minute.minuteTime;
      total.recorded += minute.recorded;
      total.talk += minute.talk;
    }
    CJson recording = {{"name", name}};
    AddFilePaths(recording, *label, name);
    recording.update({{"record_bytes", summary.recordBytes},
                      {"blocks", summary.blocks},
                      {"first", FormatDateTime(summary.first)},
                      {"first_time", summary.first},
                      {"last", FormatDateTime(summary.last)},
                      {"last_time", summary.last}});
    recordings.push_back(std::move(recording));
    for (const CTransmission& t : summary.AllTransmissions()) {
      // A transmission is kept if it overlaps the day at all. Its end counts as inclusive here, so
      // one ending exactly at the day's start is still listed.
      if (t.start >= span->end || t.end < span->start) continue;
      transmissions.push_back({{"recording", name},
                               {"start", FormatDateTime(t.start)},
                               {"start_time", t.start},
                               {"end", FormatDateTime(t.end)},
                               {"end_time", t.end},
                               {"seconds", BlockSeconds(t.blocks)},
                               {"first_block", t.firstBlock},
                               {"blocks", t.blocks}});
    }
  }
  // Transmissions are gathered recording by recording, so they are sorted by start time across all
  // recordings. The stable sort keeps recording order for equal starts.
  std::stable_sort(transmissions.begin(), transmissions.end(), [](const CJson& a, const CJson& b) {
    return a["start_time"].get<Time64>() < b["start_time"].get<Time64>();
  });
  CJson minuteRows = CJson::array();
  for (const auto& [time, minute] : minutes) {
    minuteRows.push_back(
        {{"minute_time", time}, {"recorded", minute.recorded}, {"talk", minute.talk}});
  }
  Answer(response, 200,
         {{"channel", *label},
          {"date", DayText(*day)},
          {"start", FormatDateTime(span->start)},
          {"start_time", span->start},
          {"end", FormatDateTime(span->end)},
          {"end_time", span->end},
          {"utc_offset", UtcOffsetText(span->start)},
          {"minutes", std::move(minuteRows)},
          {"recordings", std::move(recordings)},
          {"transmissions", std::move(transmissions)}});
}

void LocateRoute(CCatalogue& catalogue, const httplib::Request& request,
                 httplib::Response& response) {
  const std::optional<std::string> label = ChannelOf(catalogue, request, response);
  if (!label) return;
  std::string error;
  // DateTimeArgument fills error with the reason when the text is not a date-time, and that reason
  // is passed on unchanged.
  const std::optional<Time64> at = DateTimeArgument("at", request.get_param_value("at"), error);
  if (!at) {
    Refuse(response, 400, error);
    return;
  }
  // found may lie in a later recording than the one covering at, if nothing was recorded at that
  // exact time.
  const std::optional<CLocatedBlock> found = catalogue.Locate(*label, *at);
  if (!found) {
    Refuse(response, 404,
           "Nothing of " + *label + " is recorded at or after " + FormatDateTime(*at) + ".");
    return;
  }
  CJson json = {{"recording", found->name}};
  AddFilePaths(json, *label, found->name);
  json.update({{"record_bytes", found->recordBytes},
               {"block", found->block},
               {"time", FormatDateTime(found->time)},
               {"time_time", found->time}});
  Answer(response, 200, json);
}

// The blocks of a recording that have both their audio and their record on
// disk now, and the last of those records; the recorder may be writing both
// files, so they are read without a lock and only whole blocks count.
struct CBlocksOnDisk {
  std::int64_t blocks = 0;
  Time64 last = 0;
};

// Opening with kReadUnlocked and the time file required means a recording without its time file
// yields nothing, and the route answers 404.
std::optional<CBlocksOnDisk> BlocksOnDisk(const std::string& wavePath) {
  CRecording recording;
  std::string error;
  if (!OpenRecording(wavePath, "", CByteFile::CMode::kReadUnlocked, CTimeFileNeed::kRequired,
                     recording, error)) {
    return std::nullopt;
  }
  // DatedBlocks gives the count of blocks that have both their audio and their record, so an audio
  // block still being written, or a half-written record, is not counted.
  CBlocksOnDisk found{recording.DatedBlocks()};
  if (found.blocks == 0) return found;
  unsigned char record[kLongTimeRecordBytes];
  // The last whole record starts at (blocks - 1) × recordSize. For example, 10 blocks with 8-byte
  // records put it at offset 72. A short read means the file changed underneath, and the route
  // answers 404.
  const auto at = static_cast<off_t>((found.blocks - 1) * recording.recordSize);
  if (::pread(recording.time.Fd(), record, static_cast<std::size_t>(recording.recordSize), at) !=
      recording.recordSize) {
    return std::nullopt;
  }
  found.last = DecodeTimeRecord(record, recording.recordSize);
  return found;
}

void LiveRoute(CCatalogue& catalogue, const httplib::Request& request,
               httplib::Response& response) {
  const std::optional<std::string> label = ChannelOf(catalogue, request, response);
  if (!label) return;
  const std::vector<CLocalDay> days = catalogue.Days(*label);
  // Only recordings reaching into the channel's last day with a block are considered, from that
  // day's start onward with no upper bound.
  const std::optional<CDaySpan> span = days.empty() ? std::nullopt : DaySpanOf(days.back());
  const std::vector<CSummarisedRecording> latest =
      span ? catalogue.SummariesOverlapping(*label, span->start, std::numeric_limits<Time64>::max())
           : std::vector<CSummarisedRecording>{};
  if (latest.empty()) {
    Refuse(response, 404, "Nothing of " + *label + " is recorded yet.");
    return;
  }
  // SummariesOverlapping orders recordings by earliest record, so the last one is the recording
  // that started latest, with its name breaking ties.
  const CSummarisedRecording& newest = latest.back();
  const int recordBytes = newest.summary.recordBytes;
  // The summary may be older than the files, so the block count and last time come from the disk,
  // while record_bytes comes from the summary.
  const std::optional<CBlocksOnDisk> onDisk =
      BlocksOnDisk(catalogue.FolderOf(*label) + "/" + newest.name);
  if (!onDisk) {
    Refuse(response, 404,
           "The recording " + newest.name + " of " + *label + " cannot be read just now.");
    return;
  }
  CJson json = {{"recording", newest.name}};
  AddFilePaths(json, *label, newest.name);
  json.update({{"record_bytes", recordBytes},
               {"blocks", onDisk->blocks},
               {"last", FormatDateTime(onDisk->last)},
               {"last_time", onDisk->last}});
  Answer(response, 200, json);
}

}  // namespace

// Each handler captures the catalogue by reference, so the catalogue must outlive the server.
// Refresh is rate-limited by the catalogue, so frequent polling of /api/live triggers at most one
// scan per kRescanInterval.
void AddApiRoutes(httplib::Server& server, CCatalogue& catalogue) {
  server.Get("/api/channels", [&catalogue](const httplib::Request&, httplib::Response& response) {
    catalogue.Refresh();
    ChannelsRoute(catalogue, response);
  });
  server.Get("/api/day",
             [&catalogue](const httplib::Request& request, httplib::Response& response) {
               catalogue.Refresh();
               DayRoute(catalogue, request, response);
             });
  server.Get("/api/locate",
             [&catalogue](const httplib::Request& request, httplib::Response& response) {
               catalogue.Refresh();
               LocateRoute(catalogue, request, response);
             });
  server.Get("/api/live",
             [&catalogue](const httplib::Request& request, httplib::Response& response) {
               catalogue.Refresh();
               LiveRoute(catalogue, request, response);
             });
}

}  // namespace harkdeck
