// The text, raw and right-justify converters over generated field texts of
// every width up to 70, mostly blanks and with blanks in runs, against
// their plain definitions: trailing blanks become NULs, a field of blanks
// only is blank, the right-justified copy has blanks on its left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "convert/converters.h"
#include "orm/result_codes.h"

namespace {

TEST(TextFields, GeneratedTextsAgainstTheirDefinitions) {
  std::mt19937 random(5);
  for (int i = 0; i < 20000; ++i) {
    const auto width = static_cast<uint16_t>(random() % 71);
    std::string text(width, ' ');
    for (char& c : text)
      if (random() % 4 == 0) c = static_cast<char>('a' + random() % 26);
    if (random() % 3 == 0) std::fill_n(text.begin(), random() % (width + 1u), ' ');
    if (random() % 3 == 0 && width > 0) text.assign(width, ' ');
    const size_t kept = text.find_last_not_of(' ') + 1;  // 0 when all blank
    const uint16_t blank = kept == 0 ? orm::kBlankField : orm::kOk;

    std::string value(width + 8u, '#');
    EXPECT_EQ(convert::ParseText(text.data(), value.data(), width, 0), blank);
    EXPECT_EQ(value, text.substr(0, kept) + std::string(width - kept + 1, '\0') + std::string(7, '#'));
    EXPECT_EQ(convert::ParseText(text.data(), nullptr, width, 0), blank);

    value.assign(width + 8u, '#');
    EXPECT_EQ(convert::ParseRaw(text.data(), value.data(), width, 0), blank);
    EXPECT_EQ(value, text + std::string(8, '#'));

    const auto canonical = static_cast<uint16_t>(width + random() % 5);
    value.assign(canonical + 8u, '#');
    EXPECT_EQ(convert::ParseRightJustify(text.data(), value.data(), width, canonical), blank);
    const std::string justified =
        blank == orm::kOk ? std::string(canonical - width, ' ') + text : std::string(canonical, '#');
    EXPECT_EQ(value, justified + std::string(8, '#'));

    std::string source = text.substr(0, kept);
    std::string field(width + 8u, '#');
    EXPECT_EQ(convert::FormatText(source.data(), field.data(), width, 0), orm::kOk);
    EXPECT_EQ(field, source + std::string(width - kept, ' ') + std::string(8, '#'));
  }
}

}  // namespace
