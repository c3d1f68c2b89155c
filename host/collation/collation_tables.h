// The byte tables behind the language library's collations, built at
// compile time: ASCII case folding, the Latin-1 primary key that puts each
// accented letter (ISO-8859-1, 0xC0 to 0xFF) beside its base letter, and
// Latin-1 case folding. Each table maps a byte to its sort key; only the NUL
// maps to 0, so a key of 0 still marks the end of a text.
#pragma once

#include <array>
#include <cstdint>

namespace cs {

using ByteTable = std::array<uint8_t, 256>;

constexpr uint8_t FoldAscii(uint8_t c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 0x20) : c;
}

// Latin-1 upper-case letters 0xC0 to 0xDE (not 0xD7, the multiplication
// sign) have their lower-case forms 0x20 above.
constexpr uint8_t FoldLatin1(uint8_t c) {
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<uint8_t>(c + 0x20);
  return FoldAscii(c);
}

// The base letter of an accented Latin-1 letter, keeping its case; other
// bytes (the two signs 0xD7 and 0xF7, the thorns 0xDE and 0xFE) stand for
// themselves.
constexpr uint8_t Latin1Base(uint8_t c) {
  // 0xC0 .. 0xDF, upper case (0xDF, sharp s, is lower case: "s").
  constexpr char kUpper[33] = "AAAAAAACEEEEIIIIDNOOOOO\xD7OUUUUY\xDEs";
  // 0xE0 .. 0xFF, lower case.
  constexpr char kLower[33] = "aaaaaaaceeeeiiiidnooooo\xF7ouuuuy\xFEy";
  if (c >= 0xC0 && c <= 0xDF) return static_cast<uint8_t>(kUpper[c - 0xC0]);
  if (c >= 0xE0) return static_cast<uint8_t>(kLower[c - 0xE0]);
  return c;
}

template <typename F>
constexpr ByteTable MakeTable(F map) {
  ByteTable table{};
  for (unsigned c = 0; c < 256; ++c) table[c] = map(static_cast<uint8_t>(c));
  return table;
}

inline constexpr ByteTable kIdentity = MakeTable([](uint8_t c) { return c; });
inline constexpr ByteTable kAsciiFolded = MakeTable(FoldAscii);
inline constexpr ByteTable kLatin1Primary = MakeTable(Latin1Base);
inline constexpr ByteTable kLatin1FoldedPrimary =
    MakeTable([](uint8_t c) { return FoldLatin1(Latin1Base(c)); });
inline constexpr ByteTable kLatin1Folded = MakeTable(FoldLatin1);

constexpr bool OnlyNulIsZero(const ByteTable& table) {
  for (unsigned c = 1; c < 256; ++c) {
    if (table[c] == 0) return false;
  }
  return table[0] == 0;
}
static_assert(OnlyNulIsZero(kAsciiFolded) && OnlyNulIsZero(kLatin1Primary) &&
              OnlyNulIsZero(kLatin1FoldedPrimary) && OnlyNulIsZero(kLatin1Folded));
static_assert(kLatin1Primary[0xC9] == 'E' && kLatin1Primary[0xE9] == 'e' && kLatin1Primary[0xFF] == 'y');
static_assert(kLatin1FoldedPrimary[0xC9] == 'e' && kLatin1Folded[0xC9] == 0xE9);

}  // namespace cs
