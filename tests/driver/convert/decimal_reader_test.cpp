// The one-pass decimal reader against the engine's full reader: for every
// text the float reader accepts, the double it gives must be the engine's,
// bit for bit. Checked over awkward texts (halfway cases, the limits of
// exactness, zeros and signs, texts the fast path must decline) and a large
// generated set of numbers of every shape.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "convert/converters.h"
#include "convert/decimal_reader.h"
#include "convert/float_text.h"
#include "orm/result_codes.h"
#include "orm/services.h"

namespace numbers_test {
namespace {

uint64_t Bits(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// The float reader as it was: the blank tests, then the engine's reader on
// a NUL-terminated copy without the leading blanks.
uint16_t ReferenceParse(const std::string& text, double* value) {
  const size_t n = text.size();
  if (n == 0 || text[n - 1] == ' ' || text[0] == '*') return orm::kBlankField;
  size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) start = n;
  if (n - start >= 38) return orm::kBlankField;
  const std::string copy(text.c_str() + start);  // ends at the first NUL, as the engine reads it
  *value = EngParseDouble(copy.c_str(), nullptr);
  return orm::kOk;
}

void ExpectSameAsEngine(const std::string& text) {
  double expected = -1;
  double actual = -2;
  const uint16_t expectedCode = ReferenceParse(text, &expected);
  const uint16_t code = convert::ParseDoubleText(text.data(), &actual, static_cast<uint16_t>(text.size()), 0);
  ASSERT_EQ(code, expectedCode) << '"' << text << '"';
  if (code == orm::kOk) {
    ASSERT_EQ(Bits(actual), Bits(expected)) << '"' << text << '"';
  }
}

TEST(DecimalReader, AwkwardTextsReadAsTheEngineReadsThem) {
  const char* texts[] = {
      "0", "-0", "+0", "-0.0", "0.000", "-0e5", "0e99999", "00012", "-00.0100",
      // Exact limits: 2^53 and beyond, 10^22 and beyond, 19 and 20 digits.
      "9007199254740992", "9007199254740993", "9007199254740995", "18014398509481985", "1e22", "1e23",
      "1e-22", "1e-23", "1234567890123456789", "12345678901234567890", "9999999999999999999", "0.1", "0.2",
      "0.3", "2.675", "1.005", "123456.789e-3",
      // Halfway and near-halfway cases, the range's ends.
      "2.2250738585072011e-308", "2.2250738585072014e-308", "4.9e-324", "2.4703282292062327e-324",
      "1.7976931348623157e308", "1.7976931348623159e308", "1e309", "-1e309", "1e-400",
      "7.8459735791271921e65", "3.571e266", "3.08984926168550152811e-32",
      // Partial numbers: strtod stops where the number stops.
      "12.", ".5", "-.5", "5e", "5e+", "5E-", "5e+3x", "1,234", "12-", "1.2.3", "1e2e3", "3 4",
      // Nothing the fast path reads: no digits, other forms, white space.
      ".", "-", "+", "-.", ".e1", "e5", "0x1p3", "0X10", "-0x", "inf", "-infinity", "nan", "nan(1)", "\t5",
      "\n-7", "--5", "+-5", "$12",
      // Blank and overflow texts.
      "", " ", "12 ", "*12", "   42", "                                    1",
      "                                     1", "1234567890123456789012345678901234567",
      "12345678901234567890123456789012345678"};
  for (const char* text : texts) ExpectSameAsEngine(text);
  // A NUL inside the text ends the number, as in the copy the engine reads.
  ExpectSameAsEngine(
      std::string("12\0"
                  "5",
                  4));
  ExpectSameAsEngine(
      std::string("1e\0"
                  "5",
                  4));
}

// Numbers of every shape: signs, leading zeros, up to 25 digits on either
// side of the point, exponents of up to four digits, and what may follow.
TEST(DecimalReader, GeneratedNumbersReadAsTheEngineReadsThem) {
  std::mt19937_64 random(20261224);
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  auto digits = [&](std::string& s, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) s += static_cast<char>('0' + pick(10));
  };
  const char* tails[] = {"", "", "", "-", " ", "x", ".", "e", "E+", ",5"};
  std::string text;
  for (int i = 0; i < 1000000; ++i) {
    text.clear();
    text.append(pick(4) == 0 ? pick(4) : 0, ' ');
    const uint32_t sign = pick(6);
    if (sign == 0) text += '-';
    if (sign == 1) text += '+';
    if (pick(8) == 0) text.append(pick(4), '0');
    // Mostly the short numbers of real fields, sometimes long ones.
    const uint32_t shape = pick(8);
    digits(text, shape == 0 ? pick(26) : pick(10));
    if (pick(3) != 0) {
      text += '.';
      digits(text, shape == 1 ? pick(26) : pick(7));
    }
    if (pick(6) == 0) {
      text += pick(2) ? 'e' : 'E';
      const uint32_t exponentSign = pick(3);
      if (exponentSign == 1) text += '-';
      if (exponentSign == 2) text += '+';
      digits(text, pick(5));
    }
    text += tails[pick(sizeof tails / sizeof tails[0])];
    ExpectSameAsEngine(text);
  }
}

// Plain numbers as the number converters see them, with "." or "," as the
// client's decimal separator: read in one pass, they give the engine's
// double for the text with "." in the separator's place; anything else in
// the text (thousand separators, blanks, marks, a trailing minus, an
// exponent, a second separator) is left to the full sorting out.
TEST(DecimalReader, PlainNumbersReadAsTheEngineReadsThem) {
  std::mt19937_64 random(1225);
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  int read = 0;
  for (const char point : {'.', ','}) {
    for (int i = 0; i < 300000; ++i) {
      std::string text;
      if (pick(4) == 0) text += '-';
      const uint32_t whole = pick(8) == 0 ? pick(24) : pick(9);
      for (uint32_t k = 0; k < whole; ++k) text += static_cast<char>('0' + pick(10));
      if (pick(3) != 0) {
        text += point;
        const uint32_t fraction = pick(8) == 0 ? pick(24) : pick(5);
        for (uint32_t k = 0; k < fraction; ++k) text += static_cast<char>('0' + pick(10));
      }
      double x = -1;
      if (!convert::ReadPlainNumber(text.data(), text.size(), point, &x)) {
        // Declined only for want of digits or beyond the exact fast path.
        ASSERT_TRUE(text.find_first_of("0123456789") == std::string::npos ||
                    text.size() - text.find_first_not_of("-0.,") > 15)
            << '"' << text << '"';
        continue;
      }
      ++read;
      std::string dotted = text;
      for (char& c : dotted)
        if (c == point) c = '.';
      ASSERT_EQ(Bits(x), Bits(EngParseDouble(dotted.c_str(), nullptr))) << '"' << text << '"';
    }
  }
  EXPECT_GT(read, 400000);
  double x = 0;
  for (const char* text :
       {"1,234.5", "12 ", " 12", "12-", "1e5", "1.2.3", "$12", "+12", "--1", "-", ".", "12\r"})
    EXPECT_FALSE(convert::ReadPlainNumber(text, std::strlen(text), '.', &x)) << '"' << text << '"';
  EXPECT_FALSE(convert::ReadPlainNumber("1.234,5", 7, ',', &x));
  ASSERT_TRUE(convert::ReadPlainNumber("-0,50", 5, ',', &x));
  EXPECT_EQ(Bits(x), Bits(-0.5));
}

// NUMERIC texts read in one pass give the engine's 16-bit value for the
// same text: blanks, signs, up to six digits, other marks.
TEST(DecimalReader, ShortNumbersReadAsTheEngineReadsThem) {
  std::mt19937_64 random(1227);
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  const char marks[] = "0123456789012345678901234567890123456789 -+.x";
  for (int i = 0; i < 200000; ++i) {
    std::string text(pick(3), ' ');
    if (pick(3) == 0) text += '-';
    const uint32_t digits = 1 + pick(6);
    for (uint32_t k = 0; k < digits; ++k) text += static_cast<char>('0' + pick(10));
    if (pick(5) == 0) text.insert(pick(static_cast<uint32_t>(text.size())), 1, marks[pick(sizeof marks - 1)]);
    int16_t value = -1;
    const uint16_t code = convert::ParseShort(text.data(), &value, static_cast<uint16_t>(text.size()), 0);
    if (text.back() == ' ') {
      ASSERT_EQ(code, orm::kBlankField) << '"' << text << '"';
      continue;
    }
    ASSERT_EQ(code, orm::kOk) << '"' << text << '"';
    ASSERT_EQ(value, EngTextToShort(text.c_str())) << '"' << text << '"';
  }
}

// Mantissas right at 2^53 and powers right at 10^22, where the fast path
// must hand over to the full reader.
TEST(DecimalReader, DeclinesWhatItCannotReadExactly) {
  double x = 0;
  EXPECT_TRUE(convert::ReadDecimal("9007199254740992", 16, &x));
  EXPECT_FALSE(convert::ReadDecimal("9007199254740993", 16, &x));
  EXPECT_TRUE(convert::ReadDecimal("1e22", 4, &x));
  EXPECT_FALSE(convert::ReadDecimal("1e23", 4, &x));
  EXPECT_FALSE(convert::ReadDecimal("0x10", 4, &x));
  EXPECT_FALSE(convert::ReadDecimal("-.", 2, &x));
  EXPECT_TRUE(convert::ReadDecimal("12.50", 3, &x));  // the length ends the text
  EXPECT_EQ(x, 12.0);
}

}  // namespace
}  // namespace numbers_test
