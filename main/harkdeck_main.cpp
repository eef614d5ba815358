/*
 * Starts the recorder. It parses the command line, answers bad options, --help and --version, and
 * picks a sound source: a PCM pipe, else a wave file played at real-time pace, else the Pulse
 * backend or, without it, devices whose every open fails. With Qt built in, when the console is
 * not asked for and a display is named, the app runs in a Qt window with a tool-room launcher.
 * Otherwise it runs in the terminal panel. Exit code is 2 for bad options, 1 for failed
 * descriptors or source, else InitInstance's result as 1 for true and 0 for false.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/command_options.h"
#include "app/harkdeck_app.h"
#include "platform/console/console_window.h"
#include "platform/posix/desktop_shell.h"
#include "platform/posix/home_path.h"
#include "platform/posix/settings_file.h"
#include "platform/posix/standard_descriptors.h"
#include "platform/posix/system_clock.h"
#include "platform/posix/termination_signals.h"
#include "platform/posix/tool_room_launcher.h"
#include "platform/sim/pcm_pipe_source.h"
#include "platform/sim/sim_sound_devices.h"
#include "platform/sim/wav_file_source.h"

#ifdef HARKDECK_PULSE
#include "platform/pulse/pulse_sound_devices.h"
#endif

#ifdef HARKDECK_QT
#include <QApplication>
#include <QSocketNotifier>

#include "platform/qt/qt_window.h"
#endif

namespace {

using namespace harkdeck;

#ifndef HARKDECK_PULSE
// Stands in when the program is built without a sound backend: every open
// fails as "no driver".
class CNoSoundDevices final : public ISoundDevices {
 public:
  int InputDeviceCount() override { return 0; }
  // No input devices are reported, so every device id is refused here.
  MmResult InputCaps(int, CInputCaps*) override { return kMmBadDeviceId; }
  MmResult OpenInput(std::unique_ptr<ISoundStream>*, int, const CWaveFormat&) override {
    return kMmNoDriver;
  }
  MmResult OpenOutput(std::unique_ptr<ISoundStream>*, int, const CWaveFormat&) override {
    return kMmNoDriver;
  }
};
#endif

// The folder of the running executable.
std::filesystem::path ProgramFolder() {
  std::error_code error;
  // The error_code overload returns an empty path instead of throwing when the link cannot be
  // resolved, so the folder is then empty.
  return std::filesystem::canonical("/proc/self/exe", error).parent_path();
}

// A build tree keeps the page beside the executable; an installed program
// finds it in its documentation folder.
std::string HelpPage() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path folder = ProgramFolder();
  const fs::path beside = folder / "harkdeck.html";
  if (fs::exists(beside, error)) return beside.string();
  // The installed location is returned without checking that it exists; lexically_normal folds any
  // ".." parts without touching the disk.
  return (folder / HARKDECK_DOC_FROM_BIN / "harkdeck.html").lexically_normal().string();
}

#ifdef HARKDECK_QT
bool DisplayAvailable() {
  // Any one of these set to a non-empty value counts as a display; a set but empty variable is
  // ignored.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}
#endif

std::unique_ptr<ISoundDevices> MakeSoundDevices(const CCommandOptions& options,
                                                std::unique_ptr<CWavFileSource>* source,
                                                std::unique_ptr<CPcmPipeSource>* pipe) {
  // A PCM pipe wins over an input wave file, which wins over the real sound devices.
  if (!options.pcm.path.empty()) {
    // The pipe source is given the simulated card it feeds, so the card must outlive it; main's
    // declaration order sees to that.
    auto sim = std::make_unique<CSimSoundDevices>(CSimSoundDevices::CPacing::kFed);
    sim->inputs = {
        {options.pcm.path == "-" ? std::string("Standard input") : "Pipe " + options.pcm.path,
         true}};
    *pipe = std::make_unique<CPcmPipeSource>(options.pcm.path, options.pcm.layout, *sim);
    return sim;
  }
  if (!options.inputWave.empty()) {
    *source = std::make_unique<CWavFileSource>(options.inputWave);
    auto sim = std::make_unique<CSimSoundDevices>(CSimSoundDevices::CPacing::kRealTime);
    sim->inputs = {{"Wave file " + options.inputWave, true}};
    // The callback keeps a raw pointer into *source; source is declared before sound in main, so
    // it is destroyed after the card.
    CWavFileSource* feed = source->get();
    sim->signal = [feed](std::uint8_t* block, std::uint32_t count) { feed->Fill(block, count); };
    return sim;
  }
#ifdef HARKDECK_PULSE
  return std::make_unique<CPulseSoundDevices>();
#else
  return std::make_unique<CNoSoundDevices>();
#endif
}

int TerminalWidth() {
  winsize size{};
  // A failed query, as when stdout is no terminal, or a width of 20 columns or fewer falls back to
  // 80.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 20) return size.ws_col;
  return 80;
}

}  // namespace

int main(int argc, char** argv) {
  if (!OpenStandardDescriptors()) return 1;
  const CCommandOptions options =
      ParseCommandOptions(std::vector<std::string>(argv + 1, argv + argc));
  // A bad command line exits with code 2 and a hint on stderr, before any device is opened.
  if (!options.error.empty()) {
    std::fprintf(stderr, "harkdeck: %s\nTry 'harkdeck --help'.\n", options.error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("harkdeck %s\n", HARKDECK_VERSION);
    return 0;
  }

  // Locals are destroyed in reverse order: pipe, then sound, then source, so the card's callback
  // never outlives the wave file it reads.
  std::unique_ptr<CWavFileSource> source;
  std::unique_ptr<ISoundDevices> sound;
  // Declared after the card it feeds, so that its reader stops first.
  std::unique_ptr<CPcmPipeSource> pipe;
  // A source that cannot be opened throws runtime_error; the program exits with 1 before any
  // window exists.
  try {
    sound = MakeSoundDevices(options, &source, &pipe);
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "harkdeck: %s\n", error.what());
    return 1;
  }
  CSystemClock clock;
  CSettingsFile settings(CSettingsFile::DefaultPath(options.profile));
  CDesktopShell shell;
  CTerminationSignals termination;
  const std::string home = UserHomePath();
  const std::string help = HelpPage();

#ifdef HARKDECK_QT
  if (!options.console && DisplayAvailable()) {
    QApplication application(argc, argv);
    CQtWindow window(options.profile);
    // The termination descriptor turns readable on a signal; Take consumes it before the window
    // closes.
    QSocketNotifier notifier(termination.Fd(), QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &window, [&] {
      termination.Take();
      window.close();
    });
    // Outlives the recorder that uses it; ending, it ends the room it started.
    CToolRoomLauncher room(ProgramFolder().string());
    // Unlike the console services, these pass false for the two flags and carry the room launcher.
    const CPlatformServices services{
        clock, window, *sound,          settings, shell, options.commandLine,
        home,  help,   options.profile, false,    false, &room};
    CHarkdeckApp app(services, window);
    return app.InitInstance() ? 1 : 0;
  }
#endif
  CConsoleWindow::CStreams streams;
  // Standard input that carries the sound carries no keys.
  if (options.pcm.path == "-") streams.input = -1;
  // Keys are read interactively only when both stdin and stdout are terminals and stdin is not
  // carrying sound.
  streams.interactive =
      streams.input >= 0 && isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
  streams.width = TerminalWidth();
  CConsoleWindow window(streams, termination.Fd(), options.profile);
  // A named pipe's next writer brings the input back.
  const bool endedInputReturns = pipe != nullptr && pipe->CanReturn();
  // The console services pass true and whether an ended input can return, and no room launcher.
  const CPlatformServices services{
      clock, window,          *sound, settings,         shell, options.commandLine, home,
      help,  options.profile, true,   endedInputReturns};
  CHarkdeckApp app(services, window);
  return app.InitInstance() ? 1 : 0;
}
