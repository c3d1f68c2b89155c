// Delimited records: fields separated by the table's separator, a field's
// text optionally enclosed in its delimiter.
#pragma once

#include <cstdint>

#include "table/table_cursor.h"

namespace table {

uint16_t DelimitedGetField(orm::TableCursor* cursor, uint16_t field, void* record, void* value,
                           uint16_t* blank);
uint16_t DelimitedPutField(orm::TableCursor* cursor, uint16_t field, void* record, const void* value);

}  // namespace table
