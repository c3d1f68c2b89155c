// Writing schema files: the schema of an open table on request, and a new
// table's empty data file and schema at create. A schema's entries are
// gathered first and written in one rewrite of the section the reader looks
// in, so a schema of n fields takes time in proportion to n. A schema that
// cannot be made for want of memory changes no file; a field whose type has
// no type word ends the schema with 0x2710 after the entries before it are
// written.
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
// description's name buffer. The schema is the fixed format, "CharSet" only
// for a "LANGDRIVER" option, and the fields.
uint16_t CreateTableFiles(orm::EngineDatabase* database, orm::TableDescription* description,
                          uint16_t optionCount, const orm::CreateOptionDesc* options,
                          const char* optionValues, uint16_t overwrite, uint16_t temporary, void* ignored);

}  // namespace schema
