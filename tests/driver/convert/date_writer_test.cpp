// The date writer against printf: every order, leading-zero habit, year
// form and separator, over generated parts, negative and five-digit ones
// included, gives the text "%hd", "%02d" and "%04d" give.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "convert/date_text.h"
#include "generated_count.h"

namespace {

// Builds the expected text with snprintf and string joins, using nothing of the writer under test.
// The test draws a random format and random parts, has WriteDateText fill a buffer, and compares
// that text with what Printed returns for the same input. The fixed seed makes runs draw the same
// sequence, so a failing case comes back.
std::string Printed(const convert::DateFormat& f, const convert::DateParts& parts) {
  auto part = [](int16_t value, bool zero) {
    char text[16];
    // The cast turns negative values into large ones: -5 becomes 65531 and gets no zero in front,
    // while 5 becomes "05".
    std::snprintf(text, sizeof text, "%s%hd", zero && static_cast<uint16_t>(value) < 10 ? "0" : "", value);
    return std::string(text);
  };
  char year[16];
  // Without fourDigitYear only 1900 to 1999 are shortened: 1905 becomes "05", 2024 stays whole,
  // and -5 becomes "-005".
  if (!f.fourDigitYear && parts.year >= 1900 && parts.year <= 1999)
    std::snprintf(year, sizeof year, "%02d", parts.year - 1900);
  else
    std::snprintf(year, sizeof year, "%04d", parts.year);
  const std::string month = part(parts.month, f.monthLeadingZero), day = part(parts.day, f.dayLeadingZero);
  const std::string s(f.separator, f.separatorLength);
  switch (f.order) {
    case 0:
      return month + s + day + s + year;
    case 1:
      return day + s + month + s + year;
    case 2:
      return std::string(year) + s + month + s + day;
    // Order 3, which the test also draws, must give an empty text.
    default:
      return "";
  }
}

TEST(DateWriter, WritesWhatPrintfWrites) {
  std::mt19937 random(31);
  const char* separators[] = {"", "/", "-", ". ", "abc"};
  // Mixes small values up to 31, values up to 9999, years of the 1900s, and any 16 bits, which
  // brings in negative and five-digit parts.
  auto value = [&]() -> int16_t {
    switch (random() % 4) {
      case 0:
        return static_cast<int16_t>(random() % 32);
      case 1:
        return static_cast<int16_t>(random() % 10000);
      case 2:
        return static_cast<int16_t>(1900 + random() % 100);
      default:
        return static_cast<int16_t>(random());
    }
  };
  for (int i = 0; i < generated::Count(200000); ++i) {
    convert::DateFormat f{};
    const char* separator = separators[random() % 5];
    f.separatorLength = static_cast<uint8_t>(std::strlen(separator));
    std::memcpy(f.separator, separator, f.separatorLength);
    f.order = static_cast<uint8_t>(random() % 4);
    f.fourDigitYear = random() % 2;
    f.monthLeadingZero = random() % 2;
    f.dayLeadingZero = random() % 2;
    convert::DateParts parts;
    parts.month = value();
    parts.day = value();
    parts.year = value();
    char text[convert::kDateTextRoom];
    const uint16_t length = convert::WriteDateText(text, f, parts);
    ASSERT_EQ(std::string(text, length), Printed(f, parts))
        << parts.month << " " << parts.day << " " << parts.year << " order " << int{f.order};
    ASSERT_EQ(text[length], '\0');
  }
}

}  // namespace
