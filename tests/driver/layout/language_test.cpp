// Language drivers of a text file and the three text comparisons, through
// the real engine and language library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "charset/language.h"
#include "state/globals.h"
#include "layout_fixture.h"
#include "orm/host_api.h"
#include "orm/result_codes.h"

namespace {

using charset::SetTextFileLanguage;
using layout_test::LayoutTest;

// Each test starts with file_ on the client's default language handle and langIsDefault at 1. That
// handle is already open, so counts are compared with the number at the start.
// LayoutTest::ResetLanguage closes langDriver only when langIsDefault is 0, so the flag decides
// who owns the handle.
class LanguageTest : public LayoutTest {};

// A handle counts as open when the engine can still give its name; the name itself is dropped.
bool IsOpenHandle(uint32_t handle) {
  char name[32];
  return host::EngLangName(handle, name) == orm::kOk;
}

TEST_F(LanguageTest, NullNameChangesNothing) {
  EXPECT_EQ(SetTextFileLanguage(file_, nullptr), orm::kOk);
  EXPECT_EQ(file_->langDriver, defaultLanguage_);
  EXPECT_EQ(file_->langIsDefault, 1);
}

TEST_F(LanguageTest, ReplacingClosesOnlyTheDriversOwnHandle) {
  const int32_t open = EngHostOpenLanguages();
  ASSERT_EQ(SetTextFileLanguage(file_, "latin1"), orm::kOk);
  EXPECT_EQ(file_->langIsDefault, 0);
  EXPECT_EQ(FileCollation(), orm::kCollationLatin1);
  EXPECT_EQ(EngHostOpenLanguages(), open + 1);
  EXPECT_TRUE(IsOpenHandle(defaultLanguage_));

  const uint32_t latin1 = file_->langDriver;
  ASSERT_EQ(SetTextFileLanguage(file_, "ascii_ci"), orm::kOk);
  EXPECT_EQ(FileCollation(), orm::kCollationAsciiCi);
  EXPECT_FALSE(IsOpenHandle(latin1));
  // One handle was opened and one closed, so the count stays at open + 1; a leaked latin1 handle
  // would make it open + 2.
  EXPECT_EQ(EngHostOpenLanguages(), open + 1);
}

// A failed open leaves the file on the handle it had, still open, so that
// releasing the file later closes exactly what the driver opened.
TEST_F(LanguageTest, FailedOpenKeepsTheOldHandle) {
  const int32_t open = EngHostOpenLanguages();
  EXPECT_EQ(SetTextFileLanguage(file_, "klingon"), orm::kEngUnknownLanguage);
  EXPECT_EQ(file_->langDriver, defaultLanguage_);
  EXPECT_EQ(file_->langIsDefault, 1);

  // The same failure again, now on a handle the driver opened itself: it must be neither closed
  // nor marked as the default.
  ASSERT_EQ(SetTextFileLanguage(file_, "latin1"), orm::kOk);
  const uint32_t latin1 = file_->langDriver;
  EXPECT_EQ(SetTextFileLanguage(file_, "klingon"), orm::kEngUnknownLanguage);
  EXPECT_EQ(file_->langDriver, latin1);
  EXPECT_EQ(file_->langIsDefault, 0);
  EXPECT_TRUE(IsOpenHandle(latin1));
  EXPECT_EQ(EngHostOpenLanguages(), open + 1);
}

class TextCompareTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    // One block holds both halves and gCharsetScratchHigh points into its middle, so it is freed
    // once, through gCharsetScratch.
    driver::gCharsetScratch = static_cast<char*>(host::EngAlloc(1, 2 * driver::kScratchHalf));
    ASSERT_NE(driver::gCharsetScratch, nullptr);
    driver::gCharsetScratchHigh = driver::gCharsetScratch + driver::kScratchHalf;
    ASSERT_EQ(host::EngLangOpen("ascii_ci", &foldedCase_), orm::kOk);
  }
  void TearDown() override {
    host::EngLangClose(&foldedCase_);
    host::EngFree(driver::gCharsetScratch);
    // The globals outlive the test; left set, they would point into freed memory.
    driver::gCharsetScratch = nullptr;
    driver::gCharsetScratchHigh = nullptr;
    LayoutTest::TearDown();
  }

  // The comparisons take one length for both texts, so a and b must be equally long. Passing the
  // strings by value gives each call buffers of its own that it may write to.
  static int16_t Compare(uint16_t kind, uint32_t handle, std::string a, std::string b) {
    EXPECT_EQ(a.size(), b.size());
    return charset::TextComparison(kind)(handle, a.data(), b.data(), static_cast<uint16_t>(a.size()));
  }
  static int Sign(int16_t order) { return (order > 0) - (order < 0); }

  uint32_t foldedCase_ = 0;
};

TEST_F(TextCompareTest, KindsSelectTheirComparisons) {
  EXPECT_EQ(charset::TextComparison(0), charset::CompareTextKind0);
  EXPECT_EQ(charset::TextComparison(1), charset::CompareTextKind1);
  EXPECT_EQ(charset::TextComparison(2), charset::CompareTextKind2);
  EXPECT_EQ(charset::TextComparison(3), charset::CompareTextKind1);
  EXPECT_EQ(charset::TextComparison(0xFFFF), charset::CompareTextKind1);
}

// Byte 1 sorts below the space: a text whose trailing space were kept would
// sort above "ab" followed by byte 1, the trimmed one sorts below.
TEST_F(TextCompareTest, TrailingSpacesAreDroppedUnlessThatLeavesNothing) {
  // A text of spaces alone keeps them: 0x20 against byte 1 gives 1, where an emptied text would
  // sort first and give -1. Under the default handle kind 2 finds ABC and abc equal and kind 1
  // does not; kind 1 follows the handle and finds them equal under ascii_ci.
  const struct {
    uint16_t kind;
    bool folded;
    const char* a;
    const char* b;
    int sign;
  } rows[] = {
      {0, false, "ab ", "ab\x01", -1},      {1, false, "ab ", "ab\x01", -1},  {2, false, "ab ", "ab\x01", -1},
      {0, false, "   ", "\x01\x01\x01", 1}, {0, false, "ab   ", "ab  c", -1}, {0, false, "abc  ", "abc  ", 0},
      {0, false, "ABC", "abc", -1},         {1, false, "ABC", "abc", -1},     {2, false, "ABC", "abc", 0},
      {1, true, "ABC", "abc", 0},           {0, true, "ABC ", "abd ", -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "kind " << row.kind << " '" << row.a << "' '" << row.b << "'");
    EXPECT_EQ(Sign(Compare(row.kind, row.folded ? foldedCase_ : defaultLanguage_, row.a, row.b)), row.sign);
  }
}

TEST_F(TextCompareTest, ShortTextsAreStagedInTheScratchHalves) {
  Compare(0, defaultLanguage_, "ab   ", "ab  c");
  EXPECT_STREQ(driver::gCharsetScratch, "ab");
  EXPECT_STREQ(driver::gCharsetScratchHigh, "ab  c");
}

// Texts that do not fit a 256-byte half compare in a block of their own,
// and the scratch is left alone.
TEST_F(TextCompareTest, LongTextsCompareCorrectly) {
  // 255 characters and a terminator just fill a 256-byte half; 256 is the first length that does
  // not fit.
  for (size_t length : {255u, 256u, 300u, 1000u}) {
    SCOPED_TRACE(length);
    std::string low(length, 'a');
    std::string high = low;
    // The texts differ only at index length - 2, so at 300 a comparison that stopped after 255
    // bytes would call them equal.
    high[length - 2] = 'b';
    std::memset(driver::gCharsetScratch, '#', 2 * driver::kScratchHalf);
    const int32_t live = EngHostLiveBlocks();
    EXPECT_EQ(Sign(Compare(0, defaultLanguage_, low, high)), -1);
    EXPECT_EQ(Sign(Compare(2, defaultLanguage_, high, low)), 1);
    EXPECT_EQ(Sign(Compare(1, defaultLanguage_, high, high)), 0);
    EXPECT_EQ(EngHostLiveBlocks(), live);
    if (length > 255) {
      EXPECT_EQ(driver::gCharsetScratch[0], '#');
    }
  }
  // A long text whose trailing spaces leave it short enough uses the scratch.
  std::string padded = "abc" + std::string(400, ' ');
  // The 403 characters shrink to 3 before it is decided whether they fit.
  EXPECT_EQ(Sign(Compare(0, defaultLanguage_, padded, padded)), 0);
  EXPECT_STREQ(driver::gCharsetScratch, "abc");
}

TEST_F(TextCompareTest, WithoutScratchOrMemoryTheOrderHolds) {
  host::EngFree(driver::gCharsetScratch);
  driver::gCharsetScratch = nullptr;
  driver::gCharsetScratchHigh = nullptr;
  const int32_t live = EngHostLiveBlocks();
  EXPECT_EQ(Sign(Compare(0, defaultLanguage_, "ab ", "ab\x01")), -1);
  EXPECT_EQ(EngHostLiveBlocks(), live);

  // No block for the copies: byte order over the full length.
  std::string low(300, 'a');
  std::string high = low;
  // Only the last byte differs, so a fallback that stopped short would return 0.
  high[299] = 'b';
  // 0 makes the next allocation fail and -1 ends the failing. It is armed again for the swapped
  // texts, so that both directions are seen without a block.
  EngHostFailAlloc(0);
  EXPECT_EQ(Sign(Compare(0, defaultLanguage_, low, high)), -1);
  EngHostFailAlloc(0);
  EXPECT_EQ(Sign(Compare(0, defaultLanguage_, high, low)), 1);
  EngHostFailAlloc(-1);
  EXPECT_EQ(EngHostLiveBlocks(), live);
}

}  // namespace
