// Writing schema files: the schema of an open table on request, and a new
// table's data file and schema at create.
#pragma once

#include <cstdint>

#include "table/table_cursor.h"

namespace schema {

// TableCursorOps entry 63.
uint16_t WriteTableSchema(orm::TableCursor* cursor, uint16_t, uint16_t, uint16_t deleteFirst);

}  // namespace schema
