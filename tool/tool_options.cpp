/*
 * Turns the tool's command line into a CToolOptions. The first argument picks the command, and
 * ParseToolOptions then walks the rest once, handing each option to a helper that checks its
 * value. The first problem goes into options.error, which stops the walk. Options that belong to
 * another command are refused by name rather than ignored. After the walk, checks that need the
 * whole line run: a token for serving off loopback, a folder and a rule for prune, a wave file for
 * the others, and for export either a range or --each. DateTimeArgument turns local date-times
 * into Time64 and refuses those the clock skips or shows twice without an offset.
 */
#include "tool/tool_options.h"

#include <algorithm>
#include <ctime>
#include <stdexcept>
#include <vector>

#include "files/datetime_text.h"
#include "tool/room/listen_address.h"

namespace harkdeck {

namespace {

// Only exact, lower-case names match; kNone is what the caller reports as an unknown command.
CToolCommand CommandNamed(const std::string& name) {
  if (name == "index") return CToolCommand::kIndex;
  if (name == "export") return CToolCommand::kExport;
  if (name == "repair") return CToolCommand::kRepair;
  if (name == "info") return CToolCommand::kInfo;
  if (name == "prune") return CToolCommand::kPrune;
  if (name == "serve") return CToolCommand::kServe;
  return CToolCommand::kNone;
}

// An offset from UTC as the index shows it, "+0200" or "-0430", in seconds.
std::optional<long> OffsetFromText(const std::string& text) {
  // Both digit pairs are read only after all four are checked to be digits, so stol cannot throw
  // here. The sign applies to the whole: "-0430" gives -(4 * 3600 + 30 * 60) = -16200.
  if (text.size() != 5 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  const long hours = std::stol(text.substr(1, 2));
  const long minutes = std::stol(text.substr(3, 2));
  if (minutes > 59) return std::nullopt;
  return (text[0] == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
}

// Appends the offset in force at t, after a space, as strftime's %z writes it. When t cannot be
// broken down into local fields, nothing is added and the date-time comes back as given.
std::string WithOffset(const std::string& dateTime, Time64 t) {
  std::tm fields{};
  char offset[16] = "";
  if (BreakDownLocalTime(t, fields)) std::strftime(offset, sizeof offset, " %z", &fields);
  return dateTime + offset;
}

}  // namespace

// Reads the date-time and lets only an offset follow it, after spaces. The fields are checked
// against the calendar and turned into every instant the local clock shows them at. One instant is
// then chosen, using the offset where one is given. Each refusal writes a message naming option
// and returns nothing.
std::optional<Time64> DateTimeArgument(const std::string& option, const std::string& text,
                                       std::string& error) {
  const std::string example = option + " wants a date-time such as \"2026-07-03 14:05:00\"";
  std::size_t used = 0;
  const auto fields = ParseDateTimeText(text.c_str(), &used);
  // used says how many characters the date-time took; min keeps substr in range should it report
  // more than the text holds.
  std::string rest = text.substr(std::min(used, text.size()));
  // Spaces before an offset are dropped. A rest of only spaces becomes empty, since
  // find_first_not_of then gives npos and erase clears it all.
  rest.erase(0, rest.find_first_not_of(' '));
  const std::optional<long> offset = OffsetFromText(rest);
  // Text after the date-time is allowed only when it is a well-formed offset, so "2026-07-03
  // 14:05:00 x" is refused here with the example form.
  if (!fields || (!rest.empty() && !offset)) {
    error = example + ", not \"" + text + "\".";
    return std::nullopt;
  }
  try {
    // Called only for its check: the result is dropped, and the message of the invalid_argument it
    // throws is passed on.
    LocalTimeFromFields(fields->year, fields->month, fields->day, fields->hour, fields->minute,
                        fields->second);
  } catch (const std::invalid_argument& invalid) {
    error = option + " \"" + text + "\": " + invalid.what();
    return std::nullopt;
  }
  // No instants means the clock skips the time or the date does not exist; two mean the clock
  // shows it twice.
  const std::vector<Time64> times = LocalTimesOf(*fields);
  const std::string dateTime = text.substr(0, used);
  if (times.empty()) {
    // Probing noon and midnight of the same day tells the two causes apart. If either exists, the
    // day is real, so the asked time fell in a skipped stretch. If neither does, the day lies past
    // the end of its month.
    const bool dayExists =
        !LocalTimesOf({fields->year, fields->month, fields->day, 12, 0, 0}).empty() ||
        !LocalTimesOf({fields->year, fields->month, fields->day, 0, 0, 0}).empty();
    error = option + " \"" + text + "\" does not exist: " +
            (dayExists ? "the clocks skip that time when daylight saving begins. Name a time "
                         "before or after the change."
                       : "that month has no day " + std::to_string(fields->day) + ".");
    return std::nullopt;
  }
  // With an offset, the instant whose offset from UTC equals it in seconds is taken. Without one,
  // only a time shown once is accepted, so a repeated time without an offset falls through to the
  // messages below.
  for (const Time64 t : times) {
    if (offset ? UtcOffsetAt(t) == *offset : times.size() == 1) return t;
  }
  // Two instants and no match means no offset was given or it matched neither. Both messages spell
  // out the two choices with their offsets, ready to be copied.
  if (times.size() > 1) {
    error = option + " \"" + text + "\" " +
            (offset ? "has neither of the offsets"
                    : "comes twice, as the clocks go back when "
                      "daylight saving ends") +
            ": name the first as \"" + WithOffset(dateTime, times.front()) +
            "\" or the second as \"" + WithOffset(dateTime, times.back()) + "\".";
  } else {
    // One instant but a mismatching offset: the message names the offset in force, with
    // WithOffset's leading space cut off.
    error = option + " \"" + text + "\": the offset from UTC then is " +
            WithOffset("", times.front()).substr(1) + "; leave it out.";
  }
  return std::nullopt;
}

namespace {

// Used to join a --from or --to given as two arguments: a date has dashes but no colon.
bool LooksLikeDateOnly(const std::string& text) {
  return text.find(':') == std::string::npos && text.find('-') != std::string::npos;
}

// A time of day has a colon; the leading-dash test keeps an option such as --to=14:05 from being
// taken as a time.
bool LooksLikeTimeOfDay(const std::string& text) {
  return !text.empty() && text[0] != '-' && text.find(':') != std::string::npos;
}

// A whole number from 0 to most written in plain digits, or nothing.
std::optional<int> WholeNumberArgument(const std::string& text, int most) {
  // The length limit keeps stoi from overflowing on long digit strings and leaves no room for a
  // sign or spaces. With most 99, "7" and "07" give 7, while "100" and "099" are too long.
  const bool digits =
      !text.empty() && text.size() <= std::to_string(most).size() &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits || std::stoi(text) > most) return std::nullopt;
  return std::stoi(text);
}

// 0 to 99, the levels a block can reach.
int LevelArgument(const std::string& text, std::string& error) {
  // On a bad value the default is returned, but the error set here ends the parse, so the default
  // only fills the field.
  if (const auto level = WholeNumberArgument(text, 99)) return *level;
  error = "--level wants a whole number from 0 to 99, not \"" + text + "\".";
  return kDefaultVoxThreshold;
}

// Whole days from 0 up; a span of 100 years is more than any disk keeps.
std::optional<int> DaysArgument(const std::string& text, std::string& error) {
  // A value over the bound or not in plain digits leaves keepDays empty beside the message.
  const auto days = WholeNumberArgument(text, 36600);
  if (!days) {
    error = "--keep-days wants a whole number of days from 0 to 36600, not \"" + text + "\".";
  }
  return days;
}

// --listen ADDR:PORT, --token auto and --token-file FILE; one token at a time.
void ServeArgument(const std::string& option, const std::string& value, CServeOptions& serve,
                   std::string& error) {
  // --listen may come more than once; each valid address replaces the one before.
  if (option == "--listen") {
    const auto address = ParseListenAddress(value);
    if (address) {
      serve.listen = *address;
    } else {
      error =
          "--listen wants an address and a port such as 127.0.0.1:8473 or [::1]:8473 (port 0 "
          "for a free one), not \"" +
          value + "\".";
    }
    return;
  }
  // A second token option is refused whichever came first, so --token auto and --token-file clash
  // in either order, as do two --token-file.
  if (serve.autoToken || !serve.tokenFile.empty()) {
    error = "One token at a time: --token auto or --token-file FILE.";
  } else if (option == "--token-file") {
    serve.tokenFile = value;
  } else if (value == "auto") {
    serve.autoToken = true;
  } else {
    error =
        "--token takes only \"auto\" (a new random token); put a token of your own in a "
        "file and name it with --token-file.";
  }
}

}  // namespace

// Returns once options.error is set, so at most one problem is reported. help and version are
// flags the caller acts on. Checks that need every argument run only after the loop.
CToolOptions ParseToolOptions(const std::vector<std::string>& arguments) {
  CToolOptions options;
  if (arguments.empty()) {
    options.error = "Name a command: index, export, repair, info, prune or serve.";
    return options;
  }
  std::size_t at = 0;
  // Help and version are recognised here only as the first argument. After a command, --help is
  // still taken in the loop, but --version there counts as an unknown option.
  if (arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "help") {
    options.help = true;
    return options;
  }
  if (arguments[0] == "--version") {
    options.version = true;
    return options;
  }
  // at moves past the command, so the loop starts at the second argument.
  options.command = CommandNamed(arguments[at++]);
  if (options.command == CToolCommand::kNone) {
    options.error = "Unknown command \"" + arguments[0] + "\"; the commands are index, export, " +
                    "repair, info, prune and serve.";
    return options;
  }
  const CToolCommand command = options.command;
  // Sets the message for an option given to a command it does not belong to; owner names the
  // commands that take it.
  auto wrongCommand = [&](const std::string& option, const char* owner) {
    options.error = option + " belongs to " + owner + ".";
  };

  // A non-option argument goes where the command wants it. serve collects any number of folders,
  // while prune takes one folder and the other commands one wave file. A second folder or wave
  // file is an error rather than replacing the first.
  auto takeFile = [&](const std::string& name) {
    if (command == CToolCommand::kServe) {
      options.serve.folders.push_back(name);
    } else if (command == CToolCommand::kPrune) {
      if (options.folder.empty()) {
        options.folder = name;
      } else {
        options.error = "One folder at a time: \"" + name + "\" is one too many.";
      }
    } else if (options.wavePath.empty()) {
      options.wavePath = name;
    } else {
      options.error = "One wave file at a time: \"" + name + "\" is one too many.";
    }
  };
  bool levelGiven = false;
  // After "--" everything is a file name, even one that starts with "-".
  bool onlyFiles = false;
  // The loop ends at the first error, leaving later arguments unread.
  while (at < arguments.size() && options.error.empty()) {
    std::string argument = arguments[at++];
    // Only the first "--" switches modes; a later one is taken as a file name.
    if (!onlyFiles && argument == "--") {
      onlyFiles = true;
      continue;
    }
    if (onlyFiles) {
      takeFile(argument);
      continue;
    }
    std::string value;
    bool hasValue = false;
    // Only long options split at '=': "--level=40" becomes option "--level" with value "40".
    // "-h=x" stays whole and is refused as unknown.
    if (argument.rfind("--", 0) == 0) {
      const std::size_t equals = argument.find('=');
      if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
        argument.resize(equals);
        hasValue = true;
      }
    }
    // A value given with '=' is used as is. Otherwise the next argument is consumed whatever it
    // looks like, so "--out --each" makes "--each" the folder.
    auto takeValue = [&]() -> bool {
      if (hasValue) return true;
      if (at >= arguments.size()) {
        options.error = argument + " wants a value.";
        return false;
      }
      value = arguments[at++];
      return true;
    };

    if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--listen" || argument == "--token" || argument == "--token-file") {
      if (command != CToolCommand::kServe) {
        wrongCommand(argument, "serve");
      } else if (takeValue()) {
        ServeArgument(argument, value, options.serve, options.error);
      }
    } else if (argument == "--time") {
      if (command == CToolCommand::kPrune || command == CToolCommand::kServe) {
        wrongCommand(argument, "index, export, repair and info");
      } else if (takeValue()) {
        options.timePath = value;
      }
    } else if (argument == "--keep-days") {
      if (command != CToolCommand::kPrune) {
        wrongCommand(argument, "prune");
      } else if (takeValue()) {
        // keepDays is left empty on a bad value; the error then ends the parse.
        options.prune.keepDays = DaysArgument(value, options.error);
      }
    } else if (argument == "--keep-free") {
      if (command != CToolCommand::kPrune) {
        wrongCommand(argument, "prune");
      } else if (takeValue()) {
        // A bad size is recognised by ParseSizeText returning nothing, which the check below
        // relies on.
        options.prune.keepFree = ParseSizeText(value);
        if (!options.prune.keepFree) {
          options.error =
              "--keep-free wants a size such as 20G, 500M, 1T or a number of "
              "bytes, not \"" +
              value + "\".";
        }
      }
    } else if (argument == "--csv" || argument == "--json" || argument == "--labels") {
      if (command != CToolCommand::kIndex) {
        wrongCommand(argument, "index");
      } else {
        // The last of --csv, --json and --labels wins.
        options.format = argument == "--csv"    ? CIndexFormat::kCsv
                         : argument == "--json" ? CIndexFormat::kJson
                                                : CIndexFormat::kLabels;
      }
    } else if (argument == "--from" || argument == "--to") {
      if (command != CToolCommand::kExport) {
        wrongCommand(argument, "export");
      } else if (takeValue()) {
        // Joining happens only when the value did not come with '='. "--from 2026-10-25 02:30:00
        // +0200" as three arguments first gathers "2026-10-25". It then adds "02:30:00" because it
        // looks like a time, and "+0200" because it parses as an offset. The result is the one
        // value "2026-10-25 02:30:00 +0200".
        if (!hasValue && LooksLikeDateOnly(value) && at < arguments.size() &&
            LooksLikeTimeOfDay(arguments[at])) {
          value += " " + arguments[at++];
          if (at < arguments.size() && OffsetFromText(arguments[at]))
            value += " " + arguments[at++];
        }
        const auto time = DateTimeArgument(argument, value, options.error);
        (argument == "--from" ? options.range.from : options.range.to) = time;
      }
    } else if (argument == "--level") {
      if (command != CToolCommand::kIndex && command != CToolCommand::kExport &&
          command != CToolCommand::kServe) {
        wrongCommand(argument, "index, export --each and serve");
      } else if (takeValue()) {
        // levelGiven is kept because the value alone cannot tell a --level equal to the default
        // from none; export without --each refuses it after the loop.
        levelGiven = true;
        options.level = LevelArgument(value, options.error);
      }
    } else if (argument == "--each") {
      if (command != CToolCommand::kExport) {
        wrongCommand(argument, "export");
      } else {
        options.each = true;
      }
    } else if (argument == "--out") {
      if (command != CToolCommand::kExport) {
        wrongCommand(argument, "export");
      } else if (takeValue()) {
        options.outFolder = value;
      }
    } else if (argument == "--dry-run") {
      if (command != CToolCommand::kRepair && command != CToolCommand::kPrune) {
        wrongCommand(argument, "repair and prune");
      } else {
        options.dryRun = true;
      }
    } else if (argument.size() > 1 && argument[0] == '-') {
      options.error = "Unknown option " + argument + ".";
    } else {
      takeFile(argument);
    }
  }
  // --help after a command returns before the checks below, so it is never reported as incomplete.
  if (!options.error.empty() || options.help) return options;

  if (command == CToolCommand::kServe) {
    const CServeOptions& serve = options.serve;
    // Without a token only loopback hosts pass; serve.listen is whatever CServeOptions starts with
    // unless --listen replaced it.
    if (!serve.autoToken && serve.tokenFile.empty() && !IsLoopbackHost(serve.listen.host)) {
      options.error = "Listening on " + serve.listen.host +
                      " lets other machines in, so it needs a token: add --token auto or "
                      "--token-file FILE.";
    }
  } else if (command == CToolCommand::kPrune) {
    if (options.folder.empty()) {
      options.error = "Name the folder of the recordings to prune.";
    } else if (!options.prune.keepDays && !options.prune.keepFree) {
      options.error = "prune wants --keep-days N, --keep-free SIZE or both.";
    }
  } else if (options.wavePath.empty()) {
    options.error = "Name the wave file of a recording.";
  } else if (command == CToolCommand::kExport) {
    // ranged == each catches both wrong cases at once: neither a range nor --each, or both
    // together.
    const bool ranged = options.range.from || options.range.to;
    if (ranged == options.each) {
      options.error = "export wants either --from and --to (one may be left out) or --each.";
    } else if (options.range.from && options.range.to && *options.range.to <= *options.range.from) {
      options.error = "--to must be later than --from.";
    } else if (levelGiven && !options.each) {
      options.error =
          "--level belongs to index and export --each: --from and --to take every block.";
    }
  }
  return options;
}

// When an option, a default or the command that owns it changes in ParseToolOptions, this text
// lists it too and needs the same change.
std::string ToolUsageText() {
  return R"(Usage: harkdeck-tool COMMAND [OPTIONS] [--] WAVE-FILE
       harkdeck-tool prune [OPTIONS] [--] FOLDER
       harkdeck-tool serve [OPTIONS] [--] [FOLDER...]

Lists, cuts out and repairs Harkdeck recordings (a wave file and the time file
beside it that dates every 0.2 s block), without a window or a sound server.
Date-times are local time; one that the clock shows twice (the hour repeated
when daylight saving ends) carries its offset from UTC:
"2026-10-25 02:30:00 +0200". The width of the time records (8 bytes, or 4 in
older recordings) is read from the records themselves.

Commands:
  index WAVE-FILE   The transmissions: each runs from a loud block to the last
                    loud block after it and the 0.8 s the recorder's Vox keeps
                    after that, while the time records step by at most one
                    second; with its start and end date-time, its length in
                    seconds and its offset in the wave file; then the talk time
                    per hour (the transmissions' blocks) and the totals.
      --level N     A block is loud when its level, on the scale of the
                    recorder's meter and Vox, is above N (0 to 99; default 30,
                    the recorder's Vox level until one is set: an RMS of 4
                    sample steps, above the hiss of a quiet scanner and below
                    speech). 0 makes every block loud: then only gaps in time,
                    as Vox leaves, end a transmission. Also for export --each.
      --csv         One line per transmission, comma-separated, after a line of
                    column names.
      --json        All of it as one JSON object.
      --labels      A label track for an audio editor: start and end in seconds
                    of the audio, and the start date-time, tab-separated.
  export WAVE-FILE  Copies blocks to new recordings that any player opens, each
                    with a final header and its own time file, named MMDDhhmmss
                    from its first block's date-time as recordings are.
      --from "YYYY-MM-DD hh:mm:ss"
                    The first second to export (default: the start).
      --to "YYYY-MM-DD hh:mm:ss"
                    The first second not to export (default: the end).
                    A date-time that does not exist (a day past the end of
                    its month, a time the clock skips) is refused, and so is
                    one the clock shows twice unless its offset follows:
                    "2026-10-25 02:30:00 +0100" is the second of the two.
      --each        Every transmission, as index finds it, to a recording of
                    its own; --level N as for index.
      --out FOLDER  Where the recordings go (default: the current folder).
                    Existing files are never overwritten: a name that is
                    taken gets "-2", "-3"... as recordings do.
  repair WAVE-FILE  Mends a recording that never ended (the program was killed,
                    the power failed): cuts a partial last block, sets the
                    header's sizes to match the audio, drops time records past
                    the last block and says how many blocks lack one. Decides
                    and says everything before it writes, and writes nothing
                    when nothing is wrong. Refuses, writing nothing, a file
                    that is not a Harkdeck recording (its header's sizes are
                    final and end the audio before the file: another chunk
                    follows), a wave file without its time file, and more
                    audio than a wave header can size.
      --dry-run     Says what it would do and writes nothing.
  info WAVE-FILE    Header fields, blocks, time records and their width, first
                    and last date-time, runs of records without a gap, gaps
                    over a minute, clock steps back (index finds the
                    transmissions).
  prune FOLDER      Deletes whole recordings from a folder so that the disk
                    never fills: each wave file named as the recorder names
                    them (MMDDhhmmss.wav, MMDDhhmmss-N.wav) together with its
                    time file, oldest last time record first (the wave file's
                    modification time when it has none). Other files, folders
                    and links are never touched, nor a lone time file; a
                    recording the recorder is writing is skipped and said.
                    Prints each recording deleted, its size and the total.
                    Wants one of the two or both; a recording goes when
                    either wants it gone:
      --keep-days N Deletes recordings whose last time record is more than N
                    days old.
      --keep-free SIZE
                    Deletes the oldest recordings until the folder's file
                    system has SIZE free: 20G, 500M, 64K, 1T (powers of 1024)
                    or a number of bytes.
      --dry-run     Says what it would delete and deletes nothing.
  serve [FOLDER...] The listening room: a web page to browse and play the
                    recordings of each folder (default: ~/Documents/Harkdeck,
                    the recorder's own, and each profile's folder in it),
                    each folder a channel named after its last component. Reads only, takes no lock and writes
                    nothing there, so it runs beside a recording recorder.
                    Prints "Listening room: URL" on its first line and runs
                    until SIGTERM or SIGINT (Ctrl+C).
      --listen ADDR:PORT
                    Where to listen (default 127.0.0.1:8473; [::1]:8473 for
                    IPv6; port 0 for a free one, as printed). Any address but
                    a loopback one (127.x.x.x, ::1, localhost) needs a token.
      --token auto  A new random token each start, in the printed URL.
      --token-file FILE
                    The token on the first line of FILE. With a token, every
                    request needs it: "Authorization: Bearer TOKEN", or
                    ?token=TOKEN once, which sets a cookie in the browser.
      --level N     As for index: the level above which a block is talk.

Every command:
  --time FILE       The time file (default: beside the wave file, its name
                    ending ".tim" in place of ".wav"); not for prune or serve.
  --help            This text.
  --version         The version.
  --                Everything after it is the wave file (or the folder), even
                    a name that starts with "-".

Exit status: 0 done; 1 the recording is foreign, damaged, missing or in use,
repair refused it, prune could not delete a recording or read the folder,
serve could not read a folder or its token or listen, or nothing (or not all
of the output) could be written; 2 the command line is wrong.
)";
}

}  // namespace harkdeck
