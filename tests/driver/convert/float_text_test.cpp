// The float writer and reader: fitting a value into its width (decimals
// dropped, whole number, exponent form, "*"), and the blank tests and the
// bounded copy of the reader.
#include <cmath>
#include <limits>

#include "convert/float_text.h"
#include "numbers_fixture.h"
#include "orm/result_codes.h"

namespace numbers_test {
namespace {

using convert::FormatDoubleText;
using convert::ParseDoubleText;

struct WriteCase {
  double value;
  uint16_t width;
  uint16_t decimals;
  const char* text;
  uint16_t code;
};

TEST(FloatText, WritesEachValueIntoItsWidth) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const WriteCase cases[] = {
      {1234.4, 8, 2, " 1234.40", orm::kOk},
      {1234.4, 6, 2, "1234.4", orm::kOk},  // one decimal fits
      {1234.4, 5, 2, " 1234", orm::kOk},   // no room for "." and a digit
      {1234.4, 3, 2, "***", orm::kValueTooWide},
      {-1234.4, 8, 2, "-1234.40", orm::kOk},
      {999.996, 6, 2, "1000.0", orm::kOk},  // rounded again with fewer decimals
      {0.05, 6, 2, "  0.05", orm::kOk},
      {-0.05, 6, 2, " -0.05", orm::kOk},
      {1.5, 6, 4, "1.5000", orm::kOk},
      {0, 8, 2, "    0.00", orm::kOk},
      {0, 3, 2, "0.0", orm::kOk},  // a zero gets the decimals that fit
      {0, 1, 2, "0", orm::kOk},
      {-0.3, 4, 0, "   0", orm::kOk},  // rounds to zero: no "-0"
      {-0.3, 1, 0, "0", orm::kOk},
      {0.001, 8, 2, " .100E-2", orm::kOk},    // rounds to zero at 2 decimals
      {0.000996, 7, 2, " .10E-2", orm::kOk},  // rounding moves the exponent
      {123456789, 8, 0, " .123E+9", orm::kOk},
      {123456789, 9, 0, "123456789", orm::kOk},
      {-123456789, 8, 0, "-.123E+9", orm::kOk},
      {99999.6, 6, 0, "100000", orm::kOk},
      {999999.6, 6, 0, " .1E+7", orm::kOk},
      {99999.6, 5, 0, "*****", orm::kValueTooWide},
      {1e300, 10, 0, " .100E+301", orm::kOk},
      // Rounded to the mantissa that fits, a value may pass the double range
      // and would read back as infinity: it does not fit.
      {1.7e308, 8, 0, "********", orm::kValueTooWide},
      {-1.7e308, 8, 2, "********", orm::kValueTooWide},
      {1.7e308, 9, 0, " .17E+309", orm::kOk},
      {std::numeric_limits<double>::max(), 25, 0, " .179769313486231571E+309", orm::kOk},
      {5e-324, 12, 2, " .49407E-323", orm::kOk},
      {nan, 6, 2, "******", orm::kValueTooWide},
      {-inf, 6, 0, "******", orm::kValueTooWide},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " width " << c.width << " decimals " << c.decimals);
    Field field(c.width);
    EXPECT_EQ(FormatDoubleText(&c.value, field.data(), c.width, c.decimals), c.code);
    EXPECT_EQ(field.text(), c.text);
    EXPECT_TRUE(field.guardIntact());
  }
}

TEST(FloatText, NullValueWritesBlanks) {
  Field field(5, "12345");
  EXPECT_EQ(FormatDoubleText(nullptr, field.data(), 5, 2), orm::kOk);
  EXPECT_EQ(field.text(), "     ");
  EXPECT_TRUE(field.guardIntact());
}

// Every value the writer produces in a width reads back close to itself.
TEST(FloatText, WrittenTextReadsBack) {
  const double values[] = {1234.4, -0.25, 123456789, -987654321, 0.001, 3.14159, 1e-7, 42};
  for (double v : values) {
    for (uint16_t width : {8, 12, 20}) {
      SCOPED_TRACE(testing::Message() << v << " width " << width);
      Field field(width);
      ASSERT_EQ(FormatDoubleText(&v, field.data(), width, 3), orm::kOk);
      double back = 0;
      ASSERT_EQ(ParseDoubleText(field.data(), &back, width, 3), orm::kOk);
      EXPECT_NEAR(back, v, std::fabs(v) * 1e-2 + 5e-4);
    }
  }
}

struct ReadCase {
  std::string text;
  uint16_t code;
  double value;
};

TEST(FloatText, ReadsOrReportsBlank) {
  const ReadCase cases[] = {
      {"  12.5", orm::kOk, 12.5},
      {" -.5E+2", orm::kOk, -50},
      {"12  ", orm::kBlankField, 0},  // last character blank
      {"***", orm::kBlankField, 0},
      {"*12", orm::kBlankField, 0},
      {"", orm::kBlankField, 0},                        // nothing between the delimiters
      {std::string(60, ' ') + "7.25", orm::kOk, 7.25},  // leading blanks are not copied
      {std::string(38, '1'), orm::kBlankField, 0},      // more than the 37-character copy
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.text);
    double value = -1;
    const auto length = static_cast<uint16_t>(c.text.size());
    EXPECT_EQ(ParseDoubleText(c.text.data(), &value, length, 0), c.code);
    EXPECT_EQ(ParseDoubleText(c.text.data(), nullptr, length, 0), c.code);  // the blank test agrees
    if (c.code == orm::kOk) {
      EXPECT_DOUBLE_EQ(value, c.value);
    }
  }
}

TEST(FloatText, ReadsOnlyItsLength) {
  const char text[] = "12.5-9";
  double value = 0;
  EXPECT_EQ(ParseDoubleText(text, &value, 4, 0), orm::kOk);
  EXPECT_DOUBLE_EQ(value, 12.5);
}

}  // namespace
}  // namespace numbers_test
