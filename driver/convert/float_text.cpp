// The codecs between 64-bit floating values and the right-aligned text of a
// numeric field, with "." as the point.
//
// The writer fits a value into the width by itself: it drops decimals that
// do not fit, falls back to a whole number and then to the exponent form
// (sign, ".", mantissa digits, "E", exponent sign, exponent), and only then
// fills the field with "*". Nothing is ever written outside the field. The
// digits come from the engine's fcvt- and ecvt-like services; each answer is
// used before the next call, since the engine reuses its buffer.
#include "convert/float_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "binding/bound_services.h"
#include "convert/decimal_digits.h"
#include "convert/decimal_reader.h"
#include "convert/number_rules.h"
#include "convert/small_bytes.h"
#include "orm/result_codes.h"

namespace convert {

bool gEngineNumbersOnly = false;

namespace {

// A value that rounds to zero at the decimals asked for is written in
// exponent form, its point found from this many decimals.
constexpr int16_t kProbeDecimals = 308;
// No more digits than this are asked of the engine; the ones beyond (past
// any precision a double has) are written as zeros.
constexpr int kMaxDigits = 340;

uint16_t Overflow(char* text, uint16_t width) {
  std::memset(text, '*', width);
  return orm::kValueTooWide;
}

// The digit services are not reachable: nothing sensible can be written.
uint16_t NoDigits(char* text, uint16_t width) {
  std::memset(text, '*', width);
  return orm::kLibraryNotFound;
}

char DigitAt(std::string_view digits, size_t i) {
  return i < digits.size() ? digits[i] : '0';
}

// The digits of |value| rounded to d decimals, with the point and the sign,
// as EngFixedDigits gives them (leading zeros dropped, "0" with point 0 for
// a value that rounds to zero). They are worked out here, in exact integer
// arithmetic, when value = m x 2^e and m x 10^d x 2^e rounded to an integer
// (ties to even, as printf rounds) fits in 64 bits; any other value asks the
// engine. The answer lives in `own` or in the engine's buffer, until the
// next call.
__extension__ typedef unsigned __int128 Wide;

constexpr int kExactDecimals = 19;  // 10^19 still fits in 64 bits
constexpr auto kTens = [] {
  std::array<uint64_t, kExactDecimals + 1> tens{};
  uint64_t ten = 1;
  for (uint64_t& t : tens) {
    t = ten;
    ten *= 10;  // past the last entry it wraps, unused
  }
  return tens;
}();

// |value| x 10^d rounded to an integer (ties to even) into *n; false when
// it cannot be worked out in 64 bits here and the engine must be asked.
[[gnu::always_inline]] inline bool ExactScaled(double value, int d, uint64_t* n) {
  if (d > kExactDecimals || gEngineNumbersOnly) return false;
  const uint64_t bits = std::bit_cast<uint64_t>(value) & ~(uint64_t{1} << 63);
  const int biased = static_cast<int>(bits >> 52);
  // Subnormals, infinities and NaNs, and values of 2^63 and more.
  if (biased == 0 || biased >= 1075 + 11) return false;
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int e = biased - 1075;
  // A value below 2^52 whose product with 10^d fits 64 bits (most of the
  // ones written): the same rounding in 64-bit arithmetic.
  uint64_t narrow = 0;
  if (e < 0 && !__builtin_mul_overflow(m, kTens[d], &narrow)) {
    const int k = -e;
    if (k < 64) {
      const uint64_t rest = narrow & ((uint64_t{1} << k) - 1);
      const uint64_t half = uint64_t{1} << (k - 1);
      uint64_t q = narrow >> k;
      if (rest > half || (rest == half && (q & 1) != 0)) ++q;
      *n = q;
      return true;
    }
  }
  Wide q = static_cast<Wide>(m) * kTens[d];
  if (e >= 0) {
    q <<= e;
  } else {
    const int k = -e;
    if (k >= 128) return false;
    const Wide rest = q & ((Wide{1} << k) - 1);
    const Wide half = Wide{1} << (k - 1);
    q >>= k;
    if (rest > half || (rest == half && (q & 1) != 0)) ++q;
  }
  if ((q >> 64) != 0) return false;
  *n = static_cast<uint64_t>(q);
  return true;
}

// Returns the number of digits written to `own`, 0 when the engine must be
// asked.
int ExactFixedDigits(double value, int d, char (&own)[24], int16_t* point) {
  uint64_t n = 0;
  if (!ExactScaled(value, d, &n)) return 0;
  if (n == 0) {
    own[0] = '0';
    own[1] = '\0';
    *point = 0;
    return 1;
  }
  const int count = digits::Length(n);
  *digits::Write(own, n, count) = '\0';
  *point = static_cast<int16_t>(count - d);
  return count;
}

// The same digits as a view, with their length known where they were made
// here; empty (with a null data) when the engine's service is unreachable.
std::string_view FixedDigits(double value, int d, char (&own)[24], int16_t* point, int16_t* sign) {
  const int count = ExactFixedDigits(value, d, own, point);
  if (count > 0) {
    *sign = value < 0 ? 1 : 0;
    return {own, static_cast<size_t>(count)};
  }
  const char* digits = host::EngFixedDigits(value, static_cast<int16_t>(d), point, sign);
  if (digits == nullptr) return {};
  return digits;
}

// A value whose point stands after the 309th digit or later lies at the
// end of the double range.
constexpr int kLargestExponent = 309;

// True when 0.digits x 10^p, with the mantissa's m digits, reads back as a
// finite double, read as the number reader reads it (EngParseDouble).
bool ReadsBackFinite(std::string_view digits, int m, int p) {
  char text[kMaxDigits + 16] = "0.";
  size_t at = 2;
  // Digits past kMaxDigits are zeros and change nothing.
  for (int i = 0; i < std::min(m, kMaxDigits); ++i) text[at++] = DigitAt(digits, static_cast<size_t>(i));
  text[at++] = 'E';
  at = static_cast<size_t>(std::to_chars(text + at, text + sizeof text - 1, p).ptr - text);
  text[at] = '\0';
  return std::isfinite(host::EngParseDouble(text, nullptr));
}

// The next `count` digits from `*next` on (zeros past the last one), moved
// in one copy; returns the end.
char* PutDigits(char* out, std::string_view digits, size_t* next, size_t count) {
  const size_t have = *next < digits.size() ? std::min(count, digits.size() - *next) : 0;
  if (have > 0) bytes::Copy(out, digits.data() + *next, have);
  bytes::Fill(out + have, '0', count - have);
  *next += count;
  return out + count;
}

// Blanks, "-" when negative, the integer part ("0" when p <= 0), and with
// d > 0 a "." and d decimals (-p zeros first when p < 0).
uint16_t WriteFixed(std::string_view digits, int p, bool negative, char* text, uint16_t width, int d) {
  const int length = (negative ? 1 : 0) + std::max(p, 1) + (d > 0 ? 1 + d : 0);
  if (length > width) return Overflow(text, width);
  char* out = text;
  bytes::Fill(out, ' ', static_cast<size_t>(width - length));
  out += width - length;
  if (negative) *out++ = '-';
  size_t next = 0;
  if (p <= 0)
    *out++ = '0';
  else
    out = PutDigits(out, digits, &next, static_cast<size_t>(p));
  if (d > 0) {
    *out++ = '.';
    const int zeros = p < 0 ? std::min(-p, d) : 0;
    bytes::Fill(out, '0', static_cast<size_t>(zeros));
    out += zeros;
    PutDigits(out, digits, &next, static_cast<size_t>(d - zeros));
  }
  return orm::kOk;
}

// The exponent form for a value whose point stands after the p-th digit.
// When rounding to the mantissa's length moves the point, the exponent (and
// with it the mantissa's length) is worked out again; that settles at once.
uint16_t WriteExponent(double value, char* text, uint16_t width, int p) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    char exponent[8];
    const unsigned magnitude = static_cast<unsigned>(p < 0 ? -p : p);
    const int exponentLength =
        static_cast<int>(std::to_chars(exponent, exponent + sizeof exponent, magnitude).ptr - exponent);
    const int m = width - (exponentLength + 4);
    if (m < 1) return Overflow(text, width);
    int16_t point = 0;
    int16_t sign = 0;
    const char* digits =
        host::EngSignificantDigits(value, static_cast<int16_t>(std::min(m, kMaxDigits)), &point, &sign);
    if (digits == nullptr) return NoDigits(text, width);
    if (point != p) {
      p = point;
      continue;
    }
    const std::string_view mantissa(digits);
    // Rounded to the mantissa's length, a value near the end of the double
    // range may pass it (1.7e308 in one digit is .2E+309): that text would
    // read back as infinity, so the value does not fit.
    if (p >= kLargestExponent && !ReadsBackFinite(mantissa, m, p)) return Overflow(text, width);
    char* out = text;
    *out++ = sign != 0 ? '-' : ' ';
    *out++ = '.';
    for (int i = 0; i < m; ++i) *out++ = DigitAt(mantissa, static_cast<size_t>(i));
    *out++ = 'E';
    *out++ = p < 0 ? '-' : '+';
    std::memcpy(out, exponent, exponentLength);
    return orm::kOk;
  }
  return Overflow(text, width);
}

uint16_t WriteWhole(double value, char* text, uint16_t width) {
  int16_t p = 0;
  int16_t sign = 0;
  char own[24];
  const std::string_view digits = FixedDigits(value, 0, own, &p, &sign);
  if (digits.data() == nullptr) return NoDigits(text, width);
  // Rounded to zero: a plain "0", without a sign.
  if (digits.data()[0] == '0') return WriteFixed({}, 0, false, text, width, 0);
  const bool negative = sign != 0;
  if (std::max<int>(p, 1) + (negative ? 1 : 0) > width) return WriteExponent(value, text, width, p);
  return WriteFixed(digits, p, negative, text, width, 0);
}

uint16_t WriteWithDecimals(double value, char* text, uint16_t width, int d) {
  int16_t p = 0;
  int16_t sign = 0;
  char own[24];
  const std::string_view digits = FixedDigits(value, d, own, &p, &sign);
  if (digits.data() == nullptr) return NoDigits(text, width);
  if (digits.data()[0] == '0') {
    if (host::EngFixedDigits(value, kProbeDecimals, &p, nullptr) == nullptr) return NoDigits(text, width);
    return WriteExponent(value, text, width, p);
  }
  const bool negative = sign != 0;
  const int room = width - (std::max<int>(p, 1) + (negative ? 1 : 0));
  if (room < 0) return WriteExponent(value, text, width, p);
  if (room < 2) return WriteWhole(value, text, width);
  if (room - 1 < d) return WriteWithDecimals(value, text, width, room - 1);
  return WriteFixed(digits, p, negative, text, width, d);
}

// The common case in one pass: a finite value that does not round to zero
// at d decimals, whose scaled digits are worked out here, and whose fixed
// text with all d decimals fits the width. That is the text WriteFixed
// makes on the way through WriteWithDecimals or WriteWhole; false (nothing
// written) for anything else.
bool WriteFixedAtOnce(double value, char* text, uint16_t width, int d) {
  uint64_t n = 0;
  if (!ExactScaled(value, d, &n) || n == 0) return false;
  const bool negative = value < 0;
  const int count = digits::Length(n);
  const int whole = std::max(count - d, 1);
  const int length = (negative ? 1 : 0) + whole + (d > 0 ? 1 + d : 0);
  if (length > width) return false;
  bytes::Fill(text, ' ', width);
  char* out = text + (width - length);
  if (negative) *out++ = '-';
  if (d == 0) {
    digits::Write(out, n, count);
    return true;
  }
  const uint64_t ten = kTens[d];
  digits::Write(out, n / ten, whole);
  out[whole] = '.';
  // Exactly d digits, zeros first where the value is below 1.
  char* end = out + whole + 1 + d;
  uint64_t rest = n % ten;
  int left = d;
  for (; left >= 2; left -= 2) {
    end -= 2;
    std::memcpy(end, digits::kPairs + 2 * (rest % 100), 2);
    rest /= 100;
  }
  if (left != 0) end[-1] = static_cast<char>('0' + rest);
  return true;
}

uint16_t FormatInParts(double v, char* text, uint16_t width, int d) {
  if (v == 0) {
    // "0", and "." with as many zeros as are asked for and fit.
    const int zeros = width >= 3 ? std::min(d, width - 2) : 0;
    return WriteFixed({}, 0, false, text, width, zeros);
  }
  if (d > 0) return WriteWithDecimals(v, text, width, d);
  return WriteWhole(v, text, width);
}

}  // namespace

uint16_t FormatDoubleText(const double* value, char* text, uint16_t width, uint16_t decimals) {
  if (value == nullptr) {
    std::memset(text, ' ', width);
    return orm::kOk;
  }
  const double v = *value;
  if (!std::isfinite(v)) return Overflow(text, width);
  // More decimals than the width never fit; the clamp keeps the engine's
  // 16-bit count meaningful.
  const int d = std::min<int>({decimals, width, kMaxDigits});
  if (v != 0 && WriteFixedAtOnce(v, text, width, d)) return orm::kOk;
  return FormatInParts(v, text, width, d);
}

uint16_t FormatDoubleTextInParts(const double* value, char* text, uint16_t width, uint16_t decimals) {
  if (value == nullptr) {
    std::memset(text, ' ', width);
    return orm::kOk;
  }
  const double v = *value;
  if (!std::isfinite(v)) return Overflow(text, width);
  return FormatInParts(v, text, width, std::min<int>({decimals, width, kMaxDigits}));
}

uint16_t ParseDoubleText(const char* text, double* value, uint16_t length, uint16_t) {
  // An empty text (a delimited field whose delimiters enclose nothing) is blank.
  if (length == 0) return orm::kBlankField;
  if (text[length - 1] == ' ' || text[0] == '*') return orm::kBlankField;
  // A number too long for the copy is unreadable, for the blank test too.
  uint16_t start = 0;
  while (start < length && text[start] == ' ') ++start;
  if (length - start >= numbers::kNumberCopySize) return orm::kBlankField;
  if (value == nullptr) return orm::kOk;
  // Plain decimals are read in one pass; the engine reads the rest from
  // the bounded copy.
  if (!gEngineNumbersOnly && ReadDecimal(text + start, length - start, value)) return orm::kOk;
  char copy[numbers::kNumberCopySize];
  numbers::CopyNumberText(text, length, copy);
  *value = host::EngParseDouble(copy, nullptr);
  return orm::kOk;
}

}  // namespace convert
