// Turning an open request into a ready table cursor: the text file, the
// format from the table type name, the field layout from the schema or from
// the first line, converters, buffers and the operation table patched for
// the format. Also the cursor's close and clone.
#pragma once

#include <cstdint>

#include "layout/table_cursor.h"

namespace table {

inline constexpr const char* kDriverTypeName = "FLATFILE";

uint16_t OpenTableCursor(orm::EngineDatabase* owner, orm::CursorObject* outer, const char* tableName,
                         const char* typeName, void* ignored1, void* ignored2, uint16_t openMode,
                         uint16_t shareMode, uint16_t translationMode, uint16_t temporary,
                         orm::TableCursor** out);
// Sets fixedFormat, delimiter and separator from a table type name such as
// "FLATFILE", "FLATFILE-\"-," or "FLATFILE--;".
void ParseTableTypeName(const char* typeName, orm::TableCursor* cursor);
// The type name that stands for the cursor's format (82-byte buffer).
void MakeTableTypeName(const orm::TableCursor* cursor, char* typeName);
uint16_t LoadTableLayout(orm::TableCursor* cursor, const char* tableName);
// TableCursorOps entry 23.
uint16_t CloseTableCursor(orm::TableCursor* cursor);
// TableCursorOps entry 16: a new cursor on the same table, at its beginning,
// with the source's field map and filters.
uint16_t CloneTableCursor(orm::TableCursor* source, void* ignored, orm::TableCursor** out);

}  // namespace table
