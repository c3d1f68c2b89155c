// The language library's comparisons under each collation: byte order,
// letter case, accented Latin-1 letters beside their base letters, the
// length limit and the texts' NULs.
#include <gtest/gtest.h>

#include <string>

#include "orm/lang_handles.h"
#include "orm/services.h"

namespace {

enum class Kind { kWhole, kNoCase };  // kWhole runs as both A and C

constexpr uint32_t Handle(uint8_t collation) {
  return (7u << 8) | collation;
}
constexpr uint32_t kAscii = Handle(orm::kCollationAscii);
constexpr uint32_t kAsciiCi = Handle(orm::kCollationAsciiCi);
constexpr uint32_t kLatin1 = Handle(orm::kCollationLatin1);
constexpr uint32_t kUnknown = Handle(0x7F);

struct Case {
  uint32_t handle;
  Kind kind;
  const char* text1;
  const char* text2;
  uint16_t length;
  int16_t expected;
};

const Case kCases[] = {
    // ascii: unsigned byte order
    {kAscii, Kind::kWhole, "abc", "abd", 255, -1},
    {kAscii, Kind::kWhole, "abc", "abc", 255, 0},
    {kAscii, Kind::kWhole, "abc", "ab", 255, 1},  // the shorter text ends first
    {kAscii, Kind::kWhole, "ab", "abc", 255, -1},
    {kAscii, Kind::kWhole, "abcX", "abcY", 3, 0},  // only `length` bytes count
    {kAscii, Kind::kWhole, "abcX", "abcY", 4, -1},
    {kAscii, Kind::kWhole, "x", "y", 0, 0},
    {kAscii, Kind::kWhole, "B", "a", 255, -1},     // upper case first
    {kAscii, Kind::kWhole, "z", "\xE9", 255, -1},  // unsigned
    {kAscii, Kind::kNoCase, "ABC", "abc", 255, 0},
    {kAscii, Kind::kNoCase, "B", "a", 255, 1},
    {kAscii, Kind::kNoCase, "\xC9", "\xE9", 255, -1},  // ascii folds ASCII letters only
    // ascii_ci: letter case ignored for every kind
    {kAsciiCi, Kind::kWhole, "ABC", "abc", 255, 0},
    {kAsciiCi, Kind::kWhole, "abd", "ABC", 255, 1},
    {kAsciiCi, Kind::kWhole, "B", "a", 255, 1},
    {kAsciiCi, Kind::kWhole, "_", "a", 255, -1},  // letters fold to lower case
    {kAsciiCi, Kind::kNoCase, "Hello", "hELLO", 255, 0},
    // latin1: accented letters beside their base letters, ties by byte order
    {kLatin1, Kind::kWhole, "\xE9", "f", 255, -1},  // é before f
    {kLatin1, Kind::kWhole, "e", "\xE9", 255, -1},  // e before é
    {kLatin1, Kind::kWhole, "\xE9t\xE9", "ete", 255, 1},
    {kLatin1, Kind::kWhole, "\xE9m", "ez", 255, -1},   // the base letters decide first
    {kLatin1, Kind::kWhole, "\xC9", "F", 255, -1},     // É before F
    {kLatin1, Kind::kWhole, "\xC9", "e", 255, -1},     // É (an E) before e
    {kLatin1, Kind::kWhole, "\xC7o", "Cp", 255, -1},   // Ç beside C
    {kLatin1, Kind::kWhole, "\xFF", "z", 255, -1},     // ÿ beside y
    {kLatin1, Kind::kWhole, "\xD7", "\xF7", 255, -1},  // the signs keep their bytes
    {kLatin1, Kind::kWhole, "caf\xE9", "caf\xE9", 255, 0},
    {kLatin1, Kind::kWhole, "\xE9x", "ey", 1, 1},  // a tie inside the length still counts
    {kLatin1, Kind::kNoCase, "\xC9T\xC9", "\xE9t\xE9", 255, 0},
    {kLatin1, Kind::kNoCase, "E", "e", 255, 0},
    {kLatin1, Kind::kNoCase, "\xC9", "e", 255, 1},  // accents still break ties
    {kLatin1, Kind::kNoCase, "\xC9", "f", 255, -1},
    {kLatin1, Kind::kNoCase, "\xDE", "\xFE", 255, 0},  // thorn folds too
    // an unknown collation compares as ascii
    {kUnknown, Kind::kWhole, "B", "a", 255, -1},
    {kUnknown, Kind::kNoCase, "B", "a", 255, 1},
};

std::string Describe(const char* text) {
  std::string out;
  for (const unsigned char c : std::string(text)) {
    if (c >= 0x80) {
      out += "\\x" + std::string(1, "0123456789ABCDEF"[c >> 4]) + "0123456789ABCDEF"[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

TEST(TextCompare, TableOfCases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE("collation " + std::to_string(c.handle & 0xFF) +
                 (c.kind == Kind::kWhole ? " A/C '" : " B '") + Describe(c.text1) + "' '" +
                 Describe(c.text2) + "' length " + std::to_string(c.length));
    if (c.kind == Kind::kWhole) {
      EXPECT_EQ(CsCompareA(c.handle, c.text1, c.text2, c.length), c.expected);
      EXPECT_EQ(CsCompareC(c.handle, c.text1, c.text2, c.length), c.expected);
    } else {
      EXPECT_EQ(CsCompareB(c.handle, c.text1, c.text2, c.length), c.expected);
    }
    // Swapping the texts turns the result around.
    const auto compare = c.kind == Kind::kWhole ? &CsCompareA : &CsCompareB;
    EXPECT_EQ(compare(c.handle, c.text2, c.text1, c.length), -c.expected);
  }
}

}  // namespace
