// The physical converters of FLOAT with a local decimal separator and of
// MONEY: the client's text to the canonical right-justified text and back.
#include <string>

#include "convert/converters.h"
#include "numbers_fixture.h"
#include "orm/result_codes.h"

namespace numbers_test {
namespace {

using namespace convert;

TEST_F(NumbersTest, ParseLocalNumberGivesCanonicalText) {
  const struct {
    char decimal;
    char thousand;
    std::string text;
    uint16_t extra;
    uint16_t code;
    const char* canonical;
  } cases[] = {
      {',', '\0', "12,50", 8, orm::kOk, "   12.50"},
      {',', '\0', "$12,50", 8, orm::kOk, "   12.50"},
      {'.', '\0', "$1.5", 4, orm::kOk, " 1.5"},
      {',', '\0', "1,5,0", 5, orm::kOk, "1.5,0"},  // only the first separator
      {',', '\0', "12,50", 5, orm::kOk, "12.50"},
      {',', '\0', "12,50", 4, orm::kBadPosition, nullptr},  // longer than the canonical width
      {',', '\0', "   ", 8, orm::kBlankField, nullptr},
      {',', '\0', "", 8, orm::kBlankField, nullptr},
      // Thousand separators do not reach the canonical text.
      {',', '.', "1.234,50", 10, orm::kOk, "   1234.50"},
      {'.', ',', "$1,234.50", 10, orm::kOk, "   1234.50"},
      {'.', ',', "1,234,567", 9, orm::kOk, "  1234567"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SetFormat(c.decimal, c.thousand, true);
    std::string text = c.text;
    Field value(c.extra);
    EXPECT_EQ(ParseLocalNumber(text.data(), value.data(), static_cast<uint16_t>(text.size()), c.extra),
              c.code);
    if (c.canonical != nullptr) {
      EXPECT_EQ(value.text(), c.canonical);
    }
    EXPECT_TRUE(value.guardIntact());
  }
  // Without a value only the blank test is made.
  std::string text = "12,50";
  EXPECT_EQ(ParseLocalNumber(text.data(), nullptr, 5, 4), orm::kOk);
}

TEST_F(NumbersTest, FormatLocalAppliesTheRules) {
  const struct {
    char decimal;
    bool leadingZero;
    uint16_t currency;
    bool money;
    const char* canonical;
    const char* text;
  } cases[] = {
      {',', true, 0, false, "  12.50", "  12,50"},   {',', false, 0, false, "0.50", " ,50"},
      {',', true, 1, false, "   12.50", "   12,50"}, {',', true, 1, true, "   12.50", "  $12,50"},
      {'.', true, 1, true, "12345.50", "12345.50"},  {'.', false, 0, false, "0000", "   0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SetFormat(c.decimal, '\0', c.leadingZero);
    driver::gCurrencyFlag = c.currency;
    const std::string canonical = c.canonical;
    const auto width = static_cast<uint16_t>(canonical.size());
    Field field(width);
    auto format = c.money ? FormatLocalMoney : FormatLocalNumber;
    EXPECT_EQ(format(const_cast<char*>(canonical.data()), field.data(), width, 2), orm::kOk);
    EXPECT_EQ(field.text(), c.text);
    EXPECT_TRUE(field.guardIntact());
  }
  driver::gCurrencyFlag = 1;
  Field field(5, "12,50");
  EXPECT_EQ(FormatLocalMoney(nullptr, field.data(), 5, 2), orm::kOk);
  EXPECT_EQ(field.text(), "     ");
}

// A canonical text written to the file and read back is the same text.
TEST_F(NumbersTest, LocalTextRoundTrip) {
  SetFormat(',', '.', true);
  driver::gCurrencyFlag = 1;
  for (const char* canonical : {"   12.50", "-1234.56", "    0.05"}) {
    SCOPED_TRACE(canonical);
    std::string in = canonical;
    Field file(8);
    ASSERT_EQ(FormatLocalMoney(in.data(), file.data(), 8, 2), orm::kOk);
    std::string text = file.text();
    Field back(8);
    ASSERT_EQ(ParseLocalNumber(text.data(), back.data(), 8, 8), orm::kOk);
    EXPECT_EQ(back.text(), canonical);
  }
}

}  // namespace
}  // namespace numbers_test
