// The field-layout builder, field maps and the lookup of a field by name.
//
// The builder turns a list of field descriptors into a cursor's own layout:
// physical and logical descriptors, logical converters and the converters of
// translation mode 0, the record length, the field map block and the work
// block. In define mode the descriptors are the table's fields (the schema
// reader); in map mode they become a field map over the line (a table whose
// layout did not come from a schema). A failed build or map leaves the
// cursor as it was and frees what the call allocated.
#pragma once

#include <cstdint>

#include "layout/table_cursor.h"

namespace table {

enum class LayoutMode : uint16_t {
  kDefine = 0,  // the descriptors are the table's fields
  kMap = 1,     // the descriptors are a field map over the line
};

// Builds the cursor's own layout from n descriptors (which stay the
// caller's). n = 0 removes the own layout and the map and returns the
// cursor to its base layout (the open's, else its text file's).
// kNotPossible while a map is present or for a type without converters,
// kNumericTooWide for a NUMERIC, FLOAT or MONEY field wider than 35,
// kOutOfRange for a record longer than 65535 bytes, kNoMemory.
uint16_t BuildFieldLayout(LayoutMode mode, const orm::FieldDesc* descriptors, uint16_t n,
                          orm::TableCursor* cursor);

// TableCursorOps entry 57. A layout from a schema is mapped by name (the
// descriptors' names, their field numbers as hints); any other layout gets
// the descriptors as new fields over the line (map mode). n = 0 removes the
// map. kNotPossible while a map is present or for a name that names no
// table field.
uint16_t SetFieldMap(orm::TableCursor* cursor, uint16_t n, const orm::FieldDesc* descriptors);

// The 1-based number of the field called `name` among `count` descriptors,
// 0 when there is none. The hint is taken without a search when it lies
// between 1 and count - 1 and its name matches, or when the name is empty.
// Names compare byte for byte up to their NUL (at most 32 bytes).
uint16_t FindFieldByName(const char* name, uint16_t hint, const orm::FieldDesc* descriptors, uint16_t count);

// The pair translation mode 0 uses for a physical field: raw, right-justify,
// or the local-number, money and date pairs the client's formats call for.
// kNumericTooWide for a NUMERIC, FLOAT or MONEY field wider than 35,
// kNotPossible for a type without converters.
uint16_t ChoosePhysicalConverters(const orm::FieldDesc& field, orm::FieldConverterPair* pair);

// Points `converters` at the arrays the translation mode calls for: the
// cursor's own physical or logical converters when it has a layout of its
// own (always so under a field map), else those of its base layout (the
// one the open gave it), else its text file's.
void SelectConverters(orm::TableCursor* cursor);

}  // namespace table
