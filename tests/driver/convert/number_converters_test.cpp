// The logical converters of NUMERIC, LONG, FLOAT, MONEY and LOGICAL fields,
// under the client's number format and the currency flag.
#include <cmath>
#include <string>

#include "convert/converters.h"
#include "convert/field_compare.h"
#include "numbers_fixture.h"
#include "orm/result_codes.h"

namespace numbers_test {
namespace {

using namespace convert;

struct NumberCase {
  char decimal;
  char thousand;
  std::string text;
  uint16_t code;
  double value;
};

// Takes the text by value because the converters want a writable pointer, and passes its full size
// as the length. The copy is dropped afterwards, so tests that check the text for changes or read
// only part of it call the converter directly.
uint16_t Parse(uint16_t (*parse)(void*, void*, uint16_t, uint16_t), std::string text, void* value,
               uint16_t extra = 0) {
  return parse(text.data(), value, static_cast<uint16_t>(text.size()), extra);
}

// With ',' as decimal separator, "1.234,50" loses its '.' and reads as 1234.5. A minus in front
// and one behind cancel out, so "-12-" is 12. Texts without a digit, such as "$" or "abc", are
// reported as a blank field and have no error code of their own.
TEST_F(NumbersTest, ParseNumberSortsOutSeparatorsAndSigns) {
  const NumberCase cases[] = {
      {',', '.', "1.234,50", orm::kOk, 1234.5},
      {'.', ',', "$1,234.50-", orm::kOk, -1234.5},
      {'.', ',', "1,234,567", orm::kOk, 1234567},
      {',', ' ', "   1 234,50", orm::kOk, 1234.5},  // blank as thousand separator
      {'.', ',', "12-", orm::kOk, -12},
      {'.', ',', "-12-", orm::kOk, 12},
      {'.', ',', "-12", orm::kOk, -12},
      {'.', ',', "+12", orm::kOk, 12},
      {'\0', '\0', "12.50", orm::kOk, 12.5},
      {'.', ',', "  $.50", orm::kOk, 0.5},
      {'.', ',', " .123E+9", orm::kOk, 123000000},  // the writer's exponent form
      {',', '.', "-,125E-2", orm::kOk, -0.00125},
      {'.', ',', "12\r\n", orm::kOk, 12},
      {'.', ',', "$", orm::kBlankField, 0},
      {'.', ',', "abc", orm::kBlankField, 0},
      {'.', ',', "***", orm::kBlankField, 0},
      {'.', ',', "", orm::kBlankField, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    SetFormat(c.decimal, c.thousand, true);
    double value = -1;
    EXPECT_EQ(Parse(ParseNumber, c.text, &value), c.code);
    // Without an output the converter must still give the same code, so a caller can test a field
    // before it has a place for the value.
    EXPECT_EQ(Parse(ParseNumber, c.text, nullptr), c.code);
    if (c.code == orm::kOk) {
      EXPECT_DOUBLE_EQ(value, c.value);
    }
  }
}

// Reading works on a copy: the field's bytes stay as they were, so a
// second read gives the same value.
TEST_F(NumbersTest, ReadingLeavesTheFieldTextAsItWas) {
  const NumberCase cases[] = {
      {'.', ',', "$1,234.50-", orm::kOk, -1234.5}, {'.', ',', "1,234.5", orm::kOk, 1234.5},
      {',', '.', "12,5", orm::kOk, 12.5},          {'.', ',', "+12", orm::kOk, 12},
      {'.', ',', "  $.50", orm::kOk, 0.5},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    SetFormat(c.decimal, c.thousand, true);
    std::string field = c.text;
    const auto length = static_cast<uint16_t>(field.size());
    for (auto parse : {ParseNumber, ParseLong}) {
      // Had the first pass removed the ',' or moved the '-' in place, the second would read
      // another text. Both outputs are set to zero anew in each pass, so an old result cannot
      // stand in for a missing one.
      for (int pass = 0; pass < 2; ++pass) {
        double value = 0;
        int32_t whole = 0;
        ASSERT_EQ(parse(field.data(), parse == ParseLong ? static_cast<void*>(&whole) : &value, length, 0),
                  c.code);
        if (parse == ParseNumber) {
          EXPECT_DOUBLE_EQ(value, c.value);
        } else {
          // ParseLong drops the fraction toward zero, as the cast does: -1234.5 gives -1234.
          EXPECT_EQ(whole, static_cast<int32_t>(c.value));
        }
        EXPECT_EQ(field, c.text);
      }
    }
  }
}

// With a blank as thousand separator, what the writer makes reads back: the
// blank that leads an exponent form is no separator, and digits are never
// joined to an exponent.
TEST_F(NumbersTest, BlankThousandSeparatorKeepsNumbersApart) {
  // The widths bring out both forms: 123456789012345 has 15 digits and cannot stand in 12
  // characters, and 0.001 would round to zero at two decimals, so both are written with an
  // exponent, while 1234.5 and -7 stay plain.
  const struct {
    double value;
    uint16_t width;
    uint16_t decimals;
  } cases[] = {
      {1e300, 12, 0}, {123456789012345, 12, 0}, {0.001, 8, 2}, {-0.001, 8, 2}, {1234.5, 8, 2}, {-7, 4, 0},
  };
  for (char decimal : {'.', ','}) {
    SetFormat(decimal, ' ', true);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.value << " decimal " << decimal);
      Field field(c.width);
      ASSERT_EQ(FormatFloat(const_cast<double*>(&c.value), field.data(), c.width, c.decimals), orm::kOk);
      double back = 0;
      ASSERT_EQ(ParseNumber(field.data(), &back, c.width, c.decimals), orm::kOk) << field.text();
      // The exponent form keeps only the mantissa digits that fit, so a value comes back near and
      // not always equal; a tenth of a percent allows for that.
      EXPECT_NEAR(back, c.value, std::fabs(c.value) * 1e-3) << field.text();
    }
  }
  // Between digits a blank still groups them.
  double value = 0;
  // The last round of the loop leaves ',' and ' ' as the separators, and this read depends on
  // them.
  EXPECT_EQ(Parse(ParseNumber, "1 234 567", &value), orm::kOk);
  EXPECT_DOUBLE_EQ(value, 1234567);
}

// The NUMERIC comparison: a "+" counts as a blank, and the caller's texts
// stay as they were.
TEST_F(NumbersTest, NumericComparisonLeavesTheTextsAsTheyWere) {
  // The texts are four characters long, as one length serves for both. The order is not always
  // that of the values: "0007" ranks above "  12" although 7 is less than 12, in line with '0'
  // coming after a blank in character order.
  const struct {
    const char* text1;
    const char* text2;
    int16_t result;
  } cases[] = {
      {"  12", " 100", -1}, {" -12", "-100", 1}, {"  +5", "   5", 0},
      {" +12", " +13", -1}, {"0007", "  12", 1}, {"    ", "  +5", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text1 << "|" << c.text2);
    std::string text1 = c.text1;
    std::string text2 = c.text2;
    EXPECT_EQ(CompareNumericText(0, text1.data(), text2.data(), 4), c.result);
    EXPECT_EQ(text1, c.text1);
    EXPECT_EQ(text2, c.text2);
  }
}

TEST_F(NumbersTest, ParseNumberStopsAtItsLength) {
  // A "-" or digits just past the text are another field's.
  std::string text = "12-";
  double value = 0;
  // The length is given by hand, as Parse would pass all three characters and the '-' would turn
  // the value into -12.
  EXPECT_EQ(ParseNumber(text.data(), &value, 2, 0), orm::kOk);
  EXPECT_DOUBLE_EQ(value, 12);
  text = "1.5-";
  EXPECT_EQ(ParseNumber(text.data(), &value, 3, 0), orm::kOk);
  EXPECT_DOUBLE_EQ(value, 1.5);
}

// The range applies before the fraction is dropped: 2147483647.9 is refused although it would
// truncate to 2147483647, which fits. A value out of range gets the same code as a blank field,
// also when there is no output.
TEST_F(NumbersTest, ParseLongTruncatesAndRefusesOutOfRange) {
  const struct {
    std::string text;
    uint16_t code;
    int32_t value;
  } cases[] = {
      {"12.9", orm::kOk, 12},
      {"-12.9", orm::kOk, -12},
      {"-5.5", orm::kOk, -5},
      {"2147483647", orm::kOk, 2147483647},
      {"-2147483648", orm::kOk, INT32_MIN},
      {"2147483648", orm::kBlankField, 0},
      {"2147483647.9", orm::kBlankField, 0},
      {"-2147483649", orm::kBlankField, 0},
      {" ", orm::kBlankField, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t value = -1;
    EXPECT_EQ(Parse(ParseLong, c.text, &value), c.code);
    EXPECT_EQ(Parse(ParseLong, c.text, nullptr), c.code);
    if (c.code == orm::kOk) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST_F(NumbersTest, FormatLongWritesThroughTheFloatWriter) {
  // 2147483647 has ten digits and goes into width 8 as " .21E+10", where the exponent leaves room
  // for two mantissa digits. 123456 fits width 4 in neither form, since even " .1E+6" takes six
  // characters, so the field is filled with stars.
  const struct {
    int32_t value;
    uint16_t width, decimals;
    const char* text;
    uint16_t code;
  } cases[] = {
      {1234, 6, 0, "  1234", orm::kOk},
      {-1234, 8, 2, "-1234.00", orm::kOk},
      {2147483647, 8, 0, " .21E+10", orm::kOk},
      {123456, 4, 0, "****", orm::kValueTooWide},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Field field(c.width);
    int32_t value = c.value;
    EXPECT_EQ(FormatLong(&value, field.data(), c.width, c.decimals), c.code);
    EXPECT_EQ(field.text(), c.text);
    EXPECT_TRUE(field.guardIntact());
  }
}

// A blank in the last place makes the whole field count as blank, so "12 " is not read as 12,
// while leading blanks do no harm, even fifty of them.
TEST_F(NumbersTest, ShortFieldsReadAndWrite) {
  const struct {
    std::string text;
    uint16_t code;
    int16_t value;
  } reads[] = {
      {"1234", orm::kOk, 1234},     {"  -12", orm::kOk, -12},  {"***", orm::kBlankField, 0},
      {"12 ", orm::kBlankField, 0}, {"", orm::kBlankField, 0}, {std::string(50, ' ') + "77", orm::kOk, 77},
  };
  for (const auto& c : reads) {
    SCOPED_TRACE(c.text);
    int16_t value = -1;
    EXPECT_EQ(Parse(ParseShort, c.text, &value), c.code);
    EXPECT_EQ(Parse(ParseShort, c.text, nullptr), c.code);
    if (c.code == orm::kOk) {
      EXPECT_EQ(value, c.value);
    }
  }

  // The sign needs a place of its own: -32768 fits six characters, and in five it becomes stars
  // with kValueTooWide.
  const struct {
    int16_t value;
    uint16_t width;
    const char* text;
    uint16_t code;
  } writes[] = {
      {1234, 5, " 1234", orm::kOk},
      {1234, 4, "1234", orm::kOk},
      {1234, 3, "***", orm::kValueTooWide},
      {-32768, 6, "-32768", orm::kOk},
      {-32768, 5, "*****", orm::kValueTooWide},
  };
  for (const auto& c : writes) {
    SCOPED_TRACE(c.text);
    Field field(c.width);
    int16_t value = c.value;
    EXPECT_EQ(FormatShort(&value, field.data(), c.width, 0), c.code);
    EXPECT_EQ(field.text(), c.text);
    EXPECT_TRUE(field.guardIntact());
  }
  Field field(4, "1234");
  EXPECT_EQ(FormatShort(nullptr, field.data(), 4, 0), orm::kOk);
  EXPECT_EQ(field.text(), "    ");
}

struct FormatCase {
  char decimal;
  bool leadingZero;
  uint16_t currency;
  double value;
  uint16_t width, decimals;
  const char* text;
};

// With leadingZero off, the zero goes only when it stands in the field's first character: 0.5 in
// width 3 becomes " .5", but in width 5 it stays "  0.5".
TEST_F(NumbersTest, FloatAndMoneyFollowTheLocalRules) {
  const FormatCase floats[] = {
      {',', true, 0, 1234.5, 8, 2, " 1234,50"}, {'\0', true, 0, 12.5, 6, 2, " 12.50"},
      {'.', false, 0, 0.5, 3, 1, " .5"},        {'.', false, 0, 0.5, 5, 1, "  0.5"},
      {'.', false, 0, 0.5, 4, 2, " .50"},       {'.', false, 0, 0, 1, 0, "0"},  // a lone zero stays a zero
      {'.', true, 1, 12.5, 8, 2, "   12.50"},  // no dollar sign outside MONEY
  };
  for (const FormatCase& c : floats) {
    SCOPED_TRACE(c.text);
    SetFormat(c.decimal, '\0', c.leadingZero);
    driver::gCurrencyFlag = c.currency;
    Field field(c.width);
    double value = c.value;
    EXPECT_EQ(FormatFloat(&value, field.data(), c.width, c.decimals), orm::kOk);
    EXPECT_EQ(field.text(), c.text);
    EXPECT_TRUE(field.guardIntact());
  }
  // The dollar sign takes the blank just before the number, ahead of a minus sign as well. A
  // dropped zero can make that room: 0.5 as "0,50" fills width 4, becomes " ,50" and ends up as
  // "$,50".
  const FormatCase money[] = {
      {'.', true, 1, 12.5, 8, 2, "  $12.50"},
      {'.', true, 1, 12345.5, 8, 2, "12345.50"},  // fills the field: no dollar
      {'.', true, 0, 12.5, 8, 2, "   12.50"},
      {',', false, 1, 0.5, 4, 2, "$,50"},
      {'.', true, 1, -12.5, 8, 2, " $-12.50"},
  };
  for (const FormatCase& c : money) {
    SCOPED_TRACE(c.text);
    SetFormat(c.decimal, '\0', c.leadingZero);
    driver::gCurrencyFlag = c.currency;
    Field field(c.width);
    double value = c.value;
    EXPECT_EQ(FormatMoney(&value, field.data(), c.width, c.decimals), orm::kOk);
    EXPECT_EQ(field.text(), c.text);
    EXPECT_TRUE(field.guardIntact());
  }
}

TEST_F(NumbersTest, OverflowAndNullValues) {
  SetFormat(',', '.', false);
  driver::gCurrencyFlag = 1;
  double value = 123456;
  Field full(3);
  // The stars fill the field and leave no blank for a dollar sign. The reader below takes them as
  // a blank field, so an overflowed value comes back as no value and not as a wrong number.
  EXPECT_EQ(FormatMoney(&value, full.data(), 3, 2), orm::kValueTooWide);
  EXPECT_EQ(full.text(), "***");
  double back = 0;
  EXPECT_EQ(ParseNumber(full.data(), &back, 3, 2), orm::kBlankField);

  Field blank(6, "123456");
  EXPECT_EQ(FormatMoney(nullptr, blank.data(), 6, 2), orm::kOk);
  EXPECT_EQ(blank.text(), "      ");  // no dollar sign on a blank field
  EXPECT_EQ(FormatFloat(nullptr, blank.data(), 6, 2), orm::kOk);
  EXPECT_EQ(blank.text(), "      ");
}

// What the money writer puts into a field, the number reader takes back,
// under every combination of local settings.
TEST_F(NumbersTest, MoneyReadsBackUnderLocalSettings) {
  const double values[] = {0.5, -0.5, 12.5, -1234.56, 98765.43, 123456789.0, 0.001};
  for (char decimal : {'.', ','}) {
    for (bool leadingZero : {true, false}) {
      for (uint16_t currency : {0, 1}) {
        SetFormat(decimal, decimal == ',' ? '.' : ',', leadingZero);
        driver::gCurrencyFlag = currency;
        for (double v : values) {
          SCOPED_TRACE(testing::Message() << decimal << leadingZero << currency << " " << v);
          Field field(10);
          ASSERT_EQ(FormatMoney(&v, field.data(), 10, 2), orm::kOk);
          std::string text = field.text();
          double back = 0;
          // In width 10, -1234.56 with the currency flag set is " $-1234.56", so the reader has to
          // get past a dollar sign that stands ahead of the minus.
          ASSERT_EQ(ParseNumber(text.data(), &back, 10, 2), orm::kOk) << field.text();
          // 5e-3 is half a unit of the second decimal, the most that rounding to two decimals can
          // change; the relative part allows for values written with fewer digits.
          EXPECT_NEAR(back, v, std::fabs(v) * 1e-4 + 5e-3) << field.text();
        }
      }
    }
  }
}

// The first character alone decides: "true" is 1, and " T" is blank. A character that stands for
// neither answer, such as "X", reads as 0 and is not refused.
TEST_F(NumbersTest, LogicalFields) {
  const struct {
    std::string text;
    uint16_t code;
    uint16_t value;
  } reads[] = {
      {"Y", orm::kOk, 1}, {"y", orm::kOk, 1},         {"T", orm::kOk, 1},          {"true", orm::kOk, 1},
      {"t", orm::kOk, 1}, {"F", orm::kOk, 0},         {"N", orm::kOk, 0},          {"0", orm::kOk, 0},
      {"X", orm::kOk, 0}, {" ", orm::kBlankField, 0}, {" T", orm::kBlankField, 0}, {"", orm::kBlankField, 0},
  };
  for (const auto& c : reads) {
    SCOPED_TRACE(c.text);
    uint16_t value = 7;
    EXPECT_EQ(Parse(ParseLogical, c.text, &value), c.code);
    EXPECT_EQ(Parse(ParseLogical, c.text, nullptr), c.code);
    if (c.code == orm::kOk) {
      EXPECT_EQ(value, c.value);
    }
  }

  // One field runs through the three writes, each starting from the result of the one before: "No
  // ", "To ", "Fo ", " o ". Unlike the number writers, a null value blanks one character here,
  // although the width passed is 3.
  Field field(3, "No ");
  uint16_t yes = 1, no = 0;
  EXPECT_EQ(FormatLogical(&yes, field.data(), 3, 0), orm::kOk);
  EXPECT_EQ(field.text(), "To ");  // only the first character changes
  EXPECT_EQ(FormatLogical(&no, field.data(), 3, 0), orm::kOk);
  EXPECT_EQ(field.text(), "Fo ");
  EXPECT_EQ(FormatLogical(nullptr, field.data(), 3, 0), orm::kOk);
  EXPECT_EQ(field.text(), " o ");
  EXPECT_TRUE(field.guardIntact());
}

}  // namespace
}  // namespace numbers_test
