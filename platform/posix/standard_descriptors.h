#pragma once

namespace harkdeck {

// Opens /dev/null on whichever of descriptors 0, 1 and 2 is closed, as a
// service manager or a script may leave them. Called first thing in main:
// otherwise the first file a program opens becomes standard output or error,
// and its messages are written into that file. False when /dev/null cannot
// be opened.
bool OpenStandardDescriptors();

}  // namespace harkdeck
