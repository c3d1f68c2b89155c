// The digit services behind the driver's number writer, in the manner of
// fcvt and ecvt: the digits of |value| without point or sign, the position of
// the decimal point (after the point-th digit; 0 or less: before the digits,
// with -point zeros between) and the sign. Rounding is printf's, which is
// exact for every double.
//
// EngFixedDigits keeps every digit down to the last decimal asked for,
// trailing zeros included (fixed(1234.4, 2) gives "123440"), and drops only
// leading zeros; a value that rounds to zero gives "0" with point 0.
// EngSignificantDigits gives exactly `count` digits; zero gives `count` zeros
// with point 1. Infinities and NaNs give "inf" and "nan" with point 0. Each
// service answers from a buffer of its own, valid until its next call.
//
// The digits come from std::to_chars with a precision, which gives exactly
// printf's "%.*f" and "%.*e" text without going through its formatting
// machinery.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orm/abi.h"
#include "orm/services.h"

namespace engine {
namespace {

constexpr int kMaxDecimals = 400;  // fcvt-style callers ask for at most 308
constexpr int kMaxSignificant = 400;
// Up to 309 integer digits, a point, the decimals, an exponent and a NUL.
constexpr size_t kBufferSize = 309 + 1 + kMaxDecimals + 8;

char gFixed[kBufferSize];
char gSignificant[kBufferSize];

// printf's "%.*f" (fixed) or "%.*e" text of a finite, non-negative value;
// returns its length.
size_t Print(char (&text)[kBufferSize], double value, bool fixed, int precision) {
  const auto format = fixed ? std::chars_format::fixed : std::chars_format::scientific;
  const auto result = std::to_chars(text, text + sizeof text - 1, value, format, precision);
  if (result.ec == std::errc{}) {
    *result.ptr = '\0';
    return static_cast<size_t>(result.ptr - text);
  }
  const int n = std::snprintf(text, sizeof text, fixed ? "%.*f" : "%.*e", precision, value);
  return n > 0 ? std::min(static_cast<size_t>(n), sizeof text - 1) : 0;
}

const char* NotFinite(double value, char* buffer, int16_t* point) {
  std::strcpy(buffer, std::isnan(value) ? "nan" : "inf");
  if (point != nullptr) *point = 0;
  return buffer;
}

}  // namespace
}  // namespace engine

extern "C" {

ORM_EXPORT const char* EngFixedDigits(double value, int16_t decimals, int16_t* point, int16_t* sign) {
  char* out = engine::gFixed;
  if (sign != nullptr) *sign = value < 0 ? 1 : 0;
  if (!std::isfinite(value)) return engine::NotFinite(value, out, point);
  int d = decimals < 0 ? 0 : decimals > engine::kMaxDecimals ? engine::kMaxDecimals : decimals;
  char text[engine::kBufferSize];
  const size_t length = engine::Print(text, std::fabs(value), true, d);
  // text is "<integer digits>[.<d decimals>]"; drop the point and leading zeros.
  const auto* dot = static_cast<const char*>(std::memchr(text, '.', length));
  const size_t integerDigits = dot != nullptr ? static_cast<size_t>(dot - text) : length;
  std::memcpy(out, text, integerDigits);
  size_t n = integerDigits;
  if (dot != nullptr) {
    std::memcpy(out + n, dot + 1, length - integerDigits - 1);
    n += length - integerDigits - 1;
  }
  size_t zeros = 0;
  while (zeros < n && out[zeros] == '0') ++zeros;
  if (zeros == n) {
    std::strcpy(out, "0");
    if (point != nullptr) *point = 0;
    return out;
  }
  std::memmove(out, out + zeros, n - zeros);
  out[n - zeros] = '\0';
  if (point != nullptr)
    *point = static_cast<int16_t>(static_cast<int>(integerDigits) - static_cast<int>(zeros));
  return out;
}

ORM_EXPORT const char* EngSignificantDigits(double value, int16_t count, int16_t* point, int16_t* sign) {
  char* out = engine::gSignificant;
  if (sign != nullptr) *sign = value < 0 ? 1 : 0;
  if (!std::isfinite(value)) return engine::NotFinite(value, out, point);
  int c = count < 1 ? 1 : count > engine::kMaxSignificant ? engine::kMaxSignificant : count;
  char text[engine::kBufferSize];
  engine::Print(text, std::fabs(value), false, c - 1);
  // text is "<digit>[.<c - 1 digits>]e<sign><exponent>".
  size_t n = 0;
  const char* p = text;
  for (; *p != 'e'; ++p)
    if (*p != '.') out[n++] = *p;
  out[n] = '\0';
  int exponent = std::atoi(p + 1);
  if (point != nullptr) *point = static_cast<int16_t>(value == 0 ? 1 : exponent + 1);
  return out;
}

}  // extern "C"
