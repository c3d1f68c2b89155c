// A one-pass reader for the plain decimal numbers of numeric fields.
//
// It reads what the C library's strtod reads, in the C locale, at the start
// of a text: an optional sign, digits with an optional ".", an optional
// exponent, stopping at the first character that does not belong. It
// answers only when it can give exactly strtod's double (at most 19
// significant digits, a value and a power of ten that are both exact
// doubles, so one correctly rounded multiplication or division gives the
// correctly rounded result); for anything else (no digits, hexadecimal,
// infinities, leading white space, long or extreme numbers) it declines and
// the caller takes the full reader.
#pragma once

#include <cstddef>
#include <cstdint>

namespace convert {

// Reads the number at the start of `text` (at most `length` characters,
// stopping at a NUL); false when the full reader must decide.
bool ReadDecimal(const char* text, size_t length, double* value);

namespace detail {

// Every power of ten up to 1e22 is an exact double.
inline constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr int kMaxPower = 22;
// Integers up to 2^53 are exact doubles.
inline constexpr uint64_t kMaxExact = uint64_t{1} << 53;
inline constexpr int kMaxDigits = 19;  // always fits in 64 bits
// An exponent with more digits than this is left to the full reader.
inline constexpr int kMaxExponentDigits = 4;

inline bool IsDecimalDigit(char c) {
  return static_cast<unsigned char>(c - '0') < 10;
}

// mantissa × 10^exponent, correctly rounded, when both are exact doubles.
inline bool ScaleExact(uint64_t mantissa, int exponent, bool negative, double* value) {
  double x = 0;
  if (mantissa != 0) {
    if (mantissa > kMaxExact || exponent > kMaxPower || exponent < -kMaxPower) return false;
    x = static_cast<double>(mantissa);
    x = exponent >= 0 ? x * kPowers[exponent] : x / kPowers[-exponent];
  }
  *value = negative ? -x : x;
  return true;
}

// The general plain reading, for texts of more than kMaxDigits digits.
bool ReadLongPlainNumber(const char* text, size_t length, char point, double* value);

}  // namespace detail

// Reads a text that is exactly an optional "-", digits, and optionally
// `point` and more digits, nothing before or after, as strtod reads it with
// "." in place of `point`; false for any other text, or when the exact
// double cannot be had this way.
inline bool ReadPlainNumber(const char* text, size_t length, char point, double* value) {
  // One pass over the integer digits and one over the decimals; the digits
  // go into the mantissa as they come, leading zeros too, so a text of no
  // more than detail::kMaxDigits digits never overflows it.
  const char* p = text;
  const char* const end = text + length;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  const char* const first = p;
  uint64_t mantissa = 0;
  for (; p < end; ++p) {
    const uint64_t d = static_cast<uint64_t>(static_cast<unsigned char>(*p)) - '0';
    if (d > 9) break;
    mantissa = mantissa * 10 + d;
  }
  size_t digits = static_cast<size_t>(p - first);
  int exponent = 0;
  if (p < end) {
    if (*p != point) return false;
    const char* const fraction = ++p;
    for (; p < end; ++p) {
      const uint64_t d = static_cast<uint64_t>(static_cast<unsigned char>(*p)) - '0';
      if (d > 9) return false;
      mantissa = mantissa * 10 + d;
    }
    exponent = -static_cast<int>(p - fraction);
    digits += static_cast<size_t>(p - fraction);
  }
  if (digits == 0) return false;
  if (digits > detail::kMaxDigits) return detail::ReadLongPlainNumber(text, length, point, value);
  return detail::ScaleExact(mantissa, exponent, negative, value);
}

}  // namespace convert
