// The number writer's one-pass path for the common case writes the same
// text with the same result code as the path through the digit routines it
// stands in for, at every width and count of decimals, over generated
// values and the awkward ones: carries that add a digit, ties, values that
// round to zero, the edges of the width, integers of every size.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "convert/converters.h"
#include "convert/float_text.h"
#include "generated_count.h"
#include "numbers_fixture.h"

namespace {

struct Written {
  uint16_t code;
  std::string text;
  bool operator==(const Written&) const = default;
};

Written Write(double value, uint16_t width, uint16_t decimals, bool inParts) {
  char field[48];
  std::memset(field, '#', sizeof field);
  const uint16_t code = inParts ? convert::FormatDoubleTextInParts(&value, field, width, decimals)
                                : convert::FormatDoubleText(&value, field, width, decimals);
  EXPECT_EQ(field[width], '#');
  return {code, std::string(field, width)};
}

void ExpectSame(double value, uint16_t width, uint16_t decimals) {
  ASSERT_EQ(Write(value, width, decimals, false), Write(value, width, decimals, true))
      << std::hexfloat << value << " width " << width << " decimals " << decimals;
}

TEST(NumberPut, AwkwardValuesAtEveryWidthAndDecimals) {
  std::vector<double> values = {
      0.0,      -0.0,  0.5,   1.5,     2.5,       0.004,        0.005,         0.0051,
      0.045,    1.005, 2.675, 9.995,   9.9949,    99.5,         999.5,         999999.995,
      1e-5,     0.1,   0.3,   1.0 / 3, 123456789, 2147483647.0, -2147483648.0, 4294967296.0,
      1e15,     1e16,  1e17,  1e18,    1e19,      1.8e19,       2e19,          9007199254740993.0,
      4.9e-324, 1e300};
  for (int e = -70; e <= 66; ++e) {
    values.push_back(std::ldexp(1.0, e));
    values.push_back(std::nextafter(std::ldexp(1.0, e), 0.0));
  }
  for (int e = -22; e <= 20; ++e) {
    const double ten = std::pow(10.0, e);
    for (double v : {ten, std::nextafter(ten, 0.0), std::nextafter(ten, 1e300), 5 * ten, 9.5 * ten})
      values.push_back(v);
  }
  for (double v : values)
    for (double value : {v, -v})
      for (uint16_t width = 0; width <= 36; ++width)
        for (uint16_t decimals : {0, 1, 2, 3, 4, 6, 9, 12, 15, 18, 19, 20, 25})
          ExpectSame(value, width, decimals);
}

TEST(NumberPut, GeneratedValues) {
  std::mt19937_64 random(4711);
  const int count = generated::Count(600000);
  for (int i = 0; i < count; ++i) {
    double value = 0;
    switch (i % 6) {
      case 0:  // any bits at all
        value = std::bit_cast<double>(random());
        break;
      case 1:  // amounts with up to four decimals
        value = static_cast<double>(static_cast<int64_t>(random() % 2000000000) - 1000000000) /
                std::pow(10.0, static_cast<int>(random() % 5));
        break;
      case 2:  // 32-bit integers, as a LONG field writes them
        value = static_cast<double>(static_cast<int32_t>(random()));
        break;
      case 3:  // integers up to 2^64
        value = static_cast<double>(random() >> (random() % 64));
        break;
      case 4:  // magnitudes across the range of the exact digits
        value = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 140) - 130);
        break;
      default:  // exact ties
        value = static_cast<double>(static_cast<int64_t>(random() % 20000000) - 10000000) / 8;
        break;
    }
    if (!std::isfinite(value)) continue;
    ExpectSame(value, static_cast<uint16_t>(random() % 37), static_cast<uint16_t>(random() % 23));
    ExpectSame(value, 12, 2);
    ExpectSame(value, 10, 0);
  }
}

// A LONG field without decimals has its integer written directly; the
// float writer's route (taken with every digit from the engine) writes the
// same text with the same code, at every width and in every client format.
class LongPut : public numbers_test::NumbersTest {};

TEST_F(LongPut, IntegersAgreeWithTheFloatWritersRoute) {
  std::vector<int32_t> values = {0, 1, -1, INT32_MAX, INT32_MIN, INT32_MIN + 1};
  for (int64_t ten = 1; ten <= 1000000000; ten *= 10)
    for (int64_t v : {ten - 1, ten, ten + 1, 5 * ten})
      for (int64_t s : {v, -v})
        if (s >= INT32_MIN && s <= INT32_MAX) values.push_back(static_cast<int32_t>(s));
  std::mt19937 random(99);
  for (int i = 0; i < generated::Count(20000); ++i)
    values.push_back(static_cast<int32_t>(random() >> (random() % 32)));
  for (const char* format : {".,1", ".,0", ",.1", ",.0", " 01"}) {
    SetFormat(format[0], format[1], format[2] == '1');
    for (int32_t value : values)
      for (uint16_t width = 0; width <= 13; ++width) {
        char quick[16];
        char route[16];
        std::memset(quick, '#', sizeof quick);
        std::memset(route, '#', sizeof route);
        const uint16_t a = convert::FormatLong(&value, quick, width, 0);
        convert::gEngineNumbersOnly = true;
        const uint16_t b = convert::FormatLong(&value, route, width, 0);
        convert::gEngineNumbersOnly = false;
        ASSERT_EQ(a, b) << value << " width " << width;
        ASSERT_EQ(std::string(quick, sizeof quick), std::string(route, sizeof route))
            << value << " width " << width << " format " << format;
      }
  }
}

}  // namespace
