#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/pcm_layout.h"

namespace harkdeck {

// Raw PCM from a pipe instead of a sound card: --input-pcm and the options
// that say what the pipe carries.
struct CPcmInputOptions {
  // "-" for standard input; empty when not recording from a pipe.
  std::string path;
  CPcmLayout layout;
  // Set by a --pcm-... option, which means nothing without --input-pcm.
  std::string layoutOption;
};

// When arguments[i] is one of these options, reads it (and its value, moving i
// on to it) and gives true; a wrong value sets error.
bool ParsePcmInputOption(const std::vector<std::string>& arguments, std::size_t& i,
                         CPcmInputOptions& pcm, std::string& error);

}  // namespace harkdeck
