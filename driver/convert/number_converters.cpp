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
#include <bit>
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

// The engine's EngShortToText in radix 10: a "-" and the digits; returns
// the number of characters.
size_t ShortDigits(int16_t value, char (&text)[8]) {
  const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  char* out = text;
  if (value < 0) *out++ = '-';
  return static_cast<size_t>(digits::Write(out, magnitude) - text);
}

constexpr uint64_t kEightBlanks = 0x2020202020202020;
constexpr uint64_t kEightZeros = 0x3030303030303030;
constexpr uint64_t kHighBits = 0x8080808080808080;

// The last eight bytes of a text of 1 to 8 bytes, as a little-endian word
// whose high bytes are the text's last ones; bytes before the text are 0.
// Shorter texts are read in two overlapping halves.
uint64_t LastEight(const char* text, uint16_t length) {
  if (length >= 8) return bytes::LoadAt<uint64_t>(text + length - 8);
  if (length >= 4) {
    const uint64_t head = bytes::LoadAt<uint32_t>(text);
    const uint64_t tail = bytes::LoadAt<uint32_t>(text + length - 4);
    return (tail << 32) | ((head << (8 * (8 - length))) & 0xFFFFFFFFu);
  }
  if (length >= 2) {
    const uint64_t head = bytes::LoadAt<uint16_t>(text);
    const uint64_t tail = bytes::LoadAt<uint16_t>(text + length - 2);
    return (tail << 48) | ((head << (8 * (8 - length))) & 0xFFFFFFFFFFFFu);
  }
  return static_cast<uint64_t>(static_cast<uint8_t>(text[0])) << 56;
}

// A text of 1 to 8 bytes that is blanks, an optional sign ("+" only when
// `plus`) and digits to its end, read in one go from its word: the sign and
// the digits' value. False for any other text.
bool ReadWordInteger(const char* text, uint16_t length, bool plus, bool* negative, uint32_t* magnitude) {
  static_assert(std::endian::native == std::endian::little);
  if (length == 0 || length > 8) return false;
  const uint64_t word = LastEight(text, length);
  // A high bit in each byte that is not a digit.
  const uint64_t offsets = word ^ kEightZeros;
  const uint64_t others = (((offsets & ~kHighBits) + 0x7676767676767676) | offsets) & kHighBits;
  const int k = std::min<int>(std::countl_zero(others) / 8, length);
  if (k == 0) return false;
  int first = length - k;
  *negative = false;
  if (first > 0 && (text[first - 1] == '-' || (plus && text[first - 1] == '+'))) {
    --first;
    *negative = text[first] == '-';
  }
  // The bytes before the sign or the digits are blanks.
  const uint64_t before = ((uint64_t{1} << (8 * first)) - 1) << (8 * (8 - length));
  if (((word ^ kEightBlanks) & before) != 0) return false;
  // The digits' values in the top k bytes, zeros below: an eight-digit
  // number with leading zeros, combined pairwise.
  const uint64_t top = ~uint64_t{0} << (8 * (8 - k));
  uint64_t v = (word & top) - (kEightZeros & top);
  v = v * 10 + (v >> 8);
  v = (((v & 0x000000FF000000FF) * 0x000F424000000064) +
       (((v >> 16) & 0x000000FF000000FF) * 0x0000271000000001)) >>
      32;
  *magnitude = static_cast<uint32_t>(v);
  return true;
}

// A NUMERIC text of 1 to 8 bytes that is blanks, an optional sign and
// digits to its end: the reading ReadShort gives it. Any other text is left
// to ReadShort.
bool ReadShortWord(const char* text, uint16_t length, int16_t* value) {
  bool negative = false;
  uint32_t magnitude = 0;
  if (!ReadWordInteger(text, length, true, &negative, &magnitude)) return false;
  int32_t n = static_cast<int32_t>(std::min<uint32_t>(magnitude, 32768));
  if (negative) n = -n;
  *value = static_cast<int16_t>(std::min<int32_t>(n, INT16_MAX));
  return true;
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
  // Up to 16 bytes, all blanks before the last eight, are read from words.
  if (length <= 16) {
    const uint16_t head = length > 8 ? static_cast<uint16_t>(length - 8) : 0;
    const bool blankHead =
        head == 0 || ((LastEight(text, head) ^ kEightBlanks) & (~uint64_t{0} << (8 * (8 - head)))) == 0;
    bool negative = false;
    uint32_t magnitude = 0;
    if (blankHead &&
        ReadWordInteger(text + head, static_cast<uint16_t>(length - head), false, &negative, &magnitude)) {
      *value = negative ? -int64_t{magnitude} : int64_t{magnitude};
      return true;
    }
  }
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

bool TrueLetter(char c) {
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

}  // namespace

extern "C" uint16_t ParseShort(void* in, void* out, uint16_t length, uint16_t) {
  const char* text = static_cast<const char*>(in);
  if (BlankNumber(text, length)) return orm::kBlankField;
  int16_t word = 0;
  if (ReadShortWord(text, length, &word)) {
    if (out != nullptr) Store<int16_t>(out, word);
    return orm::kOk;
  }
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
  char number[8];
  const size_t n = ShortDigits(Load<int16_t>(in), number);
  char* text = static_cast<char*>(out);
  if (n > width) {
    std::memset(text, '*', width);
    return orm::kValueTooWide;
  }
  bytes::Fill(text, ' ', width - n);
  std::memcpy(text + (width - n), number, n);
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
  return WriteNumber(static_cast<double>(Load<int32_t>(in)), static_cast<char*>(out), width, decimals, false);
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
