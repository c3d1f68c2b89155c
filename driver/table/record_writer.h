// Writing records: appends at the end of the data, fixed records rewritten
// in place, and the block transfers that move many records at once.
//
// The data only grows at its end. Appends go through the block cache and
// change the text file's data length, which every cursor on the file shares,
// so they see appended records at once. A failed append leaves the data
// length and the end block as they were; the bytes it copied stay in the
// cache beyond the data, where the block writes never take them to the file.
#pragma once

#include <cstdint>

#include "layout/table_cursor.h"

namespace table {

uint16_t InsertRecord(orm::TableCursor* cursor, uint16_t, void* record, uint16_t);
uint16_t ModifyRecord(orm::TableCursor* cursor, void* record, uint16_t, uint16_t);
// Copies up to `*count` records from the position into `buffer`, which holds
// record image length x count + 1 bytes; that product must stay below
// 65536. `*count` receives the number of records delivered.
uint16_t ReadRecords(orm::TableCursor* cursor, uint32_t* count, void* buffer, uint16_t, uint32_t flag);
// Appends `*count` records; `*count` receives the number appended.
uint16_t WriteRecords(orm::TableCursor* cursor, uint32_t* count, const void* records, const uint16_t* index);

// Appends `count` bytes at the end of the data and leaves the cursor at the
// end.
uint16_t AppendBytes(orm::TableCursor* cursor, const void* data, uint16_t count);
// Copies `count` bytes of the data file from `offset` through the block
// cache.
uint16_t ReadBytes(orm::TextFile* file, uint32_t offset, void* destination, uint16_t count);

// The quick ways of writing on or off (insert's quick lane, an append into
// the block kept pinned for appends right after an append of the same
// cursor, and the quick look for a written line's end), and the inserts
// that took the quick lane: for tests that hold them against the general
// path.
void SetQuickWriting(bool on);
uint32_t QuickInsertsTaken();

}  // namespace table
