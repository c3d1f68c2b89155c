// Text and number services: formatting and scanning, 16-bit integers as text
// and back, floating text in the C locale, and the fcvt/ecvt-style digits.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "engine_test.h"

namespace enginetest {
namespace {

using NumbersTest = EngineTest;

// Checks conversions between numbers and text, mostly through tables giving the exact text, value
// or count expected. The two digit services return bare digits and report the decimal point and
// the sign through out-parameters: 1234.4 at two decimals is "123440" with the point at 4.
// Hand-picked cases settle rounding, zero and sign. The closing test then compares both services
// with digits that PrintfFixed and PrintfSignificant derive from snprintf, over a long run of
// generated values.
TEST_F(NumbersTest, FormatWritesAtMost1024Characters) {
  char dest[2048];
  EXPECT_EQ(EngFormat(dest, "%02d/%04d %s%c%%", 5, 95, "ab", 'z'), 12);
  EXPECT_STREQ(dest, "05/0095 abz%");
  // The fill shows where writing ends: 1023 characters, the NUL at index 1023, and the # at index
  // 1024 still in place.
  std::memset(dest, '#', sizeof dest);
  EXPECT_EQ(EngFormat(dest, "%1500d", 7), 1023);
  EXPECT_EQ(dest[1022], ' ');
  EXPECT_EQ(dest[1023], '\0');
  EXPECT_EQ(dest[1024], '#');
}

TEST_F(NumbersTest, ScanCountsItemsAndNeverAnswersEof) {
  short month = 0, day = 0;
  int year = 0;
  EXPECT_EQ(EngScan("03/02/95", "%hd/%hd/%d", &month, &day, &year), 3);
  EXPECT_TRUE(month == 3 && day == 2 && year == 95);
  EXPECT_EQ(EngScan("19950302", "%4d%02hd%02hd", &year, &month, &day), 3);
  EXPECT_TRUE(year == 1995 && month == 3 && day == 2);
  EXPECT_EQ(EngScan("12x", "%d/%hd", &year, &month), 1);
  // The C library's sscanf returns EOF, a negative number, for empty input. Here the answer is 0,
  // the same as for text that does not match.
  EXPECT_EQ(EngScan("", "%d", &year), 0);
  EXPECT_EQ(EngScan("abc", "%d", &year), 0);
}

TEST_F(NumbersTest, ShortToText) {
  struct Case {
    int16_t value;
    uint16_t radix;
    const char* expected;
  } cases[] = {
      {0, 10, "0"},    {42, 10, "42"}, {-32768, 10, "-32768"}, {32767, 16, "7fff"},
      {-5, 2, "-101"}, {35, 36, "z"},  {-1, 16, "-1"},
  };
  for (const Case& c : cases) {
    // Twenty bytes are enough for the longest possible result: -32768 in radix 2 is a sign, 16
    // digits and a NUL, 18 bytes.
    char dest[20];
    EXPECT_EQ(EngShortToText(c.value, dest, c.radix), orm::kOk);
    EXPECT_STREQ(dest, c.expected) << c.value << " radix " << c.radix;
  }
  char dest[20];
  // 1 and 37 lie just outside the accepted radixes; 2 and 36 both appear in the table above.
  EXPECT_EQ(EngShortToText(1, dest, 1), orm::kEngBadArgument);
  EXPECT_EQ(EngShortToText(1, dest, 37), orm::kEngBadArgument);
}

// Leading white space is skipped, reading stops at the first character that is not a digit, and a
// value beyond 16 bits is held at the nearer limit, so "32768" gives 32767. A sign must touch its
// digits: "- 5" reads as 0.
TEST_F(NumbersTest, TextToShort) {
  struct Case {
    const char* text;
    int16_t expected;
  } cases[] = {
      {"42", 42},
      {"  42x", 42},
      {"\t-17", -17},
      {"+8", 8},
      {"32767", 32767},
      {"32768", 32767},
      {"99999999999", 32767},
      {"-32768", -32768},
      {"-99999", -32768},
      {"", 0},
      {"abc", 0},
      {"- 5", 0},
      {"007", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(EngTextToShort(c.text), c.expected) << '"' << c.text << '"';
}

TEST_F(NumbersTest, ParseDoubleInTheCLocale) {
  struct Case {
    const char* text;
    double expected;
    size_t consumed;
  } cases[] = {
      {"3.25", 3.25, 4}, {"  -1e3x", -1000, 6}, {"", 0, 0}, {"   ", 0, 0}, {"1,5", 1, 1}, {".5", 0.5, 2},
  };
  // A locale with a decimal comma must not change the reading.
  const char* saved = std::setlocale(LC_NUMERIC, nullptr);
  // The name is copied because a later setlocale call may overwrite the string that saved points
  // to.
  std::string restore = saved != nullptr ? saved : "C";
  // Where this locale is not installed, setlocale returns null and changes nothing. The cases then
  // still run, but under the locale already set, and the message leaves out "(de_DE)".
  bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  for (const Case& c : cases) {
    char* end = nullptr;
    EXPECT_EQ(EngParseDouble(c.text, &end), c.expected) << '"' << c.text << '"' << (comma ? " (de_DE)" : "");
    // Skipped blanks count as consumed when a number follows: "  -1e3x" ends after 2 + 4 = 6
    // characters. With no number the end goes back to the start, so "   " gives 0.
    EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed) << '"' << c.text << '"';
  }
  EXPECT_EQ(EngParseDouble("2.5", nullptr), 2.5);
  std::setlocale(LC_NUMERIC, restore.c_str());
}

// The point is counted from the first digit returned, with leading zeros dropped. 0.05 at two
// decimals leaves "5" with the point at -1, meaning 0.5 times ten to the -1. A value that rounds
// to zero gives "0" with the point at 0 but keeps its sign.
TEST_F(NumbersTest, FixedDigits) {
  struct Case {
    double value;
    int16_t decimals;
    const char* digits;
    int16_t point;
    bool negative;
  } cases[] = {
      {1234.4, 2, "123440", 4, false},
      {0.05, 2, "5", -1, false},
      {0.5, 2, "50", 0, false},
      {0.001, 2, "0", 0, false},  // rounds to zero
      {-0.001, 2, "0", 0, true},
      {0.0, 3, "0", 0, false},
      {999.996, 2, "100000", 4, false},  // the carry adds a digit
      {-2.5, 0, "2", 1, true},           // printf rounds half to even
      {123456789.0, 0, "123456789", 9, false},
      {1e20, 0, "100000000000000000000", 21, false},
      {-12.345, 1, "123", 2, true},
  };
  for (const Case& c : cases) {
    // Starting at 99 exposes an out-parameter that was never written.
    int16_t point = 99, sign = 99;
    EXPECT_STREQ(EngFixedDigits(c.value, c.decimals, &point, &sign), c.digits)
        << c.value << ", " << c.decimals;
    EXPECT_EQ(point, c.point) << c.value << ", " << c.decimals;
    EXPECT_EQ(sign != 0, c.negative) << c.value;
  }
  // Many decimals: the exact expansion, trailing zeros kept, the point before
  // two zeros.
  int16_t point = 0, sign = 0;
  // The first two of the 308 decimals are zeros and are dropped, leaving 306 digits. The 208 after
  // the run of zeros belongs to the double nearest to 0.001, which is not exactly 0.001.
  std::string digits = EngFixedDigits(0.001, 308, &point, &sign);
  EXPECT_EQ(point, -2);
  EXPECT_EQ(digits.size(), 306u);
  EXPECT_EQ(digits.substr(0, 20), "10000000000000000208");
  EXPECT_EQ(digits.back(), '0');
  EXPECT_EQ(std::string(EngFixedDigits(1e-300, 308, &point, &sign)).substr(0, 3), "100");
  EXPECT_EQ(point, -299);
}

// Here the number of digits is fixed instead of the decimals, so short values are padded with
// zeros. Zero gives count zeros with the point at 1, unlike the fixed form. 9.99 at two digits
// rounds up to 10, which moves the point from 1 to 2.
TEST_F(NumbersTest, SignificantDigits) {
  struct Case {
    double value;
    int16_t count;
    const char* digits;
    int16_t point;
    bool negative;
  } cases[] = {
      {123456789.0, 3, "123", 9, false}, {0.001, 3, "100", -2, false},
      {9.99, 2, "10", 2, false},  // rounding moves the point
      {-4.5e-7, 4, "4500", -6, true},    {0.0, 3, "000", 1, false},
      {1.0, 1, "1", 1, false},
  };
  for (const Case& c : cases) {
    int16_t point = 99, sign = 99;
    EXPECT_STREQ(EngSignificantDigits(c.value, c.count, &point, &sign), c.digits) << c.value;
    EXPECT_EQ(point, c.point) << c.value;
    EXPECT_EQ(sign != 0, c.negative) << c.value;
  }
}

// The digits as printf's "%.*f" and "%.*e" give them, worked out from its
// text the long way.
std::string PrintfFixed(double value, int decimals, int* point) {
  // The longest text, the largest double at 308 decimals, has 309 + 1 + 308 = 618 characters.
  char text[1024];
  std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(value));
  std::string digits;
  int integerDigits = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '.')
      integerDigits = static_cast<int>(p - text);
    else
      digits += *p;
  }
  // At 0 decimals printf writes no point, so the whole text is the integer part.
  if (std::strchr(text, '.') == nullptr) integerDigits = static_cast<int>(std::strlen(text));
  // For 0.05 at two decimals the digits are "005" with one integer digit; two leading zeros go,
  // and the point becomes 1 - 2 = -1.
  const size_t zeros = digits.find_first_not_of('0');
  if (zeros == std::string::npos) {
    *point = 0;
    return "0";
  }
  *point = integerDigits - static_cast<int>(zeros);
  return digits.substr(zeros);
}

std::string PrintfSignificant(double value, int count, int* point) {
  char text[1024];
  // "%e" puts one digit before the point, so count - 1 decimals make count digits in all.
  std::snprintf(text, sizeof text, "%.*e", count - 1, std::fabs(value));
  std::string digits;
  const char* p = text;
  // The loop stops on the e, leaving the exponent at p + 1. One is added because the point is
  // counted from before the first digit: 1.0e+01 has its point at 2.
  for (; *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  *point = value == 0 ? 1 : std::atoi(p + 1) + 1;
  return digits;
}

// Values of every magnitude, halfway cases included, at the decimals and
// digit counts the number writer asks for.
TEST_F(NumbersTest, DigitsAreThoseOfPrintf) {
  // The fixed seed gives the same values in each run, so a failure can be repeated.
  std::mt19937_64 random(1224);
  for (int i = 0; i < 200000; ++i) {
    double value;
    switch (i % 4) {
      case 0: {  // any finite double
        uint64_t bits = random();
        std::memcpy(&value, &bits, sizeof value);
        // Random bits can also form an infinity or a NaN, for which printf writes words instead of
        // digits.
        if (!std::isfinite(value)) continue;
        break;
      }
      case 1:  // money-like values with halves to round
        // Eighths are exact in binary, so a value such as 0.125 at two decimals is a true tie and
        // tests rounding half to even.
        value = static_cast<double>(static_cast<int64_t>(random() % 20000001) - 10000000) / 8.0;
        break;
      case 2:  // short decimals
        value = static_cast<double>(random() % 1000000) / 1000.0;
        break;
      default:  // wide range of magnitudes
        value = std::ldexp(static_cast<double>(random() % 1000000), static_cast<int>(random() % 120) - 60);
    }
    // Every seventh round asks for 308 decimals, the others for 0 to 11.
    const int decimals = i % 7 == 0 ? 308 : static_cast<int>(random() % 12);
    int point = 0;
    int16_t actualPoint = 0, sign = 0;
    std::string expected = PrintfFixed(value, decimals, &point);
    ASSERT_EQ(EngFixedDigits(value, static_cast<int16_t>(decimals), &actualPoint, &sign), expected)
        << value << ", " << decimals;
    ASSERT_EQ(actualPoint, point) << value << ", " << decimals;
    const int count = i % 11 == 0 ? 340 : 1 + static_cast<int>(random() % 20);
    expected = PrintfSignificant(value, count, &point);
    ASSERT_EQ(EngSignificantDigits(value, static_cast<int16_t>(count), &actualPoint, &sign), expected)
        << value << ", " << count;
    ASSERT_EQ(actualPoint, point) << value << ", " << count;
  }
}

}  // namespace
}  // namespace enginetest
