/*
 * Recognises the raw-PCM options for ParseCommandOptions. OptionValue accepts both "--name VALUE"
 * and "--name=VALUE", and WholeNumber checks numeric values against a range before they reach the
 * CPcmLayout. Each recognised option returns true, leaving error to say whether its value was
 * usable.
 */
#include "app/pcm_input_options.h"

#include <charconv>

namespace harkdeck {

namespace {

constexpr std::uint32_t kLowestRate = 8000;
constexpr std::uint32_t kHighestRate = 192000;

// The value of `--name VALUE` or `--name=VALUE` when arguments[i] is that
// option; error set when the value is missing.
bool OptionValue(const std::vector<std::string>& arguments, std::size_t& i, const std::string& name,
                 std::string& value, std::string& error) {
  const std::string& argument = arguments[i];
  if (argument == name) {
    if (i + 1 == arguments.size()) {
      error = name + " needs a value";
    } else {
      value = arguments[++i];
    }
    // True even when the value is missing, so the caller stops trying other options and sees the
    // error.
    return true;
  }
  if (argument.rfind(name + "=", 0) == 0) {
    value = argument.substr(name.size() + 1);
    return true;
  }
  return false;
}

bool WholeNumber(const std::string& text, std::uint32_t lowest, std::uint32_t highest,
                 std::uint32_t& number) {
  const char* end = text.data() + text.size();
  const auto [at, fault] = std::from_chars(text.data(), end, number);
  // The whole text must be a number within range: "24000" passes, "24k" fails because at stops
  // before end, and "-1" or an empty string fail inside from_chars.
  return fault == std::errc() && at == end && number >= lowest && number <= highest;
}

}  // namespace

bool ParsePcmInputOption(const std::vector<std::string>& arguments, std::size_t& i,
                         CPcmInputOptions& pcm, std::string& error) {
  std::string value;
  if (OptionValue(arguments, i, "--input-pcm", value, error)) {
    // An empty value from "--input-pcm=" would leave path empty, which means no pipe, so it is
    // made an error.
    if (error.empty() && value.empty())
      error = "--input-pcm needs a file name, or - for standard input";
    pcm.path = value;
    return true;
  }
  if (OptionValue(arguments, i, "--pcm-format", value, error)) {
    // Set before the value is checked, so it names the last layout option seen.
    pcm.layoutOption = "--pcm-format";
    if (value == "u8") {
      pcm.layout.format = CPcmSampleFormat::kU8;
    } else if (value == "s16le") {
      pcm.layout.format = CPcmSampleFormat::kS16Le;
    } else if (error.empty()) {
      error = "--pcm-format takes u8 or s16le, not '" + value + "'";
    }
    return true;
  }
  if (OptionValue(arguments, i, "--pcm-rate", value, error)) {
    pcm.layoutOption = "--pcm-rate";
    std::uint32_t rate = 0;
    if (WholeNumber(value, kLowestRate, kHighestRate, rate)) {
      pcm.layout.rate = rate;
    } else if (error.empty()) {
      error = "--pcm-rate takes samples per second from 8000 to 192000, not '" + value + "'";
    }
    return true;
  }
  if (OptionValue(arguments, i, "--pcm-channels", value, error)) {
    pcm.layoutOption = "--pcm-channels";
    std::uint32_t channels = 0;
    if (WholeNumber(value, 1, 2, channels)) {
      pcm.layout.channels = static_cast<std::uint16_t>(channels);
    } else if (error.empty()) {
      error = "--pcm-channels takes 1 or 2, not '" + value + "'";
    }
    return true;
  }
  return false;
}

}  // namespace harkdeck
