// Delimited records: fields separated by the table's separator, a field's
// text optionally enclosed in its delimiter.
//
// Every access walks the line; reading or writing a record's fields in order
// 1, 2, 3, ... continues where the last one ended (the get and put caches of
// the cursor), so a whole record is walked once. The caches are reset
// whenever a line is translated into a record image and checked against the
// record image before they are used. No walk runs past the record image
// (or, while a record is rebuilt, past the line read).
#pragma once

#include <cstdint>

#include "layout/table_cursor.h"

namespace table {

uint16_t DelimitedGetField(orm::TableCursor* cursor, uint16_t field, void* record, void* value,
                           uint16_t* blank);
uint16_t DelimitedPutField(orm::TableCursor* cursor, uint16_t field, void* record, const void* value);

// Rebuilds the line of `lineLength` bytes field by field into `output`, in
// logical translation mode: each field of the cursor's view is read from the
// line into the cursor's scratch record and written with the cursor's
// put-field entry (the delimited one gives a new delimited line of the
// mapped fields, the fixed one a fixed-layout image). The first failure is
// the result; kNotPossible when the scratch record cannot hold the record
// image or a value.
uint16_t RebuildRecord(orm::TableCursor* cursor, void* output, const char* line, uint16_t lineLength);

// Forgets where the last field read and written ended.
void ResetFieldCaches(orm::TableCursor* cursor);

}  // namespace table
