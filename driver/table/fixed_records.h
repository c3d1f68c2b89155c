// Fixed-format records: every field at its descriptor's offset and width,
// the line ended by CR LF right after the last field. Get and put work in
// place on the record image; translate turns a line read into the image
// handed to the engine (for both formats).
#pragma once

#include <cstdint>

#include "convert/converters.h"
#include "layout/table_cursor.h"
#include "orm/type_codes.h"

namespace table {

uint16_t FixedGetField(orm::TableCursor* cursor, uint16_t field, void* record, void* value, uint16_t* blank);
uint16_t FixedPutField(orm::TableCursor* cursor, uint16_t field, void* record, const void* value);
// The same with the field resolved afresh instead of through the cursor's
// field plan: the plain path the planned one must agree with.
uint16_t FixedGetFieldUnplanned(orm::TableCursor* cursor, uint16_t field, void* record, void* value,
                                uint16_t* blank);
uint16_t FixedPutFieldUnplanned(orm::TableCursor* cursor, uint16_t field, void* record, const void* value);
// Put field of a delimited record rebuilt into the fixed image the filters
// read: the fields lie end to end, each its length wide, at the offsets
// the cursor's field descriptors report, whatever offsets a schema gave
// them. The fields must come in order, as a rebuild writes them.
uint16_t FilterImagePutField(orm::TableCursor* cursor, uint16_t field, void* record, const void* value);
// Writes `length` characters of a field's own text into the filter image
// as they stand, blank-padded; a text longer than the field fills it with
// "*", the image's mark of a value it cannot hold.
uint16_t FilterImagePutText(orm::TableCursor* cursor, uint16_t field, void* record, const char* text,
                            uint32_t length);
uint16_t TranslateLine(orm::TableCursor* cursor, const char* line, void* record, uint16_t length);
// Gives the image of a fixed line of `length` bytes, already copied in, the
// CR LF the engine's images end with when the line ends in LF alone.
void EndFixedImage(const orm::TableCursor* cursor, char* image, uint32_t length);
uint16_t CopyRecordImage(orm::TableCursor* cursor, const void* source, void* destination, uint16_t length);

// A field of the cursor's view resolved to its table field.
struct ResolvedField {
  uint16_t tableField;             // 1-based
  uint16_t offset;                 // in the record image
  const orm::FieldDesc* physical;  // the table field's physical descriptor
  const orm::FieldConverterPair* converter;
};
// Field n of the cursor's view (the map's order under a field map); false
// when n is 0 or beyond the view. Inline, with the three below: every field
// read and written goes through them.
inline bool ResolveField(const orm::TableCursor* cursor, uint16_t field, ResolvedField* out) {
  if (field == 0) return false;
  if (cursor->mapCount != 0) {
    if (field > cursor->mapCount) return false;
    out->tableField = cursor->mapFieldNumbers[field - 1];
    out->offset = cursor->mapDescs[field - 1].offset;
  } else {
    if (field > cursor->fieldCount) return false;
    out->tableField = field;
    out->offset = cursor->fieldDescs[field - 1].offset;
  }
  out->physical = &cursor->fieldDescs[out->tableField - 1];
  out->converter = &cursor->converters[out->tableField - 1];
  return true;
}
// The size of the engine's value of a table field in the current
// translation mode: the logical length in logical mode, else the physical.
// The logical descriptors are the cursor's own layout's when it has one,
// else its base layout's.
inline uint16_t ValueSize(const orm::TableCursor* cursor, const ResolvedField& field) {
  if (cursor->translationMode == 0) return field.physical->length;
  const orm::FieldDesc* logical = cursor->ownLogical != nullptr ? cursor->ownLogical : cursor->baseLogical;
  return logical != nullptr ? logical[field.tableField - 1].length.get() : field.physical->length.get();
}
// False when the field's converter would move more than the caller's value
// holds: in translation mode 0 a re-formatted DATE is handed over as its
// 8-character canonical text, which the value of a narrower field cannot
// hold either way.
inline bool ConverterFits(const orm::TableCursor* cursor, const ResolvedField& field) {
  constexpr uint16_t kCanonicalDate = 8;
  return !(cursor->translationMode == 0 && field.converter->parse == convert::ParseDateCanonical &&
           field.physical->length < kCanonicalDate);
}
// The fourth converter argument: the decimals, or in translation mode 0 the
// length of the right-justified text of a number.
inline uint16_t ConverterExtra(const orm::TableCursor* cursor, const orm::FieldDesc& physical) {
  const uint16_t type = physical.type;
  if (cursor->translationMode == 0 &&
      (type == orm::kNumeric || type == orm::kFloat || type == orm::kLong || type == orm::kMoney))
    return physical.length;
  return physical.units2;
}

}  // namespace table
