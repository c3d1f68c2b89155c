// NUMERIC fields read and write every text and value exactly as the
// engine's 16-bit reader and writer do on the field's bounded copy: the
// same value, the same result code, the same field text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "convert/converters.h"
#include "generated_count.h"
#include "orm/result_codes.h"
#include "orm/services.h"

namespace {

// The reading as it goes through the engine: blank tests, the copy of at
// most 37 characters without leading blanks, EngTextToShort of the copy.
uint16_t ReadThroughEngine(const std::string& text, int16_t* value) {
  const size_t length = text.size();
  // The empty test comes first, so that text[length - 1] is not reached for an empty text. One
  // trailing blank is enough to make the field blank, as in "12 ", and so is a star in the first
  // place, as in "*12". A star after leading blanks passes on to the engine.
  if (length == 0 || text[length - 1] == ' ' || text[0] == '*') return orm::kBlankField;
  size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) start = length;
  // Counted without the leading blanks: 37 characters and the NUL fill the copy exactly, a 38th
  // would leave the NUL no room.
  if (length - start >= 38) return orm::kBlankField;
  char copy[38];
  std::memcpy(copy, text.data() + start, length - start);
  // The engine gets no length, only this NUL. A NUL inside the field is copied along with the
  // rest.
  copy[length - start] = '\0';
  *value = EngTextToShort(copy);
  // The code is kOk whatever the engine made of the text. The blank returns above leave *value as
  // the caller set it.
  return orm::kOk;
}

// Both values start as 0x5A5A, so comparing them also shows that a blank field leaves the caller's
// value alone.
void ExpectSameReading(const std::string& text) {
  int16_t expected = 0x5A5A;
  const uint16_t expectedCode = ReadThroughEngine(text, &expected);
  std::string field = text;  // exactly the text, as the record layer hands it over
  int16_t value = 0x5A5A;
  ASSERT_EQ(convert::ParseShort(field.data(), &value, static_cast<uint16_t>(field.size()), 0), expectedCode)
      << '"' << text << '"';
  EXPECT_EQ(value, expected) << '"' << text << '"';
  // Without a place for the value the code must still be the same.
  EXPECT_EQ(convert::ParseShort(field.data(), nullptr, static_cast<uint16_t>(field.size()), 0), expectedCode);
  EXPECT_EQ(field, text);
}

TEST(ShortAgreement, EveryValueAndItsNeighboursReadAsTheEngineReadsThem) {
  // The range runs past both ends of 16 bits, so 32768 to 40000 and their negatives compare what
  // happens on overflow. The expected value is the engine's own answer, not a number written here.
  for (int32_t v = -40000; v <= 40000; ++v) {
    const std::string digits = std::to_string(v);
    ExpectSameReading(digits);
    if (v % 7 == 0) ExpectSameReading("  " + digits);
    if (v % 11 == 0) ExpectSameReading("\t" + digits);
    // A plus is put only before values from 0 up, as a negative one brings its own sign.
    if (v % 13 == 0 && v >= 0) ExpectSameReading("+" + digits);
    // Right-aligned in the widths of real fields.
    for (size_t width : {2u, 3u, 4u, 6u, 8u})
      if (digits.size() < width) ExpectSameReading(std::string(width - digits.size(), ' ') + digits);
    if (v % 5 == 0 && v >= 0) ExpectSameReading(" +" + digits);
  }
  const char* awkward[] = {"",
                           " ",
                           "*",
                           "*12",
                           "12 ",
                           "-",
                           "+",
                           "--5",
                           "+-5",
                           "-+5",
                           " - 5",
                           "00032767",
                           "-00032768",
                           "32768",
                           "-32768",
                           "-32769",
                           "99999999999999999999",
                           "-9999999999999999999999",
                           "12a",
                           "a12",
                           "1.9",
                           "1,000",
                           "\t\t7",
                           "\t -3",
                           "7-",
                           "0x1F",
                           "1e4",
                           "$12"};
  for (const char* text : awkward) ExpectSameReading(text);
  // The literal is split because "\034" would be read as one octal escape. The length 5 keeps the
  // NUL and the digits behind it in the string.
  ExpectSameReading(
      std::string("12\0"
                  "34",
                  5));
  // These lie around the limit of 37 characters: 37 ones are read, 38 are blank. The last two
  // fields are 39 and 76 bytes long but pass, since only 37 and 36 characters remain after the
  // leading blanks.
  ExpectSameReading(std::string(36, ' ') + "5");
  ExpectSameReading(std::string(37, '1'));
  ExpectSameReading(std::string(38, '1'));
  ExpectSameReading("  " + std::string(37, '2'));
  ExpectSameReading(std::string(40, ' ') + std::string(36, '3'));
}

TEST(ShortAgreement, GeneratedTextsReadAsTheEngineReadsThem) {
  std::mt19937 random(12);
  // Repeated zeros and blanks make those more frequent. The written \0 can be drawn too: sizeof
  // less one drops only the NUL that ends the literal.
  const char alphabet[] = "0123456789000000000      \t+-*.,$aE\0";
  for (int i = 0; i < generated::Count(300000); ++i) {
    // Lengths from 0 to 41 fall on both sides of the limit of 37.
    std::string text(random() % 42, ' ');
    for (char& c : text) c = alphabet[random() % (sizeof alphabet - 1)];
    ExpectSameReading(text);
  }
  // Short texts, where every byte's kind counts.
  for (int i = 0; i < generated::Count(300000); ++i) {
    std::string text(1 + random() % 9, ' ');
    for (char& c : text) c = alphabet[random() % (sizeof alphabet - 1)];
    ExpectSameReading(text);
  }
}

TEST(ShortAgreement, EveryValueIsWrittenAsTheEngineWritesIt) {
  // The counter is wider than the value, since an int16_t could not pass INT16_MAX to end the
  // loop.
  for (int32_t v = INT16_MIN; v <= INT16_MAX; ++v) {
    const auto value = static_cast<int16_t>(v);
    char digits[8];
    ASSERT_EQ(EngShortToText(value, digits, 10), orm::kOk);
    const size_t n = std::strlen(digits);
    // The longest text, "-32768", has 6 characters, so width 7 leaves a blank before it. At width
    // 0 no value fits and the expected text is empty.
    for (uint16_t width : {0, 1, 4, 5, 6, 7}) {
      char field[10];
      std::memset(field, '#', sizeof field);
      const uint16_t code = convert::FormatShort(const_cast<int16_t*>(&value), field, width, 0);
      const std::string text(field, width);
      // A number too wide is not cut: 12345 in width 4 gives "****", while 42 in width 5 gives "
      // 42".
      if (n > width) {
        EXPECT_EQ(code, orm::kValueTooWide);
        EXPECT_EQ(text, std::string(width, '*'));
      } else {
        EXPECT_EQ(code, orm::kOk);
        EXPECT_EQ(text, std::string(width - n, ' ') + digits) << v;
      }
      EXPECT_EQ(field[width], '#');
    }
  }
}

}  // namespace
