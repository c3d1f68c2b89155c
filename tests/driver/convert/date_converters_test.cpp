// The DATE converters, called directly with the client's date format
// written into its context block: the logical pair (field text and the
// engine's date) and the canonical pair of translation mode 0 (field text
// and yyyymmdd).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client_formats.h"
#include "convert/converters.h"
#include "orm/result_codes.h"
#include "orm/services.h"

namespace {

using dates_test::DateSettings;
using dates_test::kUsDates;

using dates_test::Converter;
using dates_test::Formatted;
using dates_test::RunFormat;

constexpr DateSettings kUsNo19xx = {"/", 0, false, false, true, true};
constexpr DateSettings kDashes = {"-", 0, false, true, true, true};
constexpr DateSettings kGermanDates = {".", 1, false, true, false, false};
constexpr DateSettings kIsoDates = {"-", 2, true, true, true, true};
constexpr DateSettings kCompactYmd = {"", 2, true, true, true, true};
constexpr DateSettings kCompactMdy = {"", 0, false, true, true, true};
constexpr DateSettings kTwoCharSeparator = {". ", 1, true, false, true, true};
constexpr DateSettings kBadOrder = {"/", 3, false, true, true, true};

class DateConverters : public dates_test::ClientFormats {};

TEST_F(DateConverters, FormatDateWritesTheClientsForm) {
  struct Case {
    DateSettings dates;
    int m, d, y;
    uint16_t width;
    const char* text;
    uint16_t code;
  } cases[] = {
      {kUsDates, 3, 2, 1995, 10, "03/02/95  ", orm::kOk},
      {kUsDates, 3, 2, 2005, 10, "03/02/2005", orm::kOk},  // outside 1900-1999: four digits
      {kUsDates, 3, 2, 1905, 8, "03/02/05", orm::kOk},     // fills the field exactly, no NUL
      {kUsDates, 3, 2, 5, 10, "03/02/0005", orm::kOk},
      {kUsDates, 12, 31, 1999, 8, "12/31/99", orm::kOk},
      {kGermanDates, 3, 2, 1995, 8, "2.3.95  ", orm::kOk},
      {kIsoDates, 3, 2, 1995, 11, "1995-03-02 ", orm::kOk},
      {kCompactYmd, 3, 2, 1995, 8, "19950302", orm::kOk},
      {kTwoCharSeparator, 3, 2, 1995, 12, "02. 03. 1995", orm::kOk},
      {kBadOrder, 3, 2, 1995, 8, "        ", orm::kOk},
      // Too long for the field: refused, the field filled with "*".
      {kUsDates, 3, 2, 2005, 8, "********", orm::kValueTooWide},
  };
  for (const Case& c : cases) {
    SetDates(c.dates);
    const uint32_t date = EngEncodeDate(c.m, c.d, c.y);
    Formatted out = RunFormat(convert::FormatDate, &date, c.width);
    EXPECT_EQ(out.code, c.code) << c.text;
    EXPECT_EQ(out.text, c.text);
  }
}

TEST_F(DateConverters, FormatDateOfNoDateIsBlank) {
  SetDates(kUsDates);
  const uint32_t none = 0;
  EXPECT_EQ(RunFormat(convert::FormatDate, nullptr, 8).text, "        ");
  Formatted out = RunFormat(convert::FormatDate, &none, 8);
  EXPECT_EQ(out.code, orm::kOk);
  EXPECT_EQ(out.text, "        ");
}

TEST_F(DateConverters, ParseDateReadsTheClientsForm) {
  struct Case {
    DateSettings dates;
    const char* text;
    uint16_t length;  // characters of the text that are the field
    uint16_t code;
    int m, d, y;
  } cases[] = {
      {kUsDates, "03/02/95", 8, orm::kOk, 3, 2, 1995},
      {kUsDates, "3/2/95", 6, orm::kOk, 3, 2, 1995},
      {kUsNo19xx, "3/2/95", 6, orm::kOk, 3, 2, 95},
      {kUsDates, "03/02/2005", 10, orm::kOk, 3, 2, 2005},
      {kUsDates, "03/02/19951", 11, orm::kOk, 3, 2, 1995},  // the year takes at most 4 digits
      {kUsDates, "  \t03/02/95", 11, orm::kOk, 3, 2, 1995},
      // Any of . / - stands in for the client's separator; nothing else.
      {kDashes, "03-02-95", 8, orm::kOk, 3, 2, 1995},
      {kDashes, "03/02/95", 8, orm::kOk, 3, 2, 1995},
      {kDashes, "03.02.95", 8, orm::kOk, 3, 2, 1995},
      {kDashes, "03x02x95", 8, orm::kValueTooWide, 0, 0, 0},
      {kGermanDates, "2.3.1995", 8, orm::kOk, 3, 2, 1995},
      {kTwoCharSeparator, "02. 03. 1995", 12, orm::kOk, 3, 2, 1995},
      {kIsoDates, "1995-03-021", 11, orm::kOk, 3, 2, 1995},  // the day takes at most 2 digits
      {kCompactYmd, "19950302", 8, orm::kOk, 3, 2, 1995},
      {kCompactMdy, "030295", 6, orm::kOk, 3, 2, 1995},
      // The field ends at its length: the neighbour's digits are not read.
      {kUsDates, "03/02/9512", 8, orm::kOk, 3, 2, 1995},
      {kCompactYmd, "1995030299", 8, orm::kOk, 3, 2, 1995},
      // No date: missing year, impossible day, words.
      {kUsDates, "03/02", 5, orm::kValueTooWide, 0, 0, 0},
      {kUsDates, "02/30/95", 8, orm::kValueTooWide, 0, 0, 0},
      {kUsDates, "today", 5, orm::kValueTooWide, 0, 0, 0},
      {kBadOrder, "03/02/95", 8, orm::kValueTooWide, 0, 0, 0},
      // Blank: an empty field, all blanks, a date behind 11 blanks.
      {kUsDates, "03/02/95", 0, orm::kBlankField, 0, 0, 0},
      {kUsDates, "     ", 5, orm::kBlankField, 0, 0, 0},
      {kUsDates, "           03/02/95", 19, orm::kBlankField, 0, 0, 0},
      {kUsDates, "          03/02/95", 18, orm::kOk, 3, 2, 1995},
  };
  for (const Case& c : cases) {
    SetDates(c.dates);
    dates_test::FieldText text(c.text);
    uint32_t date = 0xDEADBEEF;
    EXPECT_EQ(convert::ParseDate(text.data(), &date, c.length, 0), c.code) << c.text;
    const uint32_t expected = c.code == orm::kOk ? EngEncodeDate(c.m, c.d, c.y) : 0xDEADBEEF;
    EXPECT_EQ(date, expected) << c.text;
  }
}

TEST_F(DateConverters, ParseDateWithoutValueOnlyTestsForBlank) {
  SetDates(kUsDates);
  char date[] = "02/30/95";
  char blank[] = "        ";
  EXPECT_EQ(convert::ParseDate(date, nullptr, 8, 0), orm::kOk);
  EXPECT_EQ(convert::ParseDate(blank, nullptr, 8, 0), orm::kBlankField);
}

TEST_F(DateConverters, DatesRoundTripThroughTheirText) {
  const DateSettings formats[] = {kUsDates,  kUsNo19xx,   kGermanDates,
                                  kIsoDates, kCompactYmd, kTwoCharSeparator};
  // Years below 100 are written with four digits and read back as written.
  const int dates[][3] = {{1, 1, 100},  {2, 29, 1996},  {12, 31, 1999}, {1, 1, 2000},
                          {7, 4, 1776}, {12, 31, 9999}, {3, 4, 50},     {1, 1, 1}};
  for (const DateSettings& f : formats) {
    SetDates(f);
    for (const auto& d : dates) {
      // Two-digit years stand for 19xx only when the client says so.
      if (!f.fourDigitYear && !f.shortYearIs19xx && d[2] >= 1900 && d[2] <= 1999) continue;
      const uint32_t date = EngEncodeDate(d[0], d[1], d[2]);
      Formatted out = RunFormat(convert::FormatDate, &date, 12);
      ASSERT_EQ(out.code, orm::kOk);
      uint32_t back = 0;
      const uint16_t length = static_cast<uint16_t>(out.text.find_last_not_of(' ') + 1);
      EXPECT_EQ(convert::ParseDate(out.text.data(), &back, length, 0), orm::kOk) << out.text;
      EXPECT_EQ(back, date) << out.text;
    }
  }
}

TEST_F(DateConverters, ParseDateCanonicalWritesYyyymmdd) {
  struct Case {
    DateSettings dates;
    const char* text;
    uint16_t code;
    const char* canonical;
  } cases[] = {
      {kUsDates, "03/02/95", orm::kOk, "19950302"},
      {kUsDates, "12/31/2005", orm::kOk, "20051231"},
      {kUsNo19xx, "03/02/95", orm::kOk, "19950302"},  // two-digit years count as 19xx here
      {kGermanDates, "2.3.1850", orm::kOk, "18500302"},
      {kGermanDates, "2.3.500", orm::kOk, "05000302"},
      {kGermanDates, "2.3.0050", orm::kOk, "00500302"},  // four digits: the year as written
      {kUsNo19xx, "03/02/0095", orm::kOk, "00950302"},
      {kIsoDates, "1995-13-40", orm::kOk, "19951340"},  // the parts are not checked
      // No full date: 8 blanks, read as blank.
      {kUsDates, "03/02", orm::kBlankField, "        "},
      {kIsoDates, "19950-03-02", orm::kBlankField, "        "},
      {kIsoDates, "1995-100-02", orm::kBlankField, "        "},
      {kUsDates, "          ", orm::kBlankField, "        "},
  };
  for (const Case& c : cases) {
    SetDates(c.dates);
    dates_test::FieldText text(c.text);
    std::string value(12, '#');
    EXPECT_EQ(
        convert::ParseDateCanonical(text.data(), value.data(), static_cast<uint16_t>(std::strlen(c.text)), 0),
        c.code)
        << c.text;
    EXPECT_EQ(value, std::string(c.canonical) + "####") << c.text;
  }
  char none[] = "X";
  EXPECT_EQ(convert::ParseDateCanonical(none, nullptr, 0, 0), orm::kBlankField);
  EXPECT_EQ(convert::ParseDateCanonical(none, nullptr, 1, 0), orm::kOk);
}

TEST_F(DateConverters, FormatDateCanonicalWritesTheClientsForm) {
  struct Case {
    DateSettings dates;
    const char* canonical;
    uint16_t width;
    uint16_t code;
    const char* text;
  } cases[] = {
      {kUsDates, "19950302", 10, orm::kOk, "03/02/95  "},
      {kUsDates, "1995 3 2", 10, orm::kOk, "03/02/95  "},  // blanks add no digit
      {kGermanDates, "20051231", 10, orm::kOk, "31.12.2005"},
      {kCompactYmd, "19950302", 8, orm::kOk, "19950302"},
      {kUsDates, "1995", 10, orm::kOk, "00/00/95  "},  // the text ends at its NUL
      {kUsDates, "        ", 10, orm::kOk, "          "},
      {kUsDates, "1995x302", 10, orm::kValueTooWide, "**********"},
      {kUsDates, "20050302", 8, orm::kValueTooWide, "********"},
  };
  for (const Case& c : cases) {
    SetDates(c.dates);
    char canonical[9] = {};
    std::memcpy(canonical, c.canonical, std::strlen(c.canonical));
    Formatted out = RunFormat(convert::FormatDateCanonical, canonical, c.width);
    EXPECT_EQ(out.code, c.code) << c.canonical;
    EXPECT_EQ(out.text, c.text) << c.canonical;
  }
  EXPECT_EQ(RunFormat(convert::FormatDateCanonical, nullptr, 6).text, "      ");
}

TEST_F(DateConverters, SettingsAreReadAtEveryCall) {
  const uint32_t date = EngEncodeDate(3, 2, 1995);
  SetDates(kUsDates);
  EXPECT_EQ(RunFormat(convert::FormatDate, &date, 8).text, "03/02/95");
  SetDates(kGermanDates);
  EXPECT_EQ(RunFormat(convert::FormatDate, &date, 8).text, "2.3.95  ");
}

}  // namespace
