/*
 * Turns times and spans into the bitmap ids of a read-out's fourteen positions, and maps an id
 * back to the character it shows. DateTimeDigits breaks a time into local fields, and SetField
 * writes each two-digit field as tens and units. SpanDigits reuses the day, hour, minute and
 * second positions for a duration in seconds.
 */
#include "panel/readout_digits.h"

#include "files/datetime_text.h"
#include "panel/panel_ids.h"

namespace harkdeck {

namespace {

// Index of each field's first position in CDigitImages.
constexpr int kYear = 0;
constexpr int kMonth = 4;
constexpr int kDay = 6;
constexpr int kHour = 8;
constexpr int kMinute = 10;
constexpr int kSecond = 12;

// Truncating division keeps the dividend's sign in the remainder, so a
// negative field gives negative digits, which show as 0.
void SetField(CDigitImages* images, int position, std::int64_t value) {
  (*images)[position] = DigitBitmap(static_cast<int>(value / 10));
  (*images)[position + 1] = DigitBitmap(static_cast<int>(value % 10));
}

}  // namespace

int DigitBitmap(int value) {
  // Out-of-range values fall to the 0 image: a field of 123 gives tens 12, which shows as 0.
  if (value >= 1 && value <= 9) return kBmpDigit1 + (value - 1);
  return kBmpDigit0;
}

char ReadoutChar(int bitmapId) {
  if (bitmapId == kBmpDigit0) return '0';
  if (bitmapId >= kBmpDigit1 && bitmapId < kBmpDigit1 + 9)
    return static_cast<char>('1' + (bitmapId - kBmpDigit1));
  if (bitmapId == kBmpDash) return '-';
  if (bitmapId == kBmpColon) return ':';
  if (bitmapId == kBmpBlankDigit) return ' ';
  return '?';
}

CDigitImages DateTimeDigits(Time64 value) {
  // If the breakdown fails, the date fields stay 0 and the time fields -1; both show as 0.
  int year = 0, month = 0, day = 0, hour = -1, minute = -1, second = -1;
  if (std::tm local{}; BreakDownLocalTime(value, local)) {
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
    hour = local.tm_hour;
    minute = local.tm_min;
    second = local.tm_sec;
  }
  CDigitImages images{};
  images[kYear] = DigitBitmap((year / 1000) % 10);
  images[kYear + 1] = DigitBitmap((year / 100) % 10);
  images[kYear + 2] = DigitBitmap((year / 10) % 10);
  images[kYear + 3] = DigitBitmap(year % 10);
  SetField(&images, kMonth, month);
  SetField(&images, kDay, day);
  SetField(&images, kHour, hour);
  SetField(&images, kMinute, minute);
  SetField(&images, kSecond, second);
  return images;
}

CSpanImages SpanDigits(std::int64_t seconds) {
  CSpanImages span{};
  // Blank first, so the year and month positions the span never sets stay blank.
  span.digits.fill(kBmpBlankDigit);
  span.separator1 = kBmpBlankDigit;
  // For 90061 s: seconds 90061 - 60*1501 = 1, minutes 1501 - 60*25 = 1, hours 25 - 24 = 1, days 1,
  // read as 001 01:01:01.
  SetField(&span.digits, kSecond, seconds - 60 * (seconds / 60));
  SetField(&span.digits, kMinute, seconds / 60 - 60 * (seconds / 3600));
  SetField(&span.digits, kHour, seconds / 3600 - 24 * (seconds / 86400));
  const std::int64_t days = seconds / 86400;
  // The hundreds of days go in separator 2, so days above 999 lose their higher digits.
  span.separator2 = DigitBitmap(static_cast<int>((days / 100) % 10));
  span.digits[kDay] = DigitBitmap(static_cast<int>((days / 10) % 10));
  span.digits[kDay + 1] = DigitBitmap(static_cast<int>(days % 10));
  return span;
}

}  // namespace harkdeck
