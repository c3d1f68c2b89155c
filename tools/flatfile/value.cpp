// Engine values to and from text.
#include "value.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine.h"
#include "orm/client_context.h"
#include "orm/le.h"
#include "orm/type_codes.h"

namespace tool {
namespace {

std::string DateText(uint32_t date) {
  int16_t month = 0, day = 0, year = 0;
  Eng().decodeDate(date, &month, &day, &year);
  char text[24];
  // Zero padding keeps each date with a year up to 9999 at ten characters, the length ReadIsoDate
  // insists on: the year 987 becomes "0987".
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

std::string TimeText(uint32_t ms) {
  char text[24];
  // 3723004 ms gives h = 1, m = 62 % 60 = 2, s = 3723 % 60 = 3 and milli = 4, so "01:02:03.004".
  // Without milliseconds the fraction is left out.
  const unsigned h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, milli = ms % 1000;
  if (milli != 0)
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", h, m, s, milli);
  else
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", h, m, s);
  return text;
}

std::string RealText(double value, int decimals) {
  // The largest double has 309 digits before the point, so with sign, point and terminator 88
  // decimals still fit; snprintf cuts anything longer.
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// True when the two are equal with the case of `text` ignored; `word` itself must be in lower
// case.
bool Lower(const std::string& text, const char* word) {
  if (text.size() != std::strlen(word)) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  return true;
}

// "YYYY-MM-DD" at `text`; advances `at`.
bool ReadIsoDate(const std::string& text, size_t* at, uint32_t* date) {
  int year = 0, month = 0, day = 0, used = 0;
  // %n is not counted in the 3 conversions. It gives the length read, and requiring 10 refuses
  // shortened forms: "2024-3-05" ends at 9.
  if (std::sscanf(text.c_str() + *at, "%4d-%2d-%2d%n", &year, &month, &day, &used) != 3 || used != 10)
    return false;
  *date =
      Eng().encodeDate(static_cast<int16_t>(month), static_cast<int16_t>(day), static_cast<int16_t>(year));
  *at += static_cast<size_t>(used);
  // An encoded date of 0 is taken as a refusal of the day, month or year.
  return *date != 0;
}

// "HH:MM[:SS[.mmm]]" to the end of `text`.
bool ReadIsoTime(const std::string& text, size_t at, uint32_t* time) {
  unsigned h = 0, m = 0, s = 0;
  int used = 0;
  const char* p = text.c_str() + at;
  if (std::sscanf(p, "%2u:%2u%n", &h, &m, &used) != 2) return false;
  p += used;
  unsigned ms = 0;
  if (*p == ':') {
    if (std::sscanf(p, ":%2u%n", &s, &used) != 1) return false;
    p += used;
    if (*p == '.') {
      ++p;
      // The digits weigh 100, 10 and 1, so ".5" is 500 ms and ".123" is 123 ms. After the third
      // digit scale is 0 and the loop stops; a fourth digit is then left over and fails the end
      // test below.
      unsigned scale = 100;
      while (*p >= '0' && *p <= '9' && scale > 0) {
        ms += static_cast<unsigned>(*p++ - '0') * scale;
        scale /= 10;
      }
    }
  }
  if (*p != '\0' || h > 23 || m > 59 || s > 59) return false;
  // Seconds and milliseconds go in as one number, at most 59 * 1000 + 999 = 59999, which fits in
  // 16 bits.
  return Eng().encodeTime(static_cast<int16_t>(h), static_cast<int16_t>(m),
                          static_cast<uint16_t>(s * 1000 + ms), time) == 0;
}

}  // namespace

Value FromEngine(const orm::FieldDesc& logical, int decimals, const char* bytes, TrailingBlanks blanks) {
  Value v;
  switch (logical.type.get()) {
    case orm::kEngText:
      v.kind = Value::kText;
      // A text without a terminator ends at the field's length.
      v.text.assign(bytes, strnlen(bytes, logical.length));
      if (blanks == TrailingBlanks::kDrop)
        while (!v.text.empty() && v.text.back() == ' ') v.text.pop_back();
      break;
    case orm::kEngShort:
      v.kind = Value::kInteger;
      // The detour through int16_t carries the sign over to 64 bits: 0xFFFF becomes -1, not 65535.
      v.integer = static_cast<int16_t>(orm::Load16(bytes));
      break;
    case orm::kEngLong:
      v.kind = Value::kInteger;
      v.integer = static_cast<int32_t>(orm::Load32(bytes));
      break;
    case orm::kEngFloat:
      v.kind = Value::kReal;
      // Copied bytewise because `bytes` need not be aligned for a double.
      std::memcpy(&v.real, bytes, sizeof v.real);
      v.decimals = decimals;
      break;
    case orm::kEngDate:
      v.kind = Value::kDate;
      v.date = orm::Load32(bytes);
      break;
    case orm::kEngTime:
      v.kind = Value::kTime;
      v.time = orm::Load32(bytes);
      break;
    case orm::kEngTimestamp: {
      v.kind = Value::kTimestamp;
      double stamp = 0;
      std::memcpy(&stamp, bytes, sizeof stamp);
      // The stamp is split into the same date and time numbers the kinds kDate and kTime use, so
      // PlainText can format all three with the same helpers.
      Eng().decodeTimestamp(stamp, &v.date, &v.time);
      break;
    }
    case orm::kEngLogical:
      v.kind = Value::kLogical;
      v.integer = orm::Load16(bytes) != 0;
      break;
    default:
      // Here `code` stays 0, because no driver call failed; only the text gives the reason.
      v.kind = Value::kError;
      v.text = "a field type the tool cannot show";
  }
  return v;
}

std::string PlainText(const Value& v) {
  switch (v.kind) {
    case Value::kBlank:
      return {};
    case Value::kText:
    case Value::kError:
      return v.text;
    case Value::kInteger:
      return std::to_string(v.integer);
    case Value::kReal:
      return RealText(v.real, v.decimals);
    case Value::kDate:
      return DateText(v.date);
    case Value::kTime:
      return TimeText(v.time);
    case Value::kTimestamp:
      // ParsePlain accepts this form with the blank between the two parts, so a timestamp written
      // here can be read back.
      return DateText(v.date) + " " + TimeText(v.time);
    case Value::kLogical:
      return v.integer ? "true" : "false";
  }
  return {};
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", c);
          out += esc;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string JsonText(const Value& v) {
  switch (v.kind) {
    case Value::kBlank:
      return "null";
    case Value::kInteger:
      return std::to_string(v.integer);
    case Value::kReal:
      // JSON has no number form for infinities and NaN.
      return std::isfinite(v.real) ? RealText(v.real, v.decimals) : "null";
    case Value::kLogical:
      return v.integer ? "true" : "false";
    default:
      // Text, dates, times and also the reason of an error value become quoted strings.
      return JsonString(PlainText(v));
  }
}

bool AlignsRight(const Value& v) {
  return v.kind == Value::kInteger || v.kind == Value::kReal;
}

// `out` is written only once all tests of a case have passed, so after a false result ReadValue
// can hand the same cleared buffer to the driver's converter.
bool ParsePlain(const orm::FieldDesc& logical, const std::string& text, char* out) {
  const char* begin = text.c_str();
  char* end = nullptr;
  // strtoll and strtod set errno on failure but do not clear it, so an old value would make a good
  // number fail.
  errno = 0;
  switch (logical.type.get()) {
    case orm::kEngText:
      // The terminator needs one byte of the field: a length of 11 takes at most 10 characters.
      if (text.size() >= logical.length) return false;
      std::memcpy(out, text.data(), text.size());
      out[text.size()] = '\0';
      return true;
    case orm::kEngShort:
    case orm::kEngLong: {
      const long long n = std::strtoll(begin, &end, 10);
      // Refuses text without digits, anything left after the number as in "12x", and numbers
      // beyond 64 bits.
      if (end == begin || *end != '\0' || errno != 0) return false;
      if (logical.type.get() == orm::kEngShort) {
        // Without the range test the cast below would wrap: 40000 would be stored as -25536.
        if (n < INT16_MIN || n > INT16_MAX) return false;
        orm::Store16(out, static_cast<uint16_t>(static_cast<int16_t>(n)));
      } else {
        if (n < INT32_MIN || n > INT32_MAX) return false;
        orm::Store32(out, static_cast<uint32_t>(static_cast<int32_t>(n)));
      }
      return true;
    }
    case orm::kEngFloat: {
      // Decimal text only: strtod would also take "0x10", "inf" and "nan".
      if (text.find_first_not_of("0123456789+-.eE ") != std::string::npos) return false;
      const double d = std::strtod(begin, &end);
      if (end == begin || *end != '\0' || errno != 0 || !std::isfinite(d)) return false;
      std::memcpy(out, &d, sizeof d);
      return true;
    }
    case orm::kEngDate: {
      size_t at = 0;
      uint32_t date = 0;
      if (!ReadIsoDate(text, &at, &date) || at != text.size()) return false;
      orm::Store32(out, date);
      return true;
    }
    case orm::kEngTime: {
      uint32_t time = 0;
      if (!ReadIsoTime(text, 0, &time)) return false;
      orm::Store32(out, time);
      return true;
    }
    case orm::kEngTimestamp: {
      size_t at = 0;
      uint32_t date = 0, time = 0;
      if (!ReadIsoDate(text, &at, &date)) return false;
      // A date alone is a valid timestamp; `time` then stays 0, which is midnight.
      if (at < text.size()) {
        if (text[at] != ' ' && text[at] != 'T') return false;
        if (!ReadIsoTime(text, at + 1, &time)) return false;
      }
      double stamp = 0;
      if (Eng().encodeTimestamp(date, time, &stamp) != 0) return false;
      std::memcpy(out, &stamp, sizeof stamp);
      return true;
    }
    case orm::kEngLogical: {
      // -1 marks that neither list of words matched, since 0 is itself a result.
      int b = -1;
      if (Lower(text, "true") || Lower(text, "yes") || Lower(text, "t") || Lower(text, "y") || text == "1")
        b = 1;
      if (Lower(text, "false") || Lower(text, "no") || Lower(text, "f") || Lower(text, "n") || text == "0")
        b = 0;
      if (b < 0) return false;
      orm::Store16(out, static_cast<uint16_t>(b));
      return true;
    }
    default:
      return false;
  }
}

bool StrictNumber(const std::string& text, bool whole) {
  const auto* block = static_cast<const uint8_t*>(Eng().currentContext());
  const uint8_t* number = block + orm::context::kNumberFormat;
  // A separator of 0 counts as not set and falls back to a point; for thousands a 0 means that
  // none is accepted.
  const char decimal = number[orm::context::kDecimalSeparator] != 0
                           ? static_cast<char>(number[orm::context::kDecimalSeparator])
                           : '.';
  const char thousands = static_cast<char>(number[orm::context::kThousandSeparator]);
  size_t i = 0;
  if (i < text.size() && text[i] == '$') ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  bool digits = false, point = false;
  // With "." and "," as separators "1,234.50-" passes. ",5" fails because a thousand separator
  // needs a digit before it, and "1.2,3" because none may follow the decimal point. A minus after
  // digits is accepted only as the last character.
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == decimal && !point && !whole) {
      point = true;
    } else if (c == thousands && thousands != 0 && !point && digits) {
    } else if (c == '-' && i + 1 == text.size() && digits) {
    } else {
      return false;
    }
  }
  // A sign or "$" alone, or empty text, has no digit and is no number.
  return digits;
}

bool StrictLogical(const std::string& text) {
  // The length test comes first and keeps whole words out: "true" is for ParsePlain, which
  // ReadValue tries before this.
  return text.size() == 1 && std::strchr("TtFfYyNn", text[0]) != nullptr;
}

}  // namespace tool
