// The exact fast path of decimal reading (see decimal_reader.h).
#include "convert/decimal_reader.h"

#include <cstdint>

namespace convert {
namespace {

// Every power of ten up to 1e22 is an exact double.
constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxPower = 22;
// Integers up to 2^53 are exact doubles.
constexpr uint64_t kMaxExact = uint64_t{1} << 53;
constexpr int kMaxDigits = 19;  // always fits in 64 bits
// An exponent with more digits than this is left to the full reader.
constexpr int kMaxExponentDigits = 4;

bool IsDigit(char c) {
  return static_cast<unsigned char>(c - '0') < 10;
}

// mantissa × 10^exponent, correctly rounded, when both are exact doubles.
bool Scale(uint64_t mantissa, int exponent, bool negative, double* value) {
  double x = 0;
  if (mantissa != 0) {
    if (mantissa > kMaxExact || exponent > kMaxPower || exponent < -kMaxPower) return false;
    x = static_cast<double>(mantissa);
    x = exponent >= 0 ? x * kPowers[exponent] : x / kPowers[-exponent];
  }
  *value = negative ? -x : x;
  return true;
}

// The plain number of more than kMaxDigits digits, its leading zeros counted:
// read with only its significant digits counted.
bool ReadLongPlainNumber(const char* text, size_t length, char point, double* value) {
  const char* p = text;
  const char* const end = text + length;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  uint64_t mantissa = 0;
  int digits = 0;
  int exponent = 0;
  bool any = false;
  bool inFraction = false;
  for (; p < end; ++p) {
    const char c = *p;
    if (!IsDigit(c)) {
      if (c != point || inFraction) return false;
      inFraction = true;
      continue;
    }
    any = true;
    if (inFraction) --exponent;
    if (mantissa == 0 && c == '0') continue;
    if (++digits > kMaxDigits) return false;
    mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
  }
  return any && Scale(mantissa, exponent, negative, value);
}

}  // namespace

bool ReadPlainNumber(const char* text, size_t length, char point, double* value) {
  // One pass over the integer digits and one over the decimals; the digits
  // go into the mantissa as they come, leading zeros too, so a text of no
  // more than kMaxDigits digits never overflows it.
  const char* p = text;
  const char* const end = text + length;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  const char* const first = p;
  uint64_t mantissa = 0;
  for (; p < end && IsDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
  size_t digits = static_cast<size_t>(p - first);
  int exponent = 0;
  if (p < end) {
    if (*p != point) return false;
    const char* const fraction = ++p;
    for (; p < end && IsDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
    if (p != end) return false;
    exponent = -static_cast<int>(p - fraction);
    digits += static_cast<size_t>(p - fraction);
  }
  if (digits == 0) return false;
  if (digits > kMaxDigits) return ReadLongPlainNumber(text, length, point, value);
  return Scale(mantissa, exponent, negative, value);
}

bool ReadDecimal(const char* text, size_t length, double* value) {
  const char* p = text;
  const char* const end = text + length;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  // "0x" starts a hexadecimal number for strtod.
  if (p + 1 < end && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return false;

  uint64_t mantissa = 0;
  int digits = 0;    // significant digits taken into the mantissa
  bool any = false;  // a digit was seen at all
  int exponent = 0;  // power of ten applied to the mantissa
  for (; p < end && IsDigit(*p); ++p) {
    any = true;
    if (mantissa == 0 && *p == '0') continue;  // leading zeros
    if (++digits > kMaxDigits) return false;
    mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
  }
  if (p < end && *p == '.') {
    for (++p; p < end && IsDigit(*p); ++p) {
      any = true;
      --exponent;
      if (mantissa == 0 && *p == '0') continue;
      if (++digits > kMaxDigits) return false;
      mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
    }
  }
  if (!any) return false;

  // An exponent counts only when at least one digit follows "e" and its sign.
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    bool negativeExponent = false;
    if (q < end && (*q == '-' || *q == '+')) {
      negativeExponent = *q == '-';
      ++q;
    }
    if (q < end && IsDigit(*q)) {
      int e = 0;
      int count = 0;
      for (; q < end && IsDigit(*q); ++q) {
        if (++count > kMaxExponentDigits) return false;
        e = e * 10 + (*q - '0');
      }
      exponent += negativeExponent ? -e : e;
    }
  }

  return Scale(mantissa, exponent, negative, value);
}

}  // namespace convert
