// Applying a cursor's filters to a record just read.
#pragma once

#include <cstdint>

#include "layout/table_cursor.h"

namespace table {

// Evaluates the cursor's filters on the record (the caller's image, or one
// made in the work block); 0 accepted, 0x2206 rejected, 0x2202 stop.
uint16_t EvaluateFilters(orm::TableCursor* cursor, void* record, uint16_t length, int32_t recordsBefore);

}  // namespace table
