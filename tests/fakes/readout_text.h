/*
 * Turns the digit images of the window's two fourteen-digit read-outs back into text so tests can
 * compare them as strings; the top read-out always uses dashes, while the second takes its
 * separators from the window.
 */
#pragma once

#include <string>

#include "panel/panel_ids.h"
#include "panel/readout_digits.h"
#include "tests/fakes/fake_window.h"

namespace harkdeck::test {

// A read-out as text, "YYYY-MM-DD hh:mm:ss", from its fourteen digits and two
// separator images.
inline std::string ReadoutText(const CDigitImages& digits, int separator1 = kBmpDash,
                               int separator2 = kBmpDash) {
  std::string text;
  // Separators go before digits 4 and 6, a space before 8 and colons before 10 and 12, giving
  // four, two and two digits of date and two, two and two of time.
  for (int i = 0; i < 14; ++i) {
    if (i == 4) text += ReadoutChar(separator1);
    if (i == 6) text += ReadoutChar(separator2);
    if (i == 8) text += ' ';
    if (i == 10 || i == 12) text += ':';
    text += ReadoutChar(digits[i]);
  }
  return text;
}

inline std::string TopReadout(const CFakeWindow& window) {
  CDigitImages digits{};
  for (int i = 0; i < 14; ++i) digits[i] = window.Image(kCtlNowFirst + i);
  return ReadoutText(digits);
}

inline std::string SecondReadout(const CFakeWindow& window) {
  CDigitImages digits{};
  for (int i = 0; i < 14; ++i) digits[i] = window.Image(kCtlYear1000 + i);
  return ReadoutText(digits, window.Image(kCtlSeparator1), window.Image(kCtlSeparator2));
}

}  // namespace harkdeck::test
