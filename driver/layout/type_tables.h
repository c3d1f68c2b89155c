// The two constant type tables: which converters serve a field type, and
// what a field's logical (engine-side) descriptor looks like.
//
// Both are searched from the first row; a row matches when the searched code
// equals its driver type or its engine type. The end row (driver type 0,
// engine type 3) is compared like the others; reaching it without a match
// fails with 0x2A04.
#pragma once

#include <cstdint>

#include "orm/records.h"
#include "orm/tables.h"

namespace table {

struct TypeConverterRow {
  uint16_t driverType;
  uint16_t engineType;
  orm::FieldConverterFn parse;
  orm::FieldConverterFn format;
};

struct TypeAttributeRow {
  uint16_t driverType;
  uint16_t engineType;
  int16_t units1;  // -1: keep
  int16_t units2;
  int16_t length;
  uint16_t minLength;  // the engine's value never has less room than this
};

uint16_t FindTypeConverters(uint16_t type, orm::FieldConverterFn* parse, orm::FieldConverterFn* format);
uint16_t ApplyTypeAttributes(uint16_t driverType, orm::FieldDesc* logical);

}  // namespace table
