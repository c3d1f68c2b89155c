// The date writer's quick path for parts of two digits and years of four
// writes the same text as the general writer, for every date format
// (order, separator, leading zeros, short years) and for parts on both
// sides of its limits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "convert/date_text.h"

namespace {

// Renders one date through either of the two writers and hands back the text, so that both can be
// compared as strings. Each test runs the list from Formats through ExpectSame, which calls
// Written once per writer with the same format and parts. The buffer starts full of '#', so the
// check for a NUL after the text passes only if the writer stored that NUL itself.
std::string Written(bool general, const convert::DateFormat& format, const convert::DateParts& parts) {
  char text[convert::kDateTextRoom];
  std::memset(text, '#', sizeof text);
  const uint16_t length = general ? convert::WriteDateTextInParts(text, format, parts)
                                  : convert::WriteDateText(text, format, parts);
  EXPECT_LT(length, convert::kDateTextRoom);
  EXPECT_EQ(text[length], '\0');
  return std::string(text, length);
}

std::vector<convert::DateFormat> Formats() {
  std::vector<convert::DateFormat> formats;
  // Four separators, four orders and sixteen flag sets give 256 formats; flags 5, for example,
  // sets fourDigitYear and monthLeadingZero.
  for (const char* separator : {"", "/", "-.", "abc"})
    for (uint8_t order = 0; order <= 3; ++order)
      for (int flags = 0; flags < 16; ++flags) {
        convert::DateFormat f{};
        f.separatorLength = static_cast<uint8_t>(std::strlen(separator));
        // The extra byte brings the NUL along, as ExpectSame prints the separator as a C string.
        std::memcpy(f.separator, separator, f.separatorLength + 1);
        f.order = order;
        f.fourDigitYear = (flags & 1) != 0;
        f.shortYearIs19xx = (flags & 2) != 0;
        f.monthLeadingZero = (flags & 4) != 0;
        f.dayLeadingZero = (flags & 8) != 0;
        formats.push_back(f);
      }
  return formats;
}

void ExpectSame(const convert::DateFormat& format, int16_t month, int16_t day, int16_t year) {
  convert::DateParts parts;
  parts.month = month;
  parts.day = day;
  parts.year = year;
  // A mismatch returns from this helper only, so the calling loops go on with the next date.
  ASSERT_EQ(Written(false, format, parts), Written(true, format, parts))
      << "order " << int{format.order} << " separator '" << format.separator << "' month " << month << " day "
      << day << " year " << year;
}

TEST(DatePut, PartsAroundTheLimitsInEveryFormat) {
  const int16_t parts[] = {-32768, -10, -1, 0, 1, 9, 10, 12, 31, 99, 100, 101, 32767};
  const int16_t years[] = {-32768, -1,   0,    1,    9,    99,   100,  999,   1000, 1899,
                           1900,   1901, 1950, 1999, 2000, 2024, 9999, 10000, 32767};
  for (const convert::DateFormat& format : Formats())
    for (int16_t month : parts)
      for (int16_t day : parts)
        for (int16_t year : years) ExpectSame(format, month, day, year);
}

TEST(DatePut, EveryYearAndDayOfTheYear) {
  // Month and day follow from the year: 2024 gives month 9 and day 10, while -2 gives -1 for both
  // because % keeps the sign.
  for (const convert::DateFormat& format : Formats())
    for (int16_t year = -2; year <= 10001; ++year)
      ExpectSame(format, static_cast<int16_t>(year % 12 + 1), static_cast<int16_t>(year % 31 + 1), year);
}

}  // namespace
