// The raw and right-justify reads against plain byte loops of what they
// answer: over texts of every width up to 48 bytes, mostly blanks with
// tabs, NULs, signs and digits among them (and all-blank ones), with and
// without a value, and lengths short of, equal to and beyond the width, the
// code and every byte of the value (and the bytes after it) must agree.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "convert/converters.h"
#include "orm/result_codes.h"

namespace {

bool BlankLoop(const std::string& text) {
  for (char c : text)
    if (c != ' ') return false;
  return true;
}

uint16_t RawLoop(const std::string& text, char* out) {
  if (out != nullptr)
    for (size_t i = 0; i < text.size(); ++i) out[i] = text[i];
  return BlankLoop(text) ? orm::kBlankField : orm::kOk;
}

uint16_t RightJustifyLoop(const std::string& text, char* out, uint16_t length) {
  const auto width = static_cast<uint16_t>(text.size());
  if (BlankLoop(text)) return orm::kBlankField;
  if (out == nullptr) return orm::kOk;
  if (length < width) return orm::kBadPosition;
  for (uint16_t i = 0; i < length - width; ++i) out[i] = ' ';
  for (uint16_t i = 0; i < width; ++i) out[length - width + i] = text[i];
  return orm::kOk;
}

TEST(RawRead, AgreesWithByteLoops) {
  std::mt19937_64 random(1207);
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  const char others[] = "\t\0-+.019aZ\xff";
  for (int i = 0; i < 300000; ++i) {
    const uint32_t width = pick(49);
    std::string text(width, ' ');
    // None, one or several bytes other than a blank, anywhere; often none
    // at the end.
    const uint32_t marks = pick(4) == 0 ? 0 : 1 + pick(3);
    for (uint32_t k = 0; k < marks && width > 0; ++k) text[pick(width)] = others[pick(sizeof others - 1)];
    if (pick(3) == 0 && width > 0) text[width - 1] = ' ';
    const auto w = static_cast<uint16_t>(width);
    const auto length = static_cast<uint16_t>(pick(3) == 0 ? pick(width + 1) : width + pick(8));

    char got[64];
    char want[64];
    std::memset(got, '#', sizeof got);
    std::memset(want, '#', sizeof want);
    ASSERT_EQ(convert::ParseRaw(text.data(), got, w, length), RawLoop(text, want)) << i;
    ASSERT_EQ(std::memcmp(got, want, sizeof got), 0) << i;
    ASSERT_EQ(convert::ParseRaw(text.data(), nullptr, w, length), RawLoop(text, nullptr)) << i;

    std::memset(got, '#', sizeof got);
    std::memset(want, '#', sizeof want);
    ASSERT_EQ(convert::ParseRightJustify(text.data(), got, w, length), RightJustifyLoop(text, want, length))
        << i;
    ASSERT_EQ(std::memcmp(got, want, sizeof got), 0) << i;
    ASSERT_EQ(convert::ParseRightJustify(text.data(), nullptr, w, length),
              RightJustifyLoop(text, nullptr, length))
        << i;
  }
}

// A value over its own text: the blank test reads the text as it was.
TEST(RawRead, InPlace) {
  char text[] = "  12";
  EXPECT_EQ(convert::ParseRightJustify(text, text, 4, 4), orm::kOk);
  EXPECT_STREQ(text, "  12");
  char blanks[] = "    ";
  EXPECT_EQ(convert::ParseRaw(blanks, blanks, 4, 4), orm::kBlankField);
}

}  // namespace
