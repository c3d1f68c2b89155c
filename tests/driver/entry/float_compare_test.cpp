// FLOATCOMPARE and FILTFLOATCOMPARE as the module exports them: one table
// of text pairs (width 6, right-aligned) with both functions' results; the
// caller's texts never change.
#include "entry_fixture.h"

namespace {

class FloatCompare : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    compare_ = module_.Find<orm::FieldCompareFn>("FLOATCOMPARE");
    filterCompare_ = module_.Find<orm::FieldCompareFn>("FILTFLOATCOMPARE");
    ASSERT_NE(compare_, nullptr);
    ASSERT_NE(filterCompare_, nullptr);
  }
  DriverModule module_;
  orm::FieldCompareFn compare_ = nullptr;
  orm::FieldCompareFn filterCompare_ = nullptr;
};

TEST_F(FloatCompare, Cases) {
  const struct {
    const char* text1;
    const char* text2;
    int16_t compare, filterCompare;
  } cases[] = {
      {"    12", "   7.5", 1, 1},  // "." positions differ: values
      {"   7.5", "    12", -1, -1}, {"   1.5", "  1.25", 1, 1},
      {"   7.5", "   7.5", 0, 0},   {"    12", "    -3", 1, 1},    // only text2 negative
      {"  -7.5", "   7.5", -1, -1}, {"   -12", "    -3", -1, -1},  // both negative: values
      {"    -3", "   -12", 1, 1},   {"      ", "     0", -1, 0},   // blank below zero, or zero
      {"     0", "      ", 1, 0},   {"      ", "    -3", 1, 1},
      {"******", "      ", 0, 0},  // both blank
      {"******", "    12", 1, -1},  {"    12", "******", -1, 1},
      {"  1E+2", "   100", 0, 0},                                // exponent: values; "+" after "E" kept
      {"   100", "  1e+2", 0, 0},   {"  2E+2", "    +5", 1, 1},  // text1's exponent: text2 not scanned
      {"    +5", "     5", 0, 0},                                // "+" counts as a blank
      {"     5", "    +5", 0, 0},   {"   +12", "   +13", -1, -1},
  };
  for (const auto& c : cases) {
    for (bool filter : {false, true}) {
      char text1[7], text2[7];
      std::memcpy(text1, c.text1, 7);
      std::memcpy(text2, c.text2, 7);
      const int16_t result = (filter ? filterCompare_ : compare_)(0xDEADBEEF, text1, text2, 6);
      EXPECT_EQ(result, filter ? c.filterCompare : c.compare) << c.text1 << "|" << c.text2 << " " << filter;
      EXPECT_STREQ(text1, c.text1);
      EXPECT_STREQ(text2, c.text2);
    }
  }
}

TEST_F(FloatCompare, Lengths) {
  char a[] = "x", b[] = "y";
  EXPECT_EQ(compare_(0, a, b, 0), 0);  // nothing to compare: both blank
  EXPECT_EQ(filterCompare_(0, a, b, 0), 0);

  // Only the first 35 characters count, and the copies hold no more.
  std::string text1 = std::string(32, ' ') + "1.5" + "00009";
  std::string text2 = std::string(32, ' ') + "1.5" + "00001";
  EXPECT_EQ(compare_(0, text1.data(), text2.data(), 40), 0);
  EXPECT_EQ(filterCompare_(0, text1.data(), text2.data(), 40), 0);
  std::string text3 = std::string(31, ' ') + "1.25" + "99999";  // values, from 35 characters
  EXPECT_EQ(compare_(0, text3.data(), text1.data(), 40), -1);
  EXPECT_EQ(filterCompare_(0, text1.data(), text3.data(), 40), 1);
}

}  // namespace
