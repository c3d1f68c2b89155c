// Conversions between engine values and SQLite values. Dates are the
// engine's day numbers, times milliseconds since midnight, timestamps
// milliseconds since 0001-01-01 as doubles; the engine's own encoders and
// decoders take them apart, so that no calendar arithmetic is repeated here.
#include "sql_values.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "orm/le.h"
#include "orm/services.h"
#include "orm/type_codes.h"

// Converts column values between the engine's binary form and SQLite's, in both directions,
// choosing the case by the column's engine type. Reading goes from engine bytes to an SqlValue and
// then to an SQLite result. Writing goes from an SQLite value to a zeroed engine buffer, with a
// blank flag for values stored as nothing and a sentence for those refused. ReadsBackAs closes the
// write path by comparing what the field returned with the bytes EngineFromSql produced. The ISO
// date and time helpers check the text's shape and leave calendar work to the engine's calls.
SQLITE_EXTENSION_INIT3

namespace sqlmod {
namespace {

// Reads exactly count characters and accepts digits only, so signs and blanks fail. The caller has
// to check the length first. On failure out is left untouched.
bool Digits(const char* text, int count, int* out) {
  int v = 0;
  for (int i = 0; i < count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  *out = v;
  return true;
}

// "YYYY-MM-DD" at the start of `text`; the engine's date or 0.
uint32_t ReadIsoDate(const char* text, size_t length) {
  int y = 0, m = 0, d = 0;
  // Only the first ten characters are examined, so a timestamp's text can be passed whole; a
  // caller that wants a bare date checks the length itself.
  if (length < 10 || !Digits(text, 4, &y) || text[4] != '-' || !Digits(text + 5, 2, &m) || text[7] != '-' ||
      !Digits(text + 8, 2, &d))
    return 0;
  return EngEncodeDate(static_cast<int16_t>(m), static_cast<int16_t>(d), static_cast<int16_t>(y));
}

// "HH:MM[:SS[.mmm]]", the whole text; false when malformed.
bool ReadIsoTime(const char* text, size_t length, uint32_t* time) {
  int h = 0, m = 0, s = 0, ms = 0;
  if (length < 5 || !Digits(text, 2, &h) || text[2] != ':' || !Digits(text + 3, 2, &m)) return false;
  size_t at = 5;
  if (at < length) {
    // Seconds need both digits, so lengths 6 and 7 are refused.
    if (length < 8 || text[5] != ':' || !Digits(text + 6, 2, &s)) return false;
    at = 8;
    if (at < length) {
      // One to three fraction digits are allowed: a bare point (length 9) and a fourth digit
      // (length 13) both fail.
      if (text[8] != '.' || length < 10 || length > 12) return false;
      const int n = static_cast<int>(length - 9);
      if (!Digits(text + 9, n, &ms)) return false;
      // Scales the fraction to milliseconds: ".5" has n = 1 and goes from 5 to 50 to 500, while
      // ".050" has n = 3 and stays 50.
      for (int i = n; i < 3; ++i) ms *= 10;
      at = length;
    }
  }
  if (at != length || h > 23 || m > 59 || s > 59) return false;
  // Seconds and milliseconds travel together in one number, at most 59 * 1000 + 999 = 59999, which
  // fits 16 bits.
  return EngEncodeTime(static_cast<int16_t>(h), static_cast<int16_t>(m), static_cast<uint16_t>(s * 1000 + ms),
                       time) == 0;
}

void TimeText(uint32_t time, char* out, size_t size) {
  int16_t hour = 0, minute = 0;
  uint16_t ms = 0;
  EngDecodeTime(time, &hour, &minute, &ms);
  // The decoded ms includes the seconds: 5500 prints as 05.500, and 5000 as 05 with no fraction.
  if (ms % 1000 != 0)
    std::snprintf(out, size, "%02d:%02d:%02d.%03d", hour, minute, ms / 1000, ms % 1000);
  else
    std::snprintf(out, size, "%02d:%02d:%02d", hour, minute, ms / 1000);
}

bool DateText(uint32_t date, char* out, size_t size) {
  int16_t month = 0, day = 0, year = 0;
  // Day number 0 stands for no date and is not decoded. On false the output buffer is not written.
  if (date == 0 || EngDecodeDate(date, &month, &day, &year) != 0) return false;
  std::snprintf(out, size, "%04d-%02d-%02d", year, month, day);
  return true;
}

double LoadDouble(const char* p) {
  double d = 0;
  // Copying bytes avoids an aligned double access into a char buffer.
  std::memcpy(&d, p, sizeof d);
  return d;
}

void StoreDouble(char* p, double d) {
  std::memcpy(p, &d, sizeof d);
}

// The value as a number when it is one (integers, reals, numeric text).
bool NumberOf(sqlite3_value* value, bool* integral, sqlite3_int64* i, double* r) {
  // SQLite applies numeric affinity here, so the text '42' arrives as an integer.
  const int type = sqlite3_value_numeric_type(value);
  if (type == SQLITE_INTEGER) {
    *integral = true;
    *i = sqlite3_value_int64(value);
    *r = static_cast<double>(*i);
    return true;
  }
  // A real with no fraction also counts as integral: 7.0 does, 7.5 does not. The 9.2e18 bound lies
  // below 2^63, so the cast to 64 bits stays defined. Infinities are refused.
  if (type == SQLITE_FLOAT) {
    *r = sqlite3_value_double(value);
    *integral = std::isfinite(*r) && std::floor(*r) == *r && std::fabs(*r) < 9.2e18;
    *i = *integral ? static_cast<sqlite3_int64>(*r) : 0;
    return std::isfinite(*r);
  }
  return false;
}

}  // namespace

const char* SqlType(const Column& column) {
  switch (column.engineType) {
    case orm::kEngShort:
    case orm::kEngLong:
    case orm::kEngLogical:
      return "INTEGER";
    case orm::kEngFloat:
      return "REAL";
    // Dates, times and timestamps are shown as ISO text, so they share this case with plain texts.
    default:
      return "TEXT";
  }
}

// Sets the type and only the member that goes with it, so a reader has to look at the type first.
// Cases that break instead of returning end as NULL.
void SqlValueFromEngine(const Column& column, const char* value, SqlValue* out) {
  char text[64];
  switch (column.engineType) {
    case orm::kEngText:
      out->type = SQLITE_TEXT;
      // A text that fills the whole field may lack a NUL, so the search for one stops at the
      // column's length.
      out->text.assign(value, strnlen(value, column.valueLength));
      return;
    case orm::kEngShort:
      out->type = SQLITE_INTEGER;
      // The cast through int16_t restores the sign: 0xFFFF becomes -1 and not 65535.
      out->integer = static_cast<int16_t>(orm::Load16(value));
      return;
    case orm::kEngLong:
      out->type = SQLITE_INTEGER;
      out->integer = static_cast<int32_t>(orm::Load32(value));
      return;
    case orm::kEngLogical:
      out->type = SQLITE_INTEGER;
      out->integer = orm::Load16(value) != 0 ? 1 : 0;
      return;
    case orm::kEngFloat:
      out->type = SQLITE_FLOAT;
      out->real = LoadDouble(value);
      return;
    case orm::kEngDate:
      if (!DateText(orm::Load32(value), text, sizeof text)) break;
      out->type = SQLITE_TEXT;
      out->text.assign(text);
      return;
    case orm::kEngTime:
      TimeText(orm::Load32(value), text, sizeof text);
      out->type = SQLITE_TEXT;
      out->text.assign(text);
      return;
    case orm::kEngTimestamp: {
      uint32_t date = 0, time = 0;
      EngDecodeTimestamp(LoadDouble(value), &date, &time);
      if (!DateText(date, text, sizeof text)) break;
      // The date's NUL is overwritten by the blank and the time is written after it. For a
      // ten-character date the blank is at index 10 and the time starts at 11.
      const size_t n = std::strlen(text);
      text[n] = ' ';
      TimeText(time, text + n + 1, sizeof text - n - 1);
      out->type = SQLITE_TEXT;
      out->text.assign(text);
      return;
    }
    default:
      break;
  }
  out->type = SQLITE_NULL;
}

void ResultFromSqlValue(sqlite3_context* context, const SqlValue& value) {
  switch (value.type) {
    case SQLITE_INTEGER:
      sqlite3_result_int64(context, value.integer);
      return;
    case SQLITE_FLOAT:
      sqlite3_result_double(context, value.real);
      return;
    case SQLITE_TEXT:
      // SQLITE_TRANSIENT makes SQLite take its own copy, so the SqlValue can be reused or
      // destroyed afterwards.
      sqlite3_result_text(context, value.text.data(), static_cast<int>(value.text.size()), SQLITE_TRANSIENT);
      return;
    default:
      sqlite3_result_null(context);
  }
}

bool EngineFromSql(sqlite3_value* value, const Column& column, std::vector<char>* out, bool* blank,
                   std::string* why) {
  // The zeroed buffer with 16 spare bytes leaves a copied text NUL-terminated, which ReadsBackAs
  // relies on.
  out->assign(static_cast<size_t>(column.valueLength) + 16, '\0');
  *blank = false;
  if (sqlite3_value_type(value) == SQLITE_NULL) {
    *blank = true;
    return true;
  }
  char* v = out->data();
  const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  // Asked for after sqlite3_value_text, so the count belongs to the UTF-8 text just obtained.
  size_t length = static_cast<size_t>(sqlite3_value_bytes(value));
  if (text == nullptr) text = "", length = 0;
  bool integral = false;
  sqlite3_int64 i = 0;
  double r = 0;
  switch (column.engineType) {
    case orm::kEngText: {
      // The NUL test comes first because strpbrk stops at a NUL and would miss a line end behind
      // it. A line end inside a value would break the record's line in two.
      if (std::memchr(text, '\0', length) != nullptr || std::strpbrk(text, "\r\n") != nullptr) {
        *why = "a text with a line end or a NUL cannot be stored";
        return false;
      }
      while (length > 0 && text[length - 1] == ' ') --length;
      // An empty text and one of blanks only are stored like NULL. Trimming before the width test
      // also lets "ab  " into a column of width 2.
      if (length == 0) {
        *blank = true;
        return true;
      }
      if (length > column.width) {
        *why = "the text has " + std::to_string(length) + " characters, the column holds " +
               std::to_string(column.width);
        return false;
      }
      std::memcpy(v, text, length);
      return true;
    }
    case orm::kEngShort:
    case orm::kEngLong: {
      // The number decides, not its SQLite type: 7, 7.0 and '7' are accepted, 7.5 is refused.
      if (!NumberOf(value, &integral, &i, &r) || !integral) {
        *why = "'" + std::string(text, length) + "' is not an integer";
        return false;
      }
      const bool shortType = column.engineType == orm::kEngShort;
      // Checked before narrowing, which would otherwise wrap: 40000 is refused for a 16-bit column
      // and accepted for a 32-bit one.
      if (shortType ? (i < INT16_MIN || i > INT16_MAX) : (i < INT32_MIN || i > INT32_MAX)) {
        *why = std::to_string(i) + " is out of the range of a " + (shortType ? "16" : "32") + "-bit integer";
        return false;
      }
      if (shortType)
        orm::Store16(v, static_cast<uint16_t>(static_cast<int16_t>(i)));
      else
        orm::Store32(v, static_cast<uint32_t>(static_cast<int32_t>(i)));
      return true;
    }
    case orm::kEngFloat:
      if (!NumberOf(value, &integral, &i, &r)) {
        *why = "'" + std::string(text, length) + "' is not a number";
        return false;
      }
      StoreDouble(v, r);
      return true;
    case orm::kEngLogical: {
      std::string word(text, length);
      for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      bool truth = false;
      // Numbers are tried first, then the lower-cased words, so 1, '1', 'TRUE' and 'Yes' are all
      // true. A 2 matches neither and is refused.
      if (NumberOf(value, &integral, &i, &r) && integral && (i == 0 || i == 1))
        truth = i == 1;
      else if (word == "true" || word == "yes")
        truth = true;
      else if (word != "false" && word != "no") {
        *why = "'" + std::string(text, length) + "' is not 0, 1, true or false";
        return false;
      }
      orm::Store16(v, truth ? 1 : 0);
      return true;
    }
    case orm::kEngDate: {
      // The exact length matters because ReadIsoDate ignores whatever follows the tenth character.
      const uint32_t date = length == 10 ? ReadIsoDate(text, length) : 0;
      if (date == 0) {
        *why = "'" + std::string(text, length) + "' is not a date YYYY-MM-DD";
        return false;
      }
      orm::Store32(v, date);
      return true;
    }
    case orm::kEngTime: {
      uint32_t time = 0;
      if (!ReadIsoTime(text, length, &time)) {
        *why = "'" + std::string(text, length) + "' is not a time HH:MM[:SS[.mmm]]";
        return false;
      }
      orm::Store32(v, time);
      return true;
    }
    case orm::kEngTimestamp: {
      const uint32_t date = ReadIsoDate(text, length);
      uint32_t time = 0;
      // A date alone means midnight, as time stays 0. In "2024-05-01T08:15" the length is 16 and
      // the five characters from index 11 go to ReadIsoTime; a separator with nothing after it
      // fails.
      const bool timeOk = length == 10 || (length > 11 && (text[10] == ' ' || text[10] == 'T') &&
                                           ReadIsoTime(text + 11, length - 11, &time));
      double stamp = 0;
      if (date == 0 || !timeOk || EngEncodeTimestamp(date, time, &stamp) != 0) {
        *why = "'" + std::string(text, length) + "' is not a timestamp YYYY-MM-DD HH:MM[:SS[.mmm]]";
        return false;
      }
      StoreDouble(v, stamp);
      return true;
    }
    default:
      *why = "the column's type cannot be written";
      return false;
  }
}

// Both buffers have to hold the engine form of the same column, and blanks are settled by the
// caller before this is called.
bool ReadsBackAs(const Column& column, const char* readBack, const std::vector<char>& written) {
  const char* w = written.data();
  switch (column.engineType) {
    case orm::kEngText:
      return std::strncmp(readBack, w, column.valueLength) == 0;
    case orm::kEngShort:
    case orm::kEngLogical:
      return orm::Load16(readBack) == orm::Load16(w);
    case orm::kEngLong:
    case orm::kEngDate:
    case orm::kEngTime:
      return orm::Load32(readBack) == orm::Load32(w);
    case orm::kEngFloat: {
      const double a = LoadDouble(readBack), b = LoadDouble(w);
      // Half a unit of the last decimal is allowed for rounding. With 2 decimals the step is
      // 0.005: 3.14159 read back as 3.14 differs by 0.00159 and passes, while 3.149 read back as
      // 3.14 differs by 0.009 and fails.
      const double step = 0.5 * std::pow(10.0, -static_cast<int>(column.decimals));
      // The small extra terms absorb binary rounding, the second growing with the value's size.
      return std::fabs(a - b) <= step * (1 + 1e-9) + 1e-12 * std::fabs(b);
    }
    case orm::kEngTimestamp:
      // Timestamps count milliseconds, so less than 0.5 apart means the same millisecond; losing
      // five seconds would differ by 5000.
      return std::fabs(LoadDouble(readBack) - LoadDouble(w)) < 0.5;
    default:
      return false;
  }
}

}  // namespace sqlmod
