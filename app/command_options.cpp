/*
 * Turns the program's argument list into a CCommandOptions in a single left-to-right pass. The
 * pass reads the program's own switches and hands the --input-pcm family to ParsePcmInputOption.
 * It stops at the first argument that is not one of these, or just after "--". A bad argument sets
 * error and returns at once with the fields read so far. Otherwise the options are checked against
 * each other, and the remaining arguments are joined into commandLine for the recorder.
 */
#include "app/command_options.h"

#include "app/profile_name.h"

namespace harkdeck {

namespace {

constexpr char kInputWaveOption[] = "--input-wav";
constexpr char kProfileOption[] = "--profile";

}  // namespace

// i is shared with ParsePcmInputOption, which may move it past an option's value, and it ends at
// the first argument of the recorder's command line. For {"--console", "/script", "a.txt"} the
// loop breaks at i == 1 and commandLine becomes "/script a.txt".
CCommandOptions ParseCommandOptions(const std::vector<std::string>& arguments) {
  CCommandOptions options;
  std::size_t i = 0;
  for (; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--console") {
      options.console = true;
    } else if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else if (argument == kInputWaveOption) {
      // A trailing --input-wav with nothing after it is an error, not an empty file name.
      if (i + 1 == arguments.size()) {
        options.error = "--input-wav needs the name of a wave file";
        return options;
      }
      options.inputWave = arguments[++i];
    } else if (argument.rfind(std::string(kInputWaveOption) + "=", 0) == 0) {
      // sizeof of the array counts its terminating zero, so it equals the option's length plus one
      // and the substring starts just past the '=': "--input-wav=a.wav" yields "a.wav".
      options.inputWave = argument.substr(sizeof kInputWaveOption);
    } else if (argument == kProfileOption ||
               argument.rfind(std::string(kProfileOption) + "=", 0) == 0) {
      if (argument == kProfileOption && i + 1 == arguments.size()) {
        options.error = "--profile needs a name, such as scanner1";
        return options;
      }
      options.profile =
          argument == kProfileOption ? arguments[++i] : argument.substr(sizeof kProfileOption);
      // Both spellings go through ProfileNameFault, so "--profile=" fails as an empty name.
      if (const auto fault = ProfileNameFault(options.profile)) {
        options.error = "--profile: " + *fault + "; choose a plain name, such as scanner1";
        return options;
      }
    } else if (ParsePcmInputOption(arguments, i, options.pcm, options.error)) {
      if (!options.error.empty()) return options;
    } else if (argument == "--") {
      ++i;
      break;
    } else if (argument.rfind("--", 0) == 0) {
      options.error = "unknown option " + argument;
      return options;
    } else {
      break;
    }
  }
  // These checks wait until every option is read, because --pcm-rate may come before --input-pcm;
  // the error they set does not stop commandLine being built.
  if (!options.pcm.layoutOption.empty() && options.pcm.path.empty()) {
    options.error =
        options.pcm.layoutOption + " says what --input-pcm carries; give --input-pcm too";
  } else if (!options.pcm.path.empty() && !options.inputWave.empty()) {
    options.error = "record from --input-wav or from --input-pcm, not both";
  }
  for (; i < arguments.size(); ++i) {
    if (!options.commandLine.empty()) options.commandLine += ' ';
    options.commandLine += arguments[i];
  }
  return options;
}

std::string UsageText() {
  return R"(Usage: harkdeck [OPTION]... [/script FILE]
Records a sound card's input as 8-bit mono 11025 Hz wave files, each with a
time file that dates every 0.2 s block, and plays them back with their times.

  /script FILE       run the command script FILE from start-up
  --console          use the terminal instead of a window (the default when
                     no display is available); keys are shown on screen.
                     Without a terminal, messages go to standard error with a
                     time stamp and take their default answer
  --input-wav FILE   record from FILE, played in real time through a
                     simulated sound card, instead of from the sound server
                     (8-bit or 16-bit PCM, any rate, mono or stereo)
  --profile NAME     keep recordings in ~/Documents/Harkdeck/NAME/ and settings
                     in $XDG_CONFIG_HOME/Ollirum/Harkdeck/1.5-NAME.conf, so that
                     several instances (one per scanner) run at once; NAME is
                     at most 64 bytes, with no / and no leading -
  --input-pcm FILE   record raw PCM from FILE, - for standard input, as a
                     radio program sends it (rtl_fm ... | harkdeck --console
                     --input-pcm - --pcm-rate 24000): recorded as it arrives,
                     a pause is only quiet and its end ends the recording
  --pcm-format F     what --input-pcm carries: u8 or s16le (default s16le)
  --pcm-rate N       samples per second, 8000 to 192000 (default 11025)
  --pcm-channels N   1 or 2, mixed to mono (default 1)
  -h, --help         show this help and exit
      --version      show the version and exit

Recordings go to ~/Documents/Harkdeck/. Settings are kept in
$XDG_CONFIG_HOME/Ollirum/Harkdeck/1.5.conf (default ~/.config).
SIGTERM, SIGINT and SIGHUP end the program as closing the window does: a
running recording is finished first.
)";
}

}  // namespace harkdeck
