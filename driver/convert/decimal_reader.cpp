// The exact fast path of decimal reading (see decimal_reader.h).
#include "convert/decimal_reader.h"

#include <cstdint>

namespace convert {
namespace detail {

// A plain number of more digits than a mantissa holds, leading zeros
// counted: read with only its significant digits counted.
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
    if (!IsDecimalDigit(c)) {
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
  return any && ScaleExact(mantissa, exponent, negative, value);
}

}  // namespace detail

bool ReadDecimal(const char* text, size_t length, double* value) {
  using detail::IsDecimalDigit;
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
  for (; p < end && IsDecimalDigit(*p); ++p) {
    any = true;
    if (mantissa == 0 && *p == '0') continue;  // leading zeros
    if (++digits > detail::kMaxDigits) return false;
    mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
  }
  if (p < end && *p == '.') {
    for (++p; p < end && IsDecimalDigit(*p); ++p) {
      any = true;
      --exponent;
      if (mantissa == 0 && *p == '0') continue;
      if (++digits > detail::kMaxDigits) return false;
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
    if (q < end && IsDecimalDigit(*q)) {
      int e = 0;
      int count = 0;
      for (; q < end && IsDecimalDigit(*q); ++q) {
        if (++count > detail::kMaxExponentDigits) return false;
        e = e * 10 + (*q - '0');
      }
      exponent += negativeExponent ? -e : e;
    }
  }

  return detail::ScaleExact(mantissa, exponent, negative, value);
}

}  // namespace convert
