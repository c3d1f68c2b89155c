// What a cursor tells the engine about itself: the properties record, the
// field descriptors, single properties by number, the record-count
// estimate, the blank test and the field comparison functions.
#pragma once

#include <cstdint>

#include "layout/table_cursor.h"

namespace table {

inline constexpr uint32_t kPropFieldTypeCount = 0x00050000;
inline constexpr uint32_t kPropTableName = 0x00050001;
inline constexpr uint32_t kPropDriverName = 0x00050002;
inline constexpr uint32_t kPropTableLevel = 0x00050003;
inline constexpr uint32_t kPropFullPath = 0x00050004;
inline constexpr uint32_t kPropTranslationMode = 0x00050005;
inline constexpr uint32_t kPropZero6 = 0x00050006;
inline constexpr uint32_t kPropZero7 = 0x00050007;
inline constexpr uint32_t kPropLanguage = 0x0005000A;
inline constexpr uint32_t kPropUserText = 0x0005000B;
inline constexpr uint32_t kPropQuoteAll = 0x03050000;
inline constexpr uint32_t kPropUseSchema = 0x03050001;
// Read only: the number of fields of a layout from a scan whose longest text
// was longer than 255 characters and is cut to 255 when read.
inline constexpr uint32_t kPropTextsCut = 0x03050002;

uint16_t GetCursorProperties(orm::TableCursor* cursor, orm::CursorProperties* out);
uint16_t GetFieldDescriptors(orm::TableCursor* cursor, orm::FieldDesc* out);
uint16_t GetCursorProperty(orm::TableCursor* cursor, uint32_t id, void* buffer, uint16_t size,
                           uint16_t* length);
uint16_t SetCursorProperty(orm::TableCursor* cursor, uint32_t id, uintptr_t value, uint16_t word);
uint16_t EstimateRecordCount(orm::TableCursor* cursor, uint32_t* count);
uint16_t TestBlankFieldText(orm::TableCursor* cursor, uint16_t field, const char* text, uint16_t* blank);
uint16_t RefusedFieldOperation(orm::TableCursor* cursor, uint16_t field, void* pointer);
uint16_t AlwaysUnsupported(orm::TableCursor* cursor, uint32_t, uint16_t, uint16_t, uint16_t, uint16_t);
// The comparison the engine uses for a field's texts.
uint16_t FieldComparisonFunction(orm::TableCursor* cursor, uint16_t field, uint16_t kind,
                                 orm::FieldCompareFn* out, uint16_t* flag);

}  // namespace table
