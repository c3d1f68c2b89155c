// Reading and writing date and time text after the client's formats. The
// number pieces follow the printf and scanf conversions the formats are
// described by: "%hd" plain, "%02d" and "%04d" zero-padded to a width that
// counts the sign, and scanf's "%d" with a width (white space skipped, an
// optional sign, then digits, all within the width). Numbers too large for
// 16 bits are held at the 16-bit limits instead of wrapping.
#include "convert/date_text.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "binding/bound_services.h"
#include "convert/current_context.h"
#include "convert/decimal_digits.h"
#include "convert/small_bytes.h"
#include "orm/client_context.h"
#include "orm/result_codes.h"

namespace convert {
namespace {

using namespace orm::context;
constexpr uint16_t kDateSeparatorMax = kDateSeparatorSize - 1;

// The date orders: 0 month-day-year, 1 day-month-year, 2 year-month-day.
constexpr uint8_t kMonthDayYear = 0;
constexpr uint8_t kYearMonthDay = 2;

constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// White space as scanf skips it.
constexpr bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr bool AtEnd(const char* p, const char* end) {
  return p >= end || *p == '\0';
}

constexpr int16_t Saturate(int32_t value) {
  return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

// printf's "%d" with a minimum width, zero-padded when `zeroPad`; the sign
// counts in the width. Returns the position after the text.
char* AppendNumber(char* out, int32_t value, int width, bool zeroPad) {
  const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  const int count = digits::Length(magnitude);
  int length = count + (value < 0 ? 1 : 0);
  if (!zeroPad)
    for (; length < width; ++length) *out++ = ' ';
  if (value < 0) *out++ = '-';
  if (zeroPad)
    for (; length < width; ++length) *out++ = '0';
  return digits::Write(out, magnitude, count);
}

char* AppendText(char* out, std::string_view text) {
  bytes::Copy(out, text.data(), text.size());
  return out + text.size();
}

// scanf's "%d" with a width (0: none): white space skipped, then a sign and
// digits within the width. False, with `p` past what was looked at, when no
// digit came.
bool ScanNumber(const char*& p, const char* end, int width, int16_t* value) {
  while (!AtEnd(p, end) && IsSpace(*p)) ++p;
  int left = width > 0 ? width : INT16_MAX;
  bool negative = false;
  if (!AtEnd(p, end) && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
    --left;
  }
  int32_t magnitude = 0;
  bool any = false;
  for (; left > 0 && !AtEnd(p, end) && IsDigit(*p); ++p, --left) {
    magnitude = std::min<int32_t>(magnitude * 10 + (*p - '0'), 1 << 16);
    any = true;
  }
  if (any) *value = Saturate(negative ? -magnitude : magnitude);
  return any;
}

// A number of the separated form: an optional "-" and at most `maxDigits`
// digits (0: any count); without digits nothing is taken and it reads -1.
int16_t ReadSeparatedNumber(const char*& p, const char* end, int maxDigits) {
  const char* q = p;
  bool negative = !AtEnd(q, end) && *q == '-';
  if (negative) ++q;
  if (AtEnd(q, end) || !IsDigit(*q)) return -1;
  int32_t magnitude = 0;
  for (int taken = 0; !AtEnd(q, end) && IsDigit(*q) && (maxDigits == 0 || taken < maxDigits); ++q, ++taken)
    magnitude = std::min<int32_t>(magnitude * 10 + (*q - '0'), 1 << 16);
  p = q;
  return Saturate(negative ? -magnitude : magnitude);
}

// The client's separator, or else any one of "." "/" "-".
bool ReadDateSeparator(const char*& p, const char* end, const DateFormat& format) {
  size_t left = static_cast<size_t>(end - p);
  if (format.separatorLength > 0 && left >= format.separatorLength &&
      std::memcmp(p, format.separator, format.separatorLength) == 0) {
    p += format.separatorLength;
    return true;
  }
  if (*p == '.' || *p == '/' || *p == '-') {
    ++p;
    return true;
  }
  return false;
}

// The parts in the order they stand in the text, for orders 0 to 2; null
// for any other order.
enum Piece : uint8_t { kMonth, kDay, kYear };
constexpr Piece kPieceOrders[3][3] = {{kMonth, kDay, kYear}, {kDay, kMonth, kYear}, {kYear, kMonth, kDay}};

const Piece* PieceOrder(uint8_t order) {
  return order <= kYearMonthDay ? kPieceOrders[order] : nullptr;
}

int16_t* PartOf(DateParts* parts, Piece piece) {
  return piece == kMonth ? &parts->month : piece == kDay ? &parts->day : &parts->year;
}

int16_t DigitsBetween(const char* from, const char* to) {
  int16_t count = 0;
  for (; from < to; ++from) count = static_cast<int16_t>(count + (IsDigit(*from) ? 1 : 0));
  return count;
}

// Fixed-width dates (no separator): each piece is at most 2 digits, the
// year 4 when four-digit years are set; reading stops at the first piece
// without a digit.
const char* ReadFixedWidthDate(const char* p, const char* end, const DateFormat& format, DateParts* parts) {
  const Piece* order = PieceOrder(format.order);
  if (order == nullptr) return p;
  for (int i = 0; i < 3; ++i) {
    int width = order[i] == kYear && format.fourDigitYear ? 4 : 2;
    const char* from = p;
    if (!ScanNumber(p, end, width, PartOf(parts, order[i]))) break;
    if (order[i] == kYear) parts->yearDigits = DigitsBetween(from, p);
  }
  return p;
}

// Up to `most` digits at p as a number; the count taken, 0 when none.
int TakeDigits(const char*& p, const char* end, int most, int16_t* value) {
  int count = 0;
  int v = 0;
  for (; count < most && !AtEnd(p, end) && IsDigit(*p); ++p, ++count) v = v * 10 + (*p - '0');
  *value = static_cast<int16_t>(v);
  return count;
}

// A one-character separator as ReadDateSeparator takes it.
bool TakeSeparator(const char*& p, const char* end, const DateFormat& format) {
  if (AtEnd(p, end)) return false;
  const char c = *p;
  if (c != format.separator[0] && c != '.' && c != '/' && c != '-') return false;
  ++p;
  return true;
}

// The commonest dates of all, two-digit months and days and four-digit
// years (12/31/1999, 31.12.1999, 1999-12-31), read at their fixed places;
// null for any other text. The groups stop where the general reading stops
// them: at the separator, which is no digit, and after the fourth digit of
// a year or the second of a day that ends the date.
const char* ReadCommonDate(const char* p, const char* end, const DateFormat& format, DateParts* parts) {
  constexpr ptrdiff_t kLength = 10;
  if (end - p < kLength) return nullptr;
  auto digit = [p](int at) { return IsDigit(p[at]); };
  auto separator = [p, &format](int at) {
    const char c = p[at];
    return !IsDigit(c) && (c == format.separator[0] || c == '.' || c == '/' || c == '-');
  };
  auto two = [p](int at) { return static_cast<int16_t>((p[at] - '0') * 10 + (p[at + 1] - '0')); };
  if (format.order == kYearMonthDay) {
    if (!(digit(0) && digit(1) && digit(2) && digit(3) && separator(4) && digit(5) && digit(6) &&
          separator(7) && digit(8) && digit(9)))
      return nullptr;
    parts->year = static_cast<int16_t>(two(0) * 100 + two(2));
    parts->month = two(5);
    parts->day = two(8);
  } else {
    if (!(digit(0) && digit(1) && separator(2) && digit(3) && digit(4) && separator(5) && digit(6) &&
          digit(7) && digit(8) && digit(9)))
      return nullptr;
    const bool monthFirst = format.order == kMonthDayYear;
    parts->month = two(monthFirst ? 0 : 3);
    parts->day = two(monthFirst ? 3 : 0);
    parts->year = static_cast<int16_t>(two(6) * 100 + two(8));
  }
  parts->yearDigits = 4;
  return p + kLength;
}

// The common shape of a separated date read in one pass: three groups of
// digits, at most four in the first two, apart by one separator character,
// with a separator of one character set. What it reads is what the general
// reader below reads from such a text; for any other text it reads nothing
// and answers null.
const char* ReadPlainSeparatedDate(const char* p, const char* end, const DateFormat& format,
                                   DateParts* parts) {
  const Piece* order = PieceOrder(format.order);
  if (order == nullptr || format.separatorLength != 1) return nullptr;
  if (const char* after = ReadCommonDate(p, end, format, parts)) return after;
  int16_t numbers[3];
  int counts[3];
  for (int i = 0; i < 2; ++i) {
    counts[i] = TakeDigits(p, end, 5, &numbers[i]);
    if (counts[i] == 0 || counts[i] == 5 || !TakeSeparator(p, end, format)) return nullptr;
  }
  counts[2] = TakeDigits(p, end, format.order == kYearMonthDay ? 2 : 4, &numbers[2]);
  if (counts[2] == 0) return nullptr;
  for (int i = 0; i < 3; ++i) {
    *PartOf(parts, order[i]) = numbers[i];
    if (order[i] == kYear) parts->yearDigits = static_cast<int16_t>(counts[i]);
  }
  return p;
}

// Separated dates: number, separator, number, separator, number; the third
// takes at most 4 digits as a year and at most 2 as a day.
const char* ReadSeparatedDate(const char* p, const char* end, const DateFormat& format, DateParts* parts) {
  if (const char* after = ReadPlainSeparatedDate(p, end, format, parts)) return after;
  int16_t numbers[3] = {-1, -1, -1};
  int16_t digits[3] = {0, 0, 0};
  const int lastDigits = format.order == kYearMonthDay ? 2 : 4;
  bool failed = false;
  for (int i = 0; i < 3; ++i) {
    const char* from = p;
    numbers[i] = ReadSeparatedNumber(p, end, i == 2 ? lastDigits : 0);
    digits[i] = DigitsBetween(from, p);
    if (i == 2 || AtEnd(p, end)) break;
    if (!ReadDateSeparator(p, end, format)) {
      failed = true;
      break;
    }
  }
  if (const Piece* order = PieceOrder(format.order))
    for (int i = 0; i < 3; ++i) {
      *PartOf(parts, order[i]) = numbers[i];
      if (order[i] == kYear) parts->yearDigits = digits[i];
    }
  return failed ? nullptr : p;
}

char* AppendDatePart(char* out, int16_t value, bool leadingZero) {
  if (leadingZero && static_cast<uint16_t>(value) < 10) *out++ = '0';
  return AppendNumber(out, value, 0, false);
}

char* AppendTwoDigits(char* out, int32_t value) {
  return AppendNumber(out, value, 2, true);
}

}  // namespace

namespace {

DateFormat BuildDateFormat(const uint8_t* block) {
  DateFormat format{};
  format.separatorLength =
      static_cast<uint8_t>(strnlen(reinterpret_cast<const char*>(block + kDateSeparator), kDateSeparatorMax));
  std::memcpy(format.separator, block + kDateSeparator, format.separatorLength);
  format.order = block[kDateOrder];
  format.fourDigitYear = block[kFourDigitYear] != 0;
  format.shortYearIs19xx = block[kShortYearIs19xx] != 0;
  format.monthLeadingZero = block[kMonthLeadingZero] != 0;
  format.dayLeadingZero = block[kDayLeadingZero] != 0;
  return format;
}

TimeFormat BuildTimeFormat(const uint8_t* block) {
  TimeFormat format{};
  format.separator = block[kTimeSeparator] != 0 ? static_cast<char>(block[kTimeSeparator]) : ':';
  format.twelveHour = block[kTwelveHour] != 0;
  format.amLength =
      static_cast<uint8_t>(strnlen(reinterpret_cast<const char*>(block + kAmText), kMeridiemTextSize));
  format.pmLength =
      static_cast<uint8_t>(strnlen(reinterpret_cast<const char*>(block + kPmText), kMeridiemTextSize));
  std::memcpy(format.amText, block + kAmText, format.amLength);
  std::memcpy(format.pmText, block + kPmText, format.pmLength);
  format.showSeconds = block[kShowSeconds] != 0;
  format.showMilliseconds = block[kShowMilliseconds] != 0;
  return format;
}

// A format as last built, with the bytes it was built from: the same bytes
// build the same format, so it is built again only when they differ.
template <typename Format, size_t Size>
struct KeptFormat {
  bool built = false;
  uint8_t bytes[Size] = {};
  Format format{};

  const Format& For(const uint8_t* block, Format (*build)(const uint8_t*)) {
    if (!built || std::memcmp(bytes, block, Size) != 0) [[unlikely]] {
      format = build(block);
      std::memcpy(bytes, block, Size);
      built = true;
    }
    return format;
  }
};

constexpr size_t kDateFormatSize = kDayLeadingZero + 1;
constexpr size_t kTimeFormatSize = kShowMilliseconds + 1;

KeptFormat<DateFormat, kDateFormatSize> gDateFormat;
KeptFormat<TimeFormat, kTimeFormatSize> gTimeFormat;

constexpr DateFormat kNoDateFormat{};
constexpr TimeFormat NoTimeFormat() {
  TimeFormat format{};
  format.separator = ':';
  return format;
}
constexpr TimeFormat kNoTimeFormat = NoTimeFormat();

}  // namespace

const DateFormat& ClientDateFormat() {
  const uint8_t* context = CurrentContext();
  if (context == nullptr) return kNoDateFormat;
  return gDateFormat.For(context + kDateFormat, BuildDateFormat);
}

const TimeFormat& ClientTimeFormat() {
  const uint8_t* context = CurrentContext();
  if (context == nullptr) return kNoTimeFormat;
  return gTimeFormat.For(context + kTimeFormat, BuildTimeFormat);
}

const char* ReadDateText(const char* text, const char* end, const DateFormat& format, DateParts* parts) {
  *parts = DateParts{};
  const char* after = format.separatorLength == 0 ? ReadFixedWidthDate(text, end, format, parts)
                                                  : ReadSeparatedDate(text, end, format, parts);
  if (format.shortYearIs19xx && parts->year >= 0 && parts->year <= 99 && parts->yearDigits <= 2)
    parts->year += 1900;
  return parts->year < 0 ? nullptr : after;
}

namespace {

// A month or day of 0 to 99 as AppendDatePart writes it.
[[gnu::always_inline]] inline char* PutDatePart(char* out, uint32_t value, bool leadingZero) {
  if (value >= 10 || leadingZero) {
    std::memcpy(out, digits::kPairs + 2 * value, 2);
    return out + 2;
  }
  *out = static_cast<char>('0' + value);
  return out + 1;
}

// The separator's four bytes are moved whole (the text's room has them):
// only its length counts.
[[gnu::always_inline]] inline char* PutSeparator(char* out, const DateFormat& format) {
  std::memcpy(out, format.separator, sizeof format.separator);
  return out + format.separatorLength;
}

// A year of 0 to 9999: two digits for 1900 to 1999 unless four are asked
// for, else four.
[[gnu::always_inline]] inline char* PutYear(char* out, uint32_t year, const DateFormat& format) {
  if (!format.fourDigitYear && year >= 1900 && year <= 1999) {
    std::memcpy(out, digits::kPairs + 2 * (year - 1900), 2);
    return out + 2;
  }
  std::memcpy(out, digits::kPairs + 2 * (year / 100), 2);
  std::memcpy(out + 2, digits::kPairs + 2 * (year % 100), 2);
  return out + 4;
}

}  // namespace

uint16_t WriteDateText(char* text, const DateFormat& format, const DateParts& parts) {
  // Parts of two digits at most and a year of four (every date the engine
  // decodes) are written here with pairs of digits; anything else by the
  // general writer.
  const Piece* order = PieceOrder(format.order);
  if (order == nullptr || static_cast<uint16_t>(parts.month) > 99 || static_cast<uint16_t>(parts.day) > 99 ||
      static_cast<uint16_t>(parts.year) > 9999)
    return WriteDateTextInParts(text, format, parts);
  const auto month = static_cast<uint32_t>(parts.month);
  const auto day = static_cast<uint32_t>(parts.day);
  const auto year = static_cast<uint32_t>(parts.year);
  char* out = text;
  switch (format.order) {
    case kMonthDayYear:
      out = PutDatePart(out, month, format.monthLeadingZero);
      out = PutDatePart(PutSeparator(out, format), day, format.dayLeadingZero);
      out = PutYear(PutSeparator(out, format), year, format);
      break;
    case kYearMonthDay:
      out = PutYear(out, year, format);
      out = PutDatePart(PutSeparator(out, format), month, format.monthLeadingZero);
      out = PutDatePart(PutSeparator(out, format), day, format.dayLeadingZero);
      break;
    default:  // day-month-year
      out = PutDatePart(out, day, format.dayLeadingZero);
      out = PutDatePart(PutSeparator(out, format), month, format.monthLeadingZero);
      out = PutYear(PutSeparator(out, format), year, format);
      break;
  }
  *out = '\0';
  return static_cast<uint16_t>(out - text);
}

uint16_t WriteDateTextInParts(char* text, const DateFormat& format, const DateParts& parts) {
  char* out = text;
  if (const Piece* order = PieceOrder(format.order)) {
    const std::string_view separator(format.separator, format.separatorLength);
    for (int i = 0; i < 3; ++i) {
      if (i > 0) out = AppendText(out, separator);
      switch (order[i]) {
        case kMonth:
          out = AppendDatePart(out, parts.month, format.monthLeadingZero);
          break;
        case kDay:
          out = AppendDatePart(out, parts.day, format.dayLeadingZero);
          break;
        case kYear:
          out = !format.fourDigitYear && parts.year >= 1900 && parts.year <= 1999
                    ? AppendNumber(out, parts.year - 1900, 2, true)
                    : AppendNumber(out, parts.year, 4, true);
          break;
      }
    }
  }
  *out = '\0';
  return static_cast<uint16_t>(out - text);
}

uint16_t WriteStampDateText(uint32_t date, const DateFormat& format, char* text, uint16_t room) {
  int16_t month = 0, day = 0, year = 0;
  if (host::EngDecodeDate(date, &month, &day, &year) != orm::kOk) return orm::kBlankField;
  if (!format.fourDigitYear && year >= 1900 && year <= 1999) year = static_cast<int16_t>(year - 1900);
  // Only the first character of the separator, none when it is empty; an
  // unknown order writes month/day/year without leading zeros.
  const Piece* order = PieceOrder(format.order);
  std::string_view separator(format.separator, format.separatorLength > 0 ? 1 : 0);
  bool monthZero = format.monthLeadingZero, dayZero = format.dayLeadingZero;
  if (order == nullptr) {
    order = kPieceOrders[kMonthDayYear];
    separator = "/";
    monthZero = dayZero = false;
  }
  char buffer[kDateTextRoom];
  char* out = buffer;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) out = AppendText(out, separator);
    switch (order[i]) {
      case kMonth:
        out = AppendNumber(out, month, monthZero ? 2 : 0, true);
        break;
      case kDay:
        out = AppendNumber(out, day, dayZero ? 2 : 0, true);
        break;
      case kYear:
        out = AppendNumber(out, year, 0, false);
        break;
    }
  }
  const size_t length = static_cast<size_t>(out - buffer);
  if (length + 1 > room) return orm::kBlankField;
  std::memcpy(text, buffer, length);
  text[length] = '\0';
  return orm::kOk;
}

uint16_t ReadTimeText(const char* text, const char* end, const TimeFormat& format, uint32_t* time) {
  // A separator that is white space matches any run of white space, as in
  // a scanf format; any other must stand there.
  auto separator = [&](const char*& p) {
    if (IsSpace(format.separator)) {
      while (!AtEnd(p, end) && IsSpace(*p)) ++p;
      return true;
    }
    if (AtEnd(p, end) || *p != format.separator) return false;
    ++p;
    return true;
  };
  // Text that does not begin with an hour (a timestamp holding a date only)
  // reads as midnight.
  int16_t hour = 0, minute = 0, seconds = 0;
  int32_t milliseconds = 0;
  const char* p = text;
  if (ScanNumber(p, end, 0, &hour) && separator(p) && ScanNumber(p, end, 2, &minute) && separator(p) &&
      ScanNumber(p, end, 2, &seconds) && !AtEnd(p, end) && *p == '.') {
    // The fraction of a second: up to three digits, read as a decimal
    // fraction (.5 is 500 ms, .05 is 50 ms); the writer always writes three.
    ++p;
    int32_t scale = 100;
    for (; scale > 0 && !AtEnd(p, end) && IsDigit(*p); ++p, scale /= 10) milliseconds += (*p - '0') * scale;
  }
  if (format.twelveHour) {
    const char* found = nullptr;
    if (format.pmLength > 0)
      for (const char* q = text; !AtEnd(q, end) && *q != '\r' && *q != '\n'; ++q)
        if (*q == format.pmText[0]) {
          found = q;
          break;
        }
    if (found == nullptr) {
      if (hour == 12) hour = 0;
    } else if (end - found >= format.pmLength && std::memcmp(found, format.pmText, format.pmLength) == 0 &&
               hour < 12) {
      hour = static_cast<int16_t>(hour + 12);
    }
  }
  if (seconds < 0 || seconds > 59) return orm::kValueTooWide;
  const auto withinMinute = static_cast<uint16_t>(seconds * 1000 + milliseconds);
  return host::EngEncodeTime(hour, minute, withinMinute, time) == orm::kOk ? orm::kOk : orm::kValueTooWide;
}

uint16_t WriteTimeText(uint32_t time, const TimeFormat& format, char* text, uint16_t room) {
  if (room == 0) return orm::kOk;
  int16_t hour = 0, minute = 0;
  uint16_t withinMinute = 0;
  if (host::EngDecodeTime(time, &hour, &minute, &withinMinute) != orm::kOk) {
    text[0] = '\0';
    return orm::kOk;
  }
  const std::string_view separator(&format.separator, 1);
  char buffer[kTimeTextRoom];
  char* out =
      AppendTwoDigits(buffer, format.twelveHour && hour > 12 ? static_cast<int16_t>(hour - 12) : hour);
  out = AppendTwoDigits(AppendText(out, separator), minute);
  if (format.showSeconds)
    out = AppendTwoDigits(AppendText(out, separator), static_cast<int16_t>(withinMinute / 1000));
  // Milliseconds always with three digits, so that the reader, which takes
  // up to three digits as a decimal fraction, reads them back unchanged.
  if (format.showMilliseconds) out = AppendNumber(AppendText(out, "."), withinMinute % 1000, 3, true);
  if (format.twelveHour) {
    out = AppendText(out, " ");
    out = hour >= 12 ? AppendText(out, {format.pmText, format.pmLength})
                     : AppendText(out, {format.amText, format.amLength});
  }
  const size_t length = std::min<size_t>(static_cast<size_t>(out - buffer), room - 1u);
  std::memcpy(text, buffer, length);
  text[length] = '\0';
  return orm::kOk;
}

bool LeadingBlanks(const char* text, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i)
    if (text[i] != ' ') return false;
  return true;
}

const char* SkipBlanksAndTabs(const char* text, const char* end) {
  while (text < end && (*text == ' ' || *text == '\t')) ++text;
  return text;
}

}  // namespace convert
