// Writing schema files: the schema of an open table on request, and a new
// table's empty data file and schema at create. Every entry goes through
// the platform's profile writer, one call per entry, into the section the
// reader looks in.
#pragma once

#include <cstdint>

#include "layout/table_cursor.h"

namespace schema {

// TableCursorOps entry 63: the open table's format, language driver and
// fields (the mapped ones under a field map). 0x3301 when a schema file of
// that name exists after the optional deletion.
uint16_t WriteTableSchema(orm::TableCursor* cursor, uint16_t, uint16_t, uint16_t deleteFirst);

// Creates a table's empty data file and, when the database uses schema
// files or the table is temporary, its schema. A temporary table gets a
// unique name (from "TEMP000" when it has none), written back into the
// description's name buffer.
uint16_t CreateTableFiles(orm::EngineDatabase* database, orm::TableDescription* description,
                          uint16_t optionCount, const orm::CreateOptionDesc* options,
                          const char* optionValues, uint16_t overwrite, uint16_t temporary, void* ignored);

// The schema of a table being created, from the engine's description: the
// format is always fixed; "CharSet" only for a "LANGDRIVER" option.
uint16_t WriteCreateSchema(const char* dataPath, const orm::TableDescription* description,
                           uint16_t optionCount, const orm::CreateOptionDesc* options,
                           const char* optionValues);

}  // namespace schema
