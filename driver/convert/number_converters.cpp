// The logical converters of NUMERIC, LONG, FLOAT, MONEY and LOGICAL fields:
// field text to the engine's 16-bit, 32-bit, floating and logical values
// and back.
//
// Numbers are read after the client's separators, signs and currency marks
// have been sorted out in a copy of the field's text, and written through the
// float writer and then the client's local rules. An empty text (length 0)
// reads as a blank field in every Parse here. Values are moved with memcpy,
// since the engine's value buffers carry no alignment promise.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "convert/converters.h"
#include "convert/decimal_digits.h"
#include "convert/decimal_reader.h"
#include "convert/float_text.h"
#include "convert/number_rules.h"
#include "convert/small_bytes.h"
#include "orm/result_codes.h"

namespace convert {
namespace {

using numbers::ClientNumberFormat;
using numbers::NumberFormat;

constexpr double kLongMax = 2147483647.0;
constexpr double kLongMin = -2147483648.0;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool BlankNumber(const char* text, uint16_t length) {
  return length == 0 || text[length - 1] == ' ' || text[0] == '*';
}

// Past an exponent ("E", an optional sign, digits) at `at`, if one is there.
uint16_t SkipExponent(const char* text, uint16_t at, uint16_t n) {
  if (at >= n || (text[at] != 'E' && text[at] != 'e')) return at;
  uint16_t i = at + 1;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  if (i >= n || !IsDigit(text[i])) return at;
  while (i < n && IsDigit(text[i])) ++i;
  return i;
}

// True when the character at `at` is a thousand separator: the client's
// one, with a digit on either side. Anywhere else it is no separator (a
// blank one, say, must not eat the blank an exponent form starts with, nor
// join digits that were apart).
bool ThousandAt(const char* text, uint16_t at, uint16_t n, char thousand) {
  return thousand != '\0' && text[at] == thousand && at > 0 && IsDigit(text[at - 1]) && at + 1 < n &&
         IsDigit(text[at + 1]);
}

// A decimal separator that cannot be taken for a sign, a digit or the
// text's end.
bool IsPlainPoint(char c) {
  return c != '-' && c != ' ' && c != '\0' && c != '\r' && c != '\n' && !IsDigit(c);
}

// Sorts a copy of the field's text out and reads it: the decimal separator
// becomes ".", thousand separators go, marks that are neither digits nor
// "-" become blanks, a "-" after the digits makes the value negative. The
// number ends at a trailing "-", after the decimals (and an exponent, so
// that the writer's exponent form reads back), or at the text's end. The
// caller's text is never changed; a text longer than the widest numeric
// field is unreadable.
uint16_t ReadNumber(const char* field, uint16_t length, double* value) {
  const NumberFormat format = ClientNumberFormat();
  // A plain number (a sign, digits, the client's decimal separator) needs
  // none of the sorting out below and is read in one pass.
  uint16_t start = 0;
  while (start < length && field[start] == ' ') ++start;
  double plain = 0;
  if (!gEngineNumbersOnly && length - start <= numbers::kNumberTextMax && IsPlainPoint(format.decimal) &&
      ReadPlainNumber(field + start, length - start, format.decimal, &plain)) {
    if (value != nullptr) *value = plain;
    return orm::kOk;
  }
  numbers::NumberText copy;
  if (!numbers::CopyNumberField(field, length, &copy)) return orm::kBlankField;
  char* text = copy.text;
  uint16_t n = copy.length;
  bool negative = false;
  bool digitSeen = false;
  uint16_t i = 0;
  uint16_t numberLength = 0;
  bool ended = false;
  while (i < n && !ended) {
    const char c = text[i];
    if (c == '\0' || c == '\r' || c == '\n') break;
    if (c == format.decimal) {
      text[i] = '.';
      uint16_t j = i + 1;
      while (j < n && IsDigit(text[j])) ++j;
      j = SkipExponent(text, j, n);
      numberLength = j;
      negative = j < n && text[j] == '-';
      ended = true;
    } else if (ThousandAt(text, i, n, format.thousand)) {
      std::memmove(text + i, text + i + 1, n - 1 - i);
      --n;
      // What moved here (a digit) counts only as a digit, not as a mark.
      digitSeen = true;
      ++i;
    } else if (digitSeen && c == '-') {
      negative = true;
      break;
    } else {
      if (!IsDigit(c) && c != '-') text[i] = ' ';
      if (IsDigit(c)) digitSeen = true;
      ++i;
    }
  }
  if (!ended) numberLength = i;
  double x = 0;
  const uint16_t code = ParseDoubleText(text, value != nullptr ? &x : nullptr, numberLength, 0);
  if (code == orm::kOk && value != nullptr) *value = negative ? -x : x;
  return code;
}

// A text that is blanks, an optional "-" and at most 18 digits, nothing
// else, read as an integer: the number reader gives it exactly this value
// (or, past 2^53, one far outside the 32-bit range, as this one is), so a
// LONG field need not go through a double. As there, a client decimal
// separator that could be taken for a sign or a digit leaves it to the
// number reader.
bool PlainInteger(const char* text, uint16_t length, int64_t* value) {
  constexpr ptrdiff_t kMostDigits = 18;
  if (gEngineNumbersOnly || !IsPlainPoint(ClientNumberFormat().decimal)) return false;
  const char* p = text;
  const char* const end = text + length;
  while (p < end && *p == ' ') ++p;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  if (p == end || end - p > kMostDigits) return false;
  int64_t v = 0;
  for (; p < end; ++p) {
    if (!IsDigit(*p)) return false;
    v = v * 10 + (*p - '0');
  }
  *value = negative ? -v : v;
  return true;
}

uint16_t WriteNumber(double value, char* text, uint16_t width, uint16_t decimals, bool money) {
  const uint16_t code = FormatDoubleText(&value, text, width, decimals);
  if (code != orm::kOk) return code;
  numbers::ApplyLocalRules(text, width, ClientNumberFormat(), money);
  return orm::kOk;
}

uint16_t WriteBlanks(void* out, uint16_t width) {
  std::memset(out, ' ', width);
  return orm::kOk;
}

template <typename T>
T Load(const void* in) {
  T v;
  std::memcpy(&v, in, sizeof v);
  return v;
}

template <typename T>
void Store(void* out, T v) {
  std::memcpy(out, &v, sizeof v);
}

// The 16-bit reading of a NUMERIC text, as the engine's EngTextToShort
// reads the text's copy: blanks and tabs skipped, an optional sign, digits
// up to the first other character, held at 32768 once past it, then limited
// to the 16-bit range (so -32768 stays, 32768 and beyond give 32767).
// Reading it here spares a copy and an engine call for every value; a test
// holds it to the engine's reader over every 16-bit value and beyond.
int16_t ReadShort(const char* p, const char* end) {
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  int32_t v = 0;
  for (; p < end && IsDigit(*p); ++p) v = std::min<int32_t>(v * 10 + (*p - '0'), 32768);
  if (negative) v = -v;
  return static_cast<int16_t>(std::min<int32_t>(v, INT16_MAX));
}

bool TrueLetter(char c) {
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

}  // namespace

extern "C" uint16_t ParseShort(void* in, void* out, uint16_t length, uint16_t) {
  const char* text = static_cast<const char*>(in);
  if (BlankNumber(text, length)) return orm::kBlankField;
  // The text is read as from a copy of at most 37 characters without its
  // leading blanks: a longer one is unreadable.
  uint16_t start = 0;
  while (start < length && text[start] == ' ') ++start;
  if (length - start >= numbers::kNumberCopySize) return orm::kBlankField;
  // A NUL in the text ends the reading as it ends the copy's.
  if (out != nullptr) Store<int16_t>(out, ReadShort(text + start, text + length));
  return orm::kOk;
}

extern "C" uint16_t FormatShort(void* in, void* out, uint16_t width, uint16_t) {
  if (in == nullptr) return WriteBlanks(out, width);
  // The engine's EngShortToText in radix 10 (a "-" and the digits),
  // right-aligned, written in place.
  const int16_t value = Load<int16_t>(in);
  const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  const int count = digits::Length(magnitude);
  const size_t n = static_cast<size_t>(count) + (value < 0 ? 1 : 0);
  char* text = static_cast<char*>(out);
  if (n > width) {
    std::memset(text, '*', width);
    return orm::kValueTooWide;
  }
  bytes::Fill(text, ' ', width - n);
  char* at = text + (width - n);
  if (value < 0) *at++ = '-';
  digits::Write(at, magnitude, count);
  return orm::kOk;
}

extern "C" uint16_t ParseLong(void* in, void* out, uint16_t length, uint16_t) {
  const char* text = static_cast<const char*>(in);
  int64_t whole = 0;
  if (PlainInteger(text, length, &whole)) {
    if (whole < INT32_MIN || whole > INT32_MAX) return orm::kBlankField;
    if (out != nullptr) Store<int32_t>(out, static_cast<int32_t>(whole));
    return orm::kOk;
  }
  double x = 0;
  const uint16_t code = ReadNumber(static_cast<const char*>(in), length, &x);
  if (code != orm::kOk) return code;
  // Outside the 32-bit range (NaN included) the field reads as blank.
  if (!(x >= kLongMin && x <= kLongMax)) return orm::kBlankField;
  if (out != nullptr) Store<int32_t>(out, static_cast<int32_t>(x));
  return orm::kOk;
}

extern "C" uint16_t FormatLong(void* in, void* out, uint16_t width, uint16_t decimals) {
  if (in == nullptr) return WriteBlanks(out, width);
  const int32_t value = Load<int32_t>(in);
  char* text = static_cast<char*>(out);
  // Without decimals the float writer gives the integer's digits, right-
  // aligned behind a "-" when they fit ("0" for zero), written here
  // directly. The client's rules change nothing in them: no "0" leads but
  // a lone last one, which the zero rule keeps, and there is no point.
  if (decimals == 0 && !gEngineNumbersOnly) {
    const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    const int count = digits::Length(magnitude);
    const int length = count + (value < 0 ? 1 : 0);
    if (length <= width) {
      bytes::Fill(text, ' ', static_cast<size_t>(width - length));
      char* at = text + (width - length);
      if (value < 0) *at++ = '-';
      digits::Write(at, magnitude, count);
      return orm::kOk;
    }
  }
  return WriteNumber(static_cast<double>(value), text, width, decimals, false);
}

extern "C" uint16_t ParseNumber(void* in, void* out, uint16_t length, uint16_t) {
  double x = 0;
  const uint16_t code = ReadNumber(static_cast<const char*>(in), length, out != nullptr ? &x : nullptr);
  if (code == orm::kOk && out != nullptr) Store<double>(out, x);
  return code;
}

extern "C" uint16_t FormatFloat(void* in, void* out, uint16_t width, uint16_t decimals) {
  if (in == nullptr) return WriteBlanks(out, width);
  return WriteNumber(Load<double>(in), static_cast<char*>(out), width, decimals, false);
}

extern "C" uint16_t FormatMoney(void* in, void* out, uint16_t width, uint16_t decimals) {
  if (in == nullptr) return WriteBlanks(out, width);
  return WriteNumber(Load<double>(in), static_cast<char*>(out), width, decimals, true);
}

extern "C" uint16_t ParseLogical(void* in, void* out, uint16_t length, uint16_t) {
  const char* text = static_cast<const char*>(in);
  if (length == 0 || text[0] == ' ') return orm::kBlankField;
  if (out != nullptr) Store<uint16_t>(out, TrueLetter(text[0]) ? 1 : 0);
  return orm::kOk;
}

extern "C" uint16_t FormatLogical(void* in, void* out, uint16_t width, uint16_t) {
  if (width == 0) return orm::kOk;
  char* text = static_cast<char*>(out);
  text[0] = in == nullptr ? ' ' : (Load<uint16_t>(in) != 0 ? 'T' : 'F');
  return orm::kOk;
}

}  // namespace convert
