// The schema reader: turns a table's "sch" profile file into the cursor's
// format (fixed or delimited, delimiter, separator), the data file's
// language driver and the cursor's own field layout.
//
// The table's section is read once through the platform's profile layer
// and then looked up key by key, so a schema file that does not exist reads
// as one without keys, and a schema of n fields is read in time in
// proportion to n. The
// reader allocates a value buffer, one list node per field and the
// descriptor array it hands to the layout builder, and frees all of them
// whatever the outcome; the builder keeps its own copy.
#pragma once

#include <cstdint>

#include "layout/table_cursor.h"

namespace schema {

// Reads the schema of the table at `tablePath` (the path as the open
// received it). Sets fixedFormat, delimiter and separator as soon as they
// are read (they stay when a later step fails), sets the text file's
// language driver when the format came from "filetype", and builds the
// cursor's layout in define mode; stores the field count on success.
// kNoSchema when neither "filetype" nor "tt" has a value (also when there is
// no schema file), kSchemaIncomplete without FIELD1 or without a separator
// for a delimited format, kMalformed for a field without name or type,
// kPathTooLong when the schema path does not fit 81 characters, kNoMemory,
// or the result of the language driver or of the layout builder.
uint16_t ReadSchema(orm::TableCursor* cursor, const char* tablePath, uint16_t* count);

}  // namespace schema
