// Values between the driver's logical fields and SQLite.
//
// A column is one field of the table: its engine type decides the SQL
// value (text without trailing blanks, integers, reals, dates and times as
// ISO text, logicals as 0/1). Writing goes the other way: a SQL value
// becomes the engine value that put field takes, or is refused with a
// reason when it cannot be one (a text too long for its width, a number out
// of range, a malformed date).
#pragma once

#include <sqlite3ext.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sqlmod {

struct Column {
  std::string name;
  uint16_t engineType = 0;    // logical descriptor type (1 text, 2 date, ...)
  uint16_t physicalType = 0;  // driver type (0x301 CHARACTER, ...)
  uint16_t width = 0;         // characters in the file
  uint16_t decimals = 0;
  uint16_t valueLength = 0;  // bytes of the engine value
  uint16_t offset = 0;       // first byte in a fixed record
};

// The SQL type a column is declared with.
const char* SqlType(const Column& column);

// A column's value in SQLite's terms, made from the engine value under
// the guard and handed to SQLite later without an engine call. `text`
// keeps its capacity from row to row.
struct SqlValue {
  int type = SQLITE_NULL;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT or SQLITE_NULL
  sqlite3_int64 integer = 0;
  double real = 0;
  std::string text;
};

// The SQL value of the engine value get field delivered. Call under the
// guard (dates and times are taken apart by the engine).
void SqlValueFromEngine(const Column& column, const char* value, SqlValue* out);

// Sets the result to `value`.
void ResultFromSqlValue(sqlite3_context* context, const SqlValue& value);

// The engine value of `value` for put field, in `out` (valueLength bytes
// and a NUL at least); false with a reason when it cannot be one. A value
// that is NULL, or text that is empty or blank, sets `*blank`.
bool EngineFromSql(sqlite3_value* value, const Column& column, std::vector<char>* out, bool* blank,
                   std::string* why);

// True when the engine value read back after put field stands for the value
// written: equal, or for a real rounded to the column's decimals.
bool ReadsBackAs(const Column& column, const char* readBack, const std::vector<char>& written);

}  // namespace sqlmod
