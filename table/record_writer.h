// Writing records: appends at the end of the data, fixed records rewritten
// in place, and the block transfers that move many records at once.
#pragma once

#include <cstdint>

#include "table/table_cursor.h"

namespace table {

uint16_t InsertRecord(orm::TableCursor* cursor, uint16_t, void* record, uint16_t);
uint16_t ModifyRecord(orm::TableCursor* cursor, void* record, uint16_t, uint16_t);
uint16_t ReadRecords(orm::TableCursor* cursor, uint32_t* count, void* buffer, uint16_t, uint32_t flag);
uint16_t WriteRecords(orm::TableCursor* cursor, uint32_t* count, const void* records, const uint16_t* index);

}  // namespace table
