#pragma once

#include <span>
#include <string_view>

namespace harkdeck {

// One key of the terminal panel: the button it presses and whether Ctrl is
// taken as held (the terminal cannot report Ctrl with a letter key).
struct CConsoleKey {
  char key;
  int controlId;
  bool ctrl;
  std::string_view label;
};

std::span<const CConsoleKey> ConsoleKeys();
const CConsoleKey* FindConsoleKey(char key);

// Raise and lower the Vox gate's threshold, which is set by the slider in the
// window and has no button here.
inline constexpr char kThresholdUpKey = ']';
inline constexpr char kThresholdDownKey = '[';
inline constexpr int kThresholdKeyStep = 5;

}  // namespace harkdeck
