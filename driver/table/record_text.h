// Records as text in the data file: where they start, where they end, and
// the line end the table writes.
//
// The records start after a UTF-8 byte-order mark and, when the table has
// one, after its header line (`firstRecord`). A record is one line, except
// in the CSV dialect, where a line end inside a delimited field belongs to
// the field: there a line end ends the record only when the delimiters
// before it since the record's start are even in number (doubled delimiters
// count twice), which can be told walking forwards and backwards alike.
// A table writes the line end of the first line in its data; an empty
// table writes its cursor's choice (CR LF unless asked for LF). Tables
// whose lines end in LF alone are written without the Ctrl-Z end mark.
#pragma once

#include <cstdint>
#include <string_view>

#include "layout/table_cursor.h"

namespace table {

using orm::kLineEndCR;
using orm::kLineEndCRLF;
using orm::kLineEndLF;
using orm::kLineEndNone;

inline constexpr uint16_t kByteOrderMarkLength = 3;

// The length of a UTF-8 byte-order mark at the start of the data (0 or 3).
uint16_t ByteOrderMark(orm::TextFile* file);
// The line end of the first line of the data, kLineEndNone when it has none;
// once found it is kept in the text file.
uint16_t FindDataLineEnd(orm::TextFile* file);
inline uint16_t DataLineEnd(orm::TextFile* file) {
  return file->lineEnd != kLineEndNone ? file->lineEnd : FindDataLineEnd(file);
}
// The line end the cursor writes: the data's, else the cursor's own choice.
inline uint16_t TableLineEnd(orm::TableCursor* cursor) {
  const uint16_t data = DataLineEnd(cursor->textFile);
  if (data != kLineEndNone) return data;
  return cursor->newLineEnd == kLineEndLF ? kLineEndLF : kLineEndCRLF;
}
std::string_view LineEndText(uint16_t lineEnd);
// Sets the text file's end-mark rule from the table's line end.
void SettleEndMark(orm::TableCursor* cursor);

// Reads the record at `offset` into the line buffer (all its lines in the
// CSV dialect); `length` counts its bytes, line end included.
uint16_t ReadRecordText(orm::TableCursor* cursor, uint32_t offset, uint16_t* length);
// The length of the record that ends at `offset`.
uint16_t PrevRecordLength(orm::TableCursor* cursor, uint32_t offset, uint16_t* length);
// Works out `firstRecord`: after the byte-order mark and the header line.
uint16_t SettleFirstRecord(orm::TableCursor* cursor);

// True when the position stands before the first record.
inline bool BeforeFirstRecord(const orm::TableCursor* cursor) {
  return cursor->position <= 0 || static_cast<uint32_t>(cursor->position) <= cursor->firstRecord;
}

}  // namespace table
