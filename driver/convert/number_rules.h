// What the number converters share: the client's number format as they read
// it on every call, the local rules that turn a "."-text into the client's
// written form, and the bounded copy a numeric text is read from.
//
// The format comes from the current client's context block (number format
// at byte 1030), read where it stands for every value; without a context
// block the point and no thousand separator are assumed. Private to convert/.
#pragma once

#include <cstdint>
#include <cstring>

#include "convert/current_context.h"
#include "orm/client_context.h"

namespace convert::numbers {

struct NumberFormat {
  char decimal = '.';    // never 0: a 0 in the block means the point
  char thousand = '\0';  // 0: none
  bool leadingZero = true;
};

inline NumberFormat ClientNumberFormat() {
  using namespace orm::context;
  NumberFormat format;
  const uint8_t* block = CurrentContext();
  if (block == nullptr) return format;
  const uint8_t* number = block + kNumberFormat;
  if (number[kDecimalSeparator] != 0) format.decimal = static_cast<char>(number[kDecimalSeparator]);
  format.thousand = static_cast<char>(number[kThousandSeparator]);
  format.leadingZero = number[kLeadingZero] != 0;
  return format;
}

// The rules the Format converters apply, in this order, to a right-aligned
// "."-text of `width` characters: zero rule, dollar rule (money only, when
// the currency flag is set), separator rule.
void ApplyLocalRules(char* text, uint16_t width, const NumberFormat& format, bool money);

// The text of a numeric field as the number reader works on it: a copy, so
// that reading never changes the caller's bytes. At most kNumberTextMax
// characters (the widest numeric field) are taken, leading blanks left out,
// and a NUL follows them.
inline constexpr uint16_t kNumberTextMax = 35;

struct NumberText {
  char text[kNumberTextMax + 1];
  uint16_t length;
};

// Copies the `length` characters of `field` less their leading blanks;
// false (nothing copied) when more than kNumberTextMax remain.
inline bool CopyNumberField(const char* field, uint16_t length, NumberText* out) {
  uint16_t start = 0;
  while (start < length && field[start] == ' ') ++start;
  const uint16_t n = length - start;
  if (n > kNumberTextMax) return false;
  std::memcpy(out->text, field + start, n);
  out->text[n] = '\0';
  out->length = n;
  return true;
}

// A numeric text is read from a NUL-terminated copy of at most 37
// characters; leading blanks are not copied. False when the rest is longer.
inline constexpr uint16_t kNumberCopySize = 38;

inline bool CopyNumberText(const char* text, uint16_t length, char (&copy)[kNumberCopySize]) {
  uint16_t start = 0;
  while (start < length && text[start] == ' ') ++start;
  const uint16_t n = length - start;
  if (n >= kNumberCopySize) return false;
  std::memcpy(copy, text + start, n);
  copy[n] = '\0';
  return true;
}

}  // namespace convert::numbers
