// Delimited records: fields separated by the table's separator, a field's
// text optionally enclosed in its delimiter.
//
// Reading or writing a record's fields in order 1, 2, 3, ... continues
// where the last one ended (the get and put caches of the cursor), so a
// whole record is walked once. A read out of order takes the field's start
// from the spans the record was split into, when the bytes up to the field
// are still those it was split from, else walks the line. The caches and
// spans are reset whenever a line is translated into a record image and
// checked against the record image before they are used. No walk runs past the record image
// (or, while a record is rebuilt, past the line read).
#pragma once

#include <cstdint>

#include "layout/table_cursor.h"

namespace table {

uint16_t DelimitedGetField(orm::TableCursor* cursor, uint16_t field, void* record, void* value,
                           uint16_t* blank);
uint16_t DelimitedPutField(orm::TableCursor* cursor, uint16_t field, void* record, const void* value);
// The same without the cursor's field plan and spans: the field resolved
// afresh and the record walked byte by byte, as the plain path that the
// planned one must agree with.
uint16_t DelimitedGetFieldByWalk(orm::TableCursor* cursor, uint16_t field, void* record, void* value,
                                 uint16_t* blank);
uint16_t DelimitedPutFieldByWalk(orm::TableCursor* cursor, uint16_t field, void* record, const void* value);

// Rebuilds the line of `lineLength` bytes field by field into `output`, in
// logical translation mode: each field of the cursor's view is read from the
// line into the cursor's scratch record and written with the cursor's
// put-field entry (the delimited one gives a new delimited line of the
// mapped fields, the fixed one a fixed-layout image). A value whose field
// text would not give it back (too wide, rounded) is given the line's own
// text instead, so that the rebuilt record reads as the line does. The
// first failure is the result; kNotPossible when the scratch record cannot
// hold the record image or a value.
uint16_t RebuildRecord(orm::TableCursor* cursor, void* output, const char* line, uint16_t lineLength);
// The same with every field found by the walk and written without the
// field plan, as the plain path that the planned one must agree with.
uint16_t RebuildRecordByWalk(orm::TableCursor* cursor, void* output, const char* line, uint16_t lineLength);

// A field cut out of a delimited text.
struct FieldText {
  uint32_t length = 0;  // characters of its text (also those beyond `room`)
  uint32_t next = 0;    // where the walk goes on: after its separator, else at its end
  bool more = false;    // a separator ends it: another field follows
  bool quoted = false;  // it began with the delimiter
};

// Cuts the field starting at `at` out of `text` (at most `limit` bytes), in
// the cursor's dialect, and copies at most `room` characters of its text to
// `out` when given: in the CSV dialect with doubled delimiters reduced, in
// the flat dialect without leading blanks and the enclosing delimiters.
FieldText NextField(const orm::TableCursor* cursor, const char* text, uint32_t at, uint32_t limit, char* out,
                    uint32_t room);

// Writes the header line of the cursor's fields (their names, delimited as
// texts are, and the table's line end) into `out`; kNotPossible when it
// does not fit `room` bytes.
uint16_t WriteHeaderLine(orm::TableCursor* cursor, char* out, uint32_t room, uint16_t* length);

// Forgets where the last field read and written ended.
void ResetFieldCaches(orm::TableCursor* cursor);

}  // namespace table
