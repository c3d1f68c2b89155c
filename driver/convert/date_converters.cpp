// The DATE converters: the logical pair between field text and the engine's
// date value, and the physical pair between field text and the canonical
// 8-character yyyymmdd text. Both follow the client's date format, read at
// every call (convert/date_text.h); the engine encodes and decodes the
// dates.
//
// Nothing is written beyond the field or the 8 canonical characters: a date
// text longer than its field is refused with 0x2723 and the field filled
// with "*", as a number that does not fit would be.
#include <algorithm>
#include <cstring>

#include "binding/bound_services.h"
#include "convert/converters.h"
#include "convert/date_text.h"
#include "convert/decimal_digits.h"
#include "convert/small_bytes.h"
#include "orm/result_codes.h"

namespace convert {
namespace {

constexpr uint16_t kCanonicalWidth = 8;
// A date right-aligned behind this many blanks reads as blank.
constexpr uint16_t kDateBlankSpan = 11;
constexpr uint16_t kCanonicalBlankSpan = 10;

// Puts `length` characters of date text at the start of the field, which
// is already blank.
uint16_t PlaceDateText(const char* date, uint16_t length, char* field, uint16_t width) {
  if (length > width) {
    std::memset(field, '*', width);
    return orm::kValueTooWide;
  }
  std::memcpy(field, date, length);
  return orm::kOk;
}

// Two digits of a value from 0 to 99.
void PutTwoDigits(char* out, uint32_t value) {
  std::memcpy(out, digits::kPairs + 2 * value, 2);
}

// Reads the date text of a field: null when the text holds no year.
const char* ReadFieldDate(const char* text, uint16_t length, DateParts* parts) {
  const char* end = text + length;
  return ReadDateText(SkipBlanksAndTabs(text, end), end, ClientDateFormat(), parts);
}

}  // namespace

extern "C" uint16_t ParseDate(void* in, void* out, uint16_t length, uint16_t) {
  const char* text = static_cast<const char*>(in);
  // A text that opens with a digit has no blanks to test or skip; the
  // commonest dates are read at once.
  const bool digitFirst = length > 0 && static_cast<unsigned char>(text[0] - '0') < 10;
  if (!digitFirst && LeadingBlanks(text, std::min(length, kDateBlankSpan))) return orm::kBlankField;
  if (out == nullptr) return orm::kOk;
  DateParts parts;
  if (!digitFirst || ReadCommonDateText(text, text + length, ClientDateFormat(), &parts) == nullptr)
    ReadFieldDate(text, length, &parts);
  const uint32_t date = host::EngEncodeDate(parts.month, parts.day, parts.year);
  if (date == 0) return orm::kValueTooWide;
  std::memcpy(out, &date, sizeof date);
  return orm::kOk;
}

extern "C" uint16_t FormatDate(void* in, void* out, uint16_t width, uint16_t) {
  char* field = static_cast<char*>(out);
  bytes::Fill(field, ' ', width);
  if (in == nullptr) return orm::kOk;
  uint32_t date = 0;
  std::memcpy(&date, in, sizeof date);
  // A value that is no date (0) leaves the field blank.
  DateParts parts;
  if (host::EngDecodeDate(date, &parts.month, &parts.day, &parts.year) != orm::kOk) return orm::kOk;
  char text[kDateTextRoom];
  const uint16_t length = WriteDateText(text, ClientDateFormat(), parts);
  return PlaceDateText(text, length, field, width);
}

// Text that holds no full date, or parts too wide for the canonical digits,
// yields 8 blanks and reads as blank. Two-digit years (0 to 99) get 1900;
// every other year, also one of four digits below 100, is written as read,
// with four digits.
extern "C" uint16_t ParseDateCanonical(void* in, void* out, uint16_t length, uint16_t) {
  const char* text = static_cast<const char*>(in);
  char* canonical = static_cast<char*>(out);
  if (canonical != nullptr) std::memset(canonical, ' ', kCanonicalWidth);
  // As for ParseDate: a text that opens with a digit has no blanks, and
  // the commonest dates are read at once.
  const bool digitFirst = length > 0 && static_cast<unsigned char>(text[0] - '0') < 10;
  if (!digitFirst && LeadingBlanks(text, std::min(length, kCanonicalBlankSpan))) return orm::kBlankField;
  if (canonical == nullptr) return orm::kOk;
  DateParts parts;
  if ((!digitFirst || ReadCommonDateText(text, text + length, ClientDateFormat(), &parts) == nullptr) &&
      ReadFieldDate(text, length, &parts) == nullptr)
    return orm::kBlankField;
  const int32_t year = parts.year < 100 && parts.yearDigits <= 2 ? parts.year + 1900 : parts.year;
  if (year > 9999 || parts.month < 0 || parts.month > 99 || parts.day < 0 || parts.day > 99)
    return orm::kBlankField;
  const auto yearDigits = static_cast<uint32_t>(year);
  PutTwoDigits(canonical, yearDigits / 100);
  PutTwoDigits(canonical + 2, yearDigits % 100);
  PutTwoDigits(canonical + 4, static_cast<uint32_t>(parts.month));
  PutTwoDigits(canonical + 6, static_cast<uint32_t>(parts.day));
  return orm::kOk;
}

// Each digit of the canonical text adds to its part and a blank adds
// nothing; the text ends at a NUL, and no more of it is read than the
// value holds (the field's width, at most 8). An all-blank text writes a
// blank field, any other character is no date (0x2723, the field filled
// with "*").
extern "C" uint16_t FormatDateCanonical(void* in, void* out, uint16_t width, uint16_t) {
  char* field = static_cast<char*>(out);
  std::memset(field, ' ', width);
  if (in == nullptr) return orm::kOk;
  const char* canonical = static_cast<const char*>(in);
  constexpr uint16_t kPartEnds[3] = {4, 6, 8};  // year, month, day
  int16_t values[3] = {0, 0, 0};
  bool anyDigit = false;
  const uint16_t held = std::min(width, kCanonicalWidth);
  for (uint16_t i = 0, part = 0; i < held && canonical[i] != '\0'; ++i) {
    if (i == kPartEnds[part]) ++part;
    const char c = canonical[i];
    if (c == ' ') continue;
    if (c < '0' || c > '9') {
      std::memset(field, '*', width);
      return orm::kValueTooWide;
    }
    values[part] = static_cast<int16_t>(values[part] * 10 + (c - '0'));
    anyDigit = true;
  }
  if (!anyDigit) return orm::kOk;
  DateParts parts;
  parts.year = values[0];
  parts.month = values[1];
  parts.day = values[2];
  char text[kDateTextRoom];
  const uint16_t length = WriteDateText(text, ClientDateFormat(), parts);
  return PlaceDateText(text, length, field, width);
}

}  // namespace convert
