// The one-pass number readers against the long way (the text sorted out in
// a copy and read by the engine): over generated texts, under every pair
// of client separators, FLOAT, MONEY and LONG fields read the same double,
// bit for bit, with the same result code.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "convert/converters.h"
#include "convert/float_text.h"
#include "generated_count.h"
#include "orm/client_context.h"
#include "orm/services.h"

namespace {

using namespace orm::context;

// ReadWith fills one of these for each way of reading, and ExpectSame compares the two with the
// defaulted ==. The double is kept as its bit pattern, since comparing doubles would take 0.0 and
// -0.0 as equal and a NaN as different from itself.
struct Read {
  uint16_t code;
  uint64_t bits;  // of the double; of the 32-bit value for LONG
  uint16_t checkCode;
  bool operator==(const Read&) const = default;
};

// Runs one converter twice on a copy of the text, first with an output and then with null, while
// gEngineNumbersOnly selects the way for both calls. The outputs start at zero, so if only one way
// writes a value on failure, the bits differ.
Read ReadWith(uint16_t (*parse)(void*, void*, uint16_t, uint16_t), const std::string& text, bool longWay) {
  convert::gEngineNumbersOnly = longWay;
  std::string field = text;
  const auto length = static_cast<uint16_t>(field.size());
  Read r{};
  double value = 0;
  int32_t whole = 0;
  void* out = parse == convert::ParseLong ? static_cast<void*>(&whole) : static_cast<void*>(&value);
  r.code = parse(field.data(), out, length, 2);
  if (parse == convert::ParseLong)
    r.bits = static_cast<uint32_t>(whole);
  else
    std::memcpy(&r.bits, &value, sizeof value);
  r.checkCode = parse(field.data(), nullptr, length, 2);
  // The switch is global. Clearing it before returning makes the order in which ASSERT_EQ
  // evaluates its two ReadWith calls irrelevant, and leaves later tests on the one-pass readers.
  convert::gEngineNumbersOnly = false;
  EXPECT_EQ(field, text) << "the field's text changed";
  return r;
}

// Saves the number format bytes of the client's block before each test and puts them back
// afterwards, since SetSeparators writes straight into that shared block.
class NumberAgreement : public ::testing::Test {
 protected:
  void SetUp() override { std::memcpy(saved_, Format(), sizeof saved_); }
  void TearDown() override { std::memcpy(Format(), saved_, sizeof saved_); }
  static uint8_t* Format() { return static_cast<uint8_t*>(EngCurrentContext()) + kNumberFormat; }
  static void SetSeparators(char decimal, char thousand) {
    Format()[kDecimalSeparator] = static_cast<uint8_t>(decimal);
    Format()[kThousandSeparator] = static_cast<uint8_t>(thousand);
  }
  // ASSERT_EQ returns from this function only: a mismatch in ParseNumber skips ParseLong for that
  // text, and the caller's loop goes on with the next one.
  static void ExpectSame(const std::string& text) {
    for (auto parse : {convert::ParseNumber, convert::ParseLong})
      ASSERT_EQ(ReadWith(parse, text, false), ReadWith(parse, text, true))
          << '"' << text << "\" decimal " << int(Format()[0]) << " thousand " << int(Format()[1]);
  }

  uint8_t saved_[4];
};

// Decimal separator first, thousand separator second; '\0' means that none is set. The pairs
// include a blank as separator and one character in both roles, where the two ways must still
// agree.
constexpr char kSeparatorPairs[][2] = {{'.', ','},  {',', '.'}, {'\0', '\0'}, {'.', '\0'}, {',', ' '},
                                       {'.', '\''}, {';', ','}, {'.', '.'},   {'\0', ','}, {',', '\0'}};

TEST_F(NumberAgreement, AwkwardTexts) {
  // No expected values are listed, as only agreement is tested. 9007199254740993 is 2^53 + 1,
  // halfway between two doubles, and rounds to the even ...992, while .0000001 more rounds up to
  // ...994. Other texts sit at the ends of the double range, at 1e22, the last power of ten a
  // double holds exactly, and on both sides of the 32-bit limits.
  const char* texts[] = {"9007199254740993",
                         "9007199254740992.5",
                         "9007199254740993.0000001",
                         "18014398509481985",
                         "123456789012345678",
                         "1234567890123456789",
                         "12345678901234567890",
                         "0.000000000000000000001",
                         "00000000000000000000000001",
                         "4.9e-324",
                         "2.4703282292062327e-324",
                         "2.2250738585072011e-308",
                         "2.2250738585072014E-308",
                         "1.7976931348623157e308",
                         "1.7976931348623159e308",
                         "1e400",
                         "-1e-400",
                         "1e22",
                         "1e23",
                         "8.5e-22",
                         "0.1",
                         "0.30000000000000004",
                         "-0",
                         "-0.0",
                         "0-",
                         "-5-",
                         "5-",
                         " 5",
                         "5 ",
                         "*",
                         "*5",
                         "",
                         " ",
                         "-",
                         ".",
                         ",",
                         "-.5",
                         "5.",
                         ".5-",
                         "1,234.50",
                         "1.234,50",
                         "$1,234.50-",
                         "+12",
                         "1 234",
                         "1'234'567.5",
                         "12e",
                         "12e+",
                         "12E-3",
                         ".123E+9",
                         "-.123E-9",
                         "0x1A",
                         "inf",
                         "nan",
                         "1.2.3",
                         "12abc",
                         "abc12",
                         "2147483647",
                         "2147483648",
                         "-2147483648",
                         "-2147483649",
                         "2147483647.9",
                         "-5.5",
                         "\t12"};
  for (const auto& pair : kSeparatorPairs) {
    SetSeparators(pair[0], pair[1]);
    for (const char* text : texts) ExpectSame(text);
  }
}

// A number text as fields hold them: blanks, signs, digits with and without
// grouping, the decimals, an exponent, marks and junk, in real widths.
std::string Generate(std::mt19937& random, char decimal, char thousand) {
  // A fixed seed gives the same texts with every standard library, because the output of mt19937
  // is specified exactly, while the results of the standard distributions are not.
  auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  auto digits = [&](int count) {
    std::string d;
    for (int i = 0; i < count; ++i) d += static_cast<char>('0' + random() % 10);
    return d;
  };
  const char junk[] = "$+-*aeE.,; '\t/";
  std::string text(random() % 4, ' ');
  if (chance(25)) text += chance(60) ? '-' : junk[random() % (sizeof junk - 1)];
  const int length = static_cast<int>(random() % 22);
  if (chance(20) && thousand != '\0' && length > 3) {
    std::string whole = digits(length);
    // Inserting from the right keeps the positions still to come valid. Seven digits get
    // separators at 4 and then at 1, as in 1,234,567; six digits get one at 3, and the loop ends
    // at 0, so none leads the number.
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3)
      whole.insert(static_cast<size_t>(at), 1, thousand);
    text += whole;
  } else {
    text += digits(length);
  }
  if (chance(60)) {
    // One time in ten the mark is '.' whatever the client's decimal separator is, so it may well
    // be the thousand separator.
    text += chance(90) ? (decimal != '\0' ? decimal : '.') : '.';
    text += digits(static_cast<int>(random() % 20));
  }
  if (chance(15)) {
    text += chance(50) ? 'E' : 'e';
    if (chance(60)) text += chance(50) ? '-' : '+';
    text += digits(1 + static_cast<int>(random() % 4));
  }
  if (chance(10)) text += '-';
  if (chance(5)) text += junk[random() % (sizeof junk - 1)];
  if (chance(3)) text.insert(0, "*");
  if (chance(5)) text += ' ';
  return text.substr(0, 40);
}

// Whole numbers right-aligned in the widths of LONG fields, with blanks,
// signs and a stray mark where the word reading must give up.
TEST_F(NumberAgreement, RightAlignedWholeNumbers) {
  std::mt19937 random(9);
  const char marks[] = " -+*.,a\t";
  for (const auto& pair : kSeparatorPairs) {
    SetSeparators(pair[0], pair[1]);
    for (int i = 0; i < generated::Count(60000); ++i) {
      // Shifting by 0 to 31 bits spreads the values over all magnitudes; unshifted ones reach up
      // to 4294967295, beyond what a LONG holds.
      std::string number = std::to_string(random() >> (random() % 32));
      if (random() % 3 == 0) number.insert(0, "-");
      const size_t width = number.size() + random() % 12;
      std::string text = std::string(width - number.size(), ' ') + number;
      if (random() % 4 == 0) text[random() % text.size()] = marks[random() % (sizeof marks - 1)];
      ExpectSame(text);
    }
  }
}

TEST_F(NumberAgreement, GeneratedTexts) {
  std::mt19937 random(7);
  const int perPair = generated::Count(120000);
  for (const auto& pair : kSeparatorPairs) {
    SetSeparators(pair[0], pair[1]);
    for (int i = 0; i < perPair; ++i) ExpectSame(Generate(random, pair[0], pair[1]));
  }
}

}  // namespace
