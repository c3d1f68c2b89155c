// The date reader's one-pass path for the common shapes against its general
// reading: a client separator of one character takes the one-pass path, a
// separator of two characters that never occurs in the text takes the
// general one, and for texts whose separators are ".", "/" or "-" both must
// read the same parts and stop at the same place. Generated texts of date
// shapes, broken ones included, in every order.
//
// The quick read of the commonest dates against the full date reading a
// field's text gets (blanks and tabs skipped, then the client's format):
// wherever the quick read takes a text, the parts it reads and where it
// stops must be those of the full reading, in every order, with separators
// of one character (the client's own among them) and texts of date shapes,
// broken ones, signs, blanks, tabs and NULs. Formats it does not serve (no
// separator, two characters, no order) it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "convert/date_text.h"

namespace {

using convert::DateFormat;
using convert::DateParts;

DateFormat Format(const char* separator, uint8_t order, bool shortYearIs19xx) {
  DateFormat f{};
  f.separatorLength = static_cast<uint8_t>(std::strlen(separator));
  std::memcpy(f.separator, separator, f.separatorLength);
  f.order = order;
  f.shortYearIs19xx = shortYearIs19xx;
  return f;
}

TEST(DateText, OnePassReadingMatchesTheGeneralReading) {
  std::mt19937_64 random(1226);
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  const char pieces[] = "0123456789012345678901234567890123456789./-./- x";
  int read = 0;
  for (int i = 0; i < 300000; ++i) {
    std::string text;
    if (pick(2) == 0) {
      // A date's shape: groups of one to six digits apart by separators.
      for (int group = 0; group < 3; ++group) {
        if (group > 0) text += "./-"[pick(3)];
        if (pick(20) == 0) text += '-';
        const uint32_t digits = 1 + (pick(6) == 0 ? pick(6) : pick(4));
        for (uint32_t k = 0; k < digits; ++k) text += static_cast<char>('0' + pick(10));
      }
      if (pick(4) == 0) text += pieces[pick(sizeof pieces - 1)];
    } else {
      const uint32_t length = pick(14);
      for (uint32_t k = 0; k < length; ++k) text += pieces[pick(sizeof pieces - 1)];
    }
    const uint8_t order = static_cast<uint8_t>(pick(4));  // 3 is no order
    const bool shortYear = pick(2) == 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    DateParts onePass, general;
    const char* a = convert::ReadDateText(begin, end, Format("/", order, shortYear), &onePass);
    const char* b = convert::ReadDateText(begin, end, Format("\x01\x02", order, shortYear), &general);
    ASSERT_EQ(a, b) << '"' << text << '"' << " order " << int{order};
    ASSERT_EQ(onePass.month, general.month) << '"' << text << '"';
    ASSERT_EQ(onePass.day, general.day) << '"' << text << '"';
    ASSERT_EQ(onePass.year, general.year) << '"' << text << '"';
    if (a != nullptr) ++read;
  }
  EXPECT_GT(read, 100000);
}

TEST(DateRead, QuickReadAgreesWithTheFullReading) {
  std::mt19937_64 random(5102);
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  const char pieces[] = "0123456789012345678901234567890123456789./-:./- x+\t";
  static const char* const kSeparators[] = {"/", ".", "-", ":", " ", "x", "5", "", "//", "\x01\x02"};
  int quick = 0;
  for (int i = 0; i < 400000; ++i) {
    std::string text;
    if (pick(3) != 0) {
      // A date's shape: groups of digits apart by one character.
      const char seps[] = "./-:x 5";
      for (int group = 0; group < 3; ++group) {
        if (group > 0) text += seps[pick(4) == 0 ? pick(sizeof seps - 1) : pick(3)];
        const uint32_t digits = pick(3) == 0 ? pick(6) : (group == 0 || pick(2) == 0 ? 2 + 2 * pick(2) : 2);
        for (uint32_t k = 0; k < digits; ++k) text += static_cast<char>('0' + pick(10));
      }
      if (pick(3) == 0) text += pieces[pick(sizeof pieces - 1)];
      if (pick(8) == 0) text[pick(static_cast<uint32_t>(text.size()))] = '\0';
    } else {
      const uint32_t length = pick(14);
      for (uint32_t k = 0; k < length; ++k) text += pieces[pick(sizeof pieces - 1)];
    }
    const DateFormat format = Format(kSeparators[pick(sizeof kSeparators / sizeof *kSeparators)],
                                     static_cast<uint8_t>(pick(4)), pick(2) == 0);
    const char* begin = text.data();
    const char* end = begin + text.size();
    DateParts fast;
    const char* a = convert::ReadCommonDateText(begin, end, format, &fast);
    if (a == nullptr) continue;
    ++quick;
    ASSERT_EQ(format.separatorLength, 1) << '"' << text << '"';
    DateParts full;
    const char* b = convert::ReadDateText(convert::SkipBlanksAndTabs(begin, end), end, format, &full);
    ASSERT_EQ(a, b) << '"' << text << '"' << " order " << int{format.order};
    ASSERT_EQ(fast.month, full.month) << '"' << text << '"';
    ASSERT_EQ(fast.day, full.day) << '"' << text << '"';
    ASSERT_EQ(fast.year, full.year) << '"' << text << '"';
    ASSERT_EQ(fast.yearDigits, full.yearDigits) << '"' << text << '"';
  }
  EXPECT_GT(quick, 5000);
}

}  // namespace
