// The number writer works out the digits of common values itself; with
// every digit from the engine instead, it writes the same text with the
// same result code, for every width and count of decimals, over generated
// values and the awkward ones (ties, powers of two and ten, the limits of
// exact integers, tiny and huge values).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "convert/float_text.h"
#include "generated_count.h"

namespace {

struct Written {
  uint16_t code;
  std::string text;
  bool operator==(const Written&) const = default;
};

Written Write(double value, uint16_t width, uint16_t decimals, bool engineOnly) {
  char field[48];
  std::memset(field, '#', sizeof field);
  convert::gEngineNumbersOnly = engineOnly;
  const uint16_t code = convert::FormatDoubleText(&value, field, width, decimals);
  convert::gEngineNumbersOnly = false;
  EXPECT_EQ(field[width], '#');
  return {code, std::string(field, width)};
}

void ExpectSame(double value, uint16_t width, uint16_t decimals) {
  ASSERT_EQ(Write(value, width, decimals, false), Write(value, width, decimals, true))
      << std::hexfloat << value << " width " << width << " decimals " << decimals;
}

std::vector<double> AwkwardValues() {
  std::vector<double> values = {0.5,
                                1.5,
                                2.5,
                                0.125,
                                0.375,
                                1.005,
                                2.675,
                                0.045,
                                1e-5,
                                9.5e-6,
                                123456789,
                                1234.4,
                                1234.45,
                                999999.995,
                                0.001,
                                0.0049999999,
                                1e15,
                                1e16,
                                1e17,
                                1e18,
                                1e19,
                                1.8e19,
                                2e19,
                                1e22,
                                9007199254740991.0,
                                9007199254740992.0,
                                9007199254740993.0,
                                4503599627370495.5,
                                4503599627370496.5,
                                1.7976931348623157e308,
                                4.9e-324,
                                2.2250738585072014e-308,
                                1e-20,
                                5e-20,
                                1e-23,
                                0.1,
                                0.2,
                                0.3,
                                1.0 / 3,
                                2.0 / 3};
  for (int e = -80; e <= 70; ++e) {
    values.push_back(std::ldexp(1.0, e));
    values.push_back(std::ldexp(1.0, e) * 1.5);
    values.push_back(std::nextafter(std::ldexp(1.0, e), 0.0));
  }
  for (int e = -25; e <= 25; ++e) {
    const double ten = std::pow(10.0, e);
    values.push_back(ten);
    values.push_back(std::nextafter(ten, 0.0));
    values.push_back(std::nextafter(ten, 1e300));
    values.push_back(5 * ten);
  }
  return values;
}

TEST(FloatAgreement, AwkwardValuesAtEveryWidthAndDecimals) {
  for (double v : AwkwardValues())
    for (double value : {v, -v})
      for (uint16_t width = 1; width <= 36; ++width)
        for (uint16_t decimals : {0, 1, 2, 3, 4, 5, 8, 12, 15, 19, 20, 25, 40})
          ExpectSame(value, width, decimals);
}

TEST(FloatAgreement, GeneratedValues) {
  std::mt19937_64 random(2024);
  std::uniform_int_distribution<int> width(1, 36);
  std::uniform_int_distribution<int> decimals(0, 22);
  const int count = generated::Count(400000);
  for (int i = 0; i < count; ++i) {
    double value = 0;
    switch (i % 5) {
      case 0:  // any bits at all
        value = std::bit_cast<double>(random());
        break;
      case 1:  // money-like amounts with up to four decimals, ties among them
        value = static_cast<double>(static_cast<int64_t>(random() % 2000000000) - 1000000000) /
                std::pow(10.0, static_cast<int>(random() % 5));
        break;
      case 2:  // integers up to 2^63
        value = static_cast<double>(random() >> (random() % 64));
        break;
      case 3:  // magnitudes across the range the exact digits serve
        value = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 140) - 130);
        break;
      default:  // halves, quarters and eighths of integers: exact ties
        value = static_cast<double>(static_cast<int64_t>(random() % 20000000) - 10000000) / 8;
        break;
    }
    if (!std::isfinite(value)) continue;
    ExpectSame(value, static_cast<uint16_t>(width(random)), static_cast<uint16_t>(decimals(random)));
    ExpectSame(value, 35, static_cast<uint16_t>(decimals(random)));
  }
}

// Whatever the writer puts in plain form (no exponent, no overflow) is what
// printf writes with the same width and count of decimals.
TEST(FloatAgreement, PlainFormIsPrintfs) {
  std::mt19937_64 random(77);
  const int count = generated::Count(200000);
  for (int i = 0; i < count; ++i) {
    const double value =
        std::ldexp(static_cast<double>(static_cast<int64_t>(random() >> (random() % 64))) - 0x1p62,
                   static_cast<int>(random() % 120) - 100);
    const uint16_t width = static_cast<uint16_t>(1 + random() % 36);
    const uint16_t decimals = static_cast<uint16_t>(random() % 24);
    for (bool engineOnly : {false, true}) {
      const Written written = Write(value, width, decimals, engineOnly);
      if (written.code != 0 || written.text.find_first_of("E*") != std::string::npos) continue;
      const size_t point = written.text.find('.');
      const int shown = point == std::string::npos ? 0 : static_cast<int>(width - 1 - point);
      char expected[400];
      std::snprintf(expected, sizeof expected, "%*.*f", width, shown, value);
      // A value that rounds to zero is written without its sign.
      if (std::string(expected).find_first_of("123456789") == std::string::npos)
        std::snprintf(expected, sizeof expected, "%*.*f", width, shown, 0.0);
      const std::string want = expected;
      ASSERT_EQ(written.text, want) << std::hexfloat << value << " width " << width << " decimals "
                                    << decimals;
    }
  }
}

}  // namespace
