#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/room_launcher.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "platform/sound_devices.h"
#include "platform/window.h"

namespace harkdeck {

// What the recorder is given by the program that hosts it.
struct CPlatformServices {
  IClock& clock;
  IWindow& window;
  ISoundDevices& sound;
  ISettingsStore& settings;
  IShell& shell;
  std::string commandLine;  // the text after the program name
  std::string homePath;     // stands for HOMEPATH; may be empty
  std::string helpPage;     // the user guide the Help key opens
  // Names the recordings' own folder; empty for none.
  std::string profile = {};
  // Nobody is at the keys (console and service mode): an input lost while
  // recording is tried again until the end time.
  bool retryLostInput = false;
  // The input may come back after it has ended (a named pipe's next writer),
  // so an ended input is tried again as a lost one is.
  bool endedInputReturns = false;
  // Front ends without a context menu have no listening room to open.
  IRoomLauncher* roomLauncher = nullptr;
};

}  // namespace harkdeck
