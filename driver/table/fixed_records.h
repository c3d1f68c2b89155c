// Fixed-format records: every field at its descriptor's offset and width,
// the line ended by CR LF right after the last field. Get and put work in
// place on the record image; translate turns a line read into the image
// handed to the engine (for both formats).
#pragma once

#include <cstdint>

#include "layout/table_cursor.h"

namespace table {

uint16_t FixedGetField(orm::TableCursor* cursor, uint16_t field, void* record, void* value, uint16_t* blank);
uint16_t FixedPutField(orm::TableCursor* cursor, uint16_t field, void* record, const void* value);
uint16_t TranslateLine(orm::TableCursor* cursor, const char* line, void* record, uint16_t length);
uint16_t CopyRecordImage(orm::TableCursor* cursor, const void* source, void* destination, uint16_t length);

// A field of the cursor's view resolved to its table field.
struct ResolvedField {
  uint16_t tableField;             // 1-based
  uint16_t offset;                 // in the record image
  const orm::FieldDesc* physical;  // the table field's physical descriptor
  const orm::FieldConverterPair* converter;
};
// Field n of the cursor's view (the map's order under a field map); false
// when n is 0 or beyond the view.
bool ResolveField(const orm::TableCursor* cursor, uint16_t field, ResolvedField* out);
// The size of the engine's value of a table field in the current
// translation mode: the logical length in logical mode, else the physical.
uint16_t ValueSize(const orm::TableCursor* cursor, const ResolvedField& field);
// False when the field's converter would move more than the caller's value
// holds: in translation mode 0 a re-formatted DATE is handed over as its
// 8-character canonical text, which the value of a narrower field cannot
// hold either way.
bool ConverterFits(const orm::TableCursor* cursor, const ResolvedField& field);
// The fourth converter argument: the decimals, or in translation mode 0 the
// length of the right-justified text of a number.
uint16_t ConverterExtra(const orm::TableCursor* cursor, const orm::FieldDesc& physical);

}  // namespace table
