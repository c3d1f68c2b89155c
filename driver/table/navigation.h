// Lines and positions: reading lines through the block cache, and moving a
// cursor over them (next, prior, current, relative, beginning, end,
// bookmarks).
//
// A line runs from a line start up to and including its line end (CR LF, a
// CR alone or an LF alone). A cursor's position is the byte offset
// of the end of its current record. The end of the data is a line boundary
// even when the last line has no line end, and a single CR or LF left after
// the last line is not a record.
#pragma once

#include <cstdint>

#include "layout/table_cursor.h"
#include "orm/result_codes.h"

namespace table {

// Copies the line starting at `offset`, line end included, into the text
// file's line buffer; a line never runs past the end of the data.
uint16_t ReadLine(orm::TextFile* file, uint32_t offset, uint16_t* length);
// The length of the line that ends at `offset`; the walk back stops at
// `floor`, where the first line starts. When `count` is given it receives
// how often `counted` occurs in the line.
uint16_t PrevLineLength(orm::TextFile* file, uint32_t offset, uint16_t* length, uint32_t floor = 0,
                        char counted = 0, uint32_t* count = nullptr);
// Copies the line at `offset` into the line buffer from byte `into` on.
uint16_t ReadLineInto(orm::TextFile* file, uint32_t offset, uint32_t into, uint32_t* length);
// Reads the line at `offset`, translates it into `record` when given, and
// applies the cursor's filters. A line that lies in one block and that
// nothing but the translation looks at goes from the block straight into
// the record image; otherwise it is read into the line buffer first, which
// is then left holding it.
uint16_t ReadRecordAt(orm::TableCursor* cursor, uint32_t offset, void* record, uint16_t* length,
                      int32_t recordsBefore, orm::RecordProperties* props);
// Where the records end: the data length, less a single CR or LF left after
// the last line. Worked out again only when the data has changed.
uint32_t WorkOutRecordsEnd(orm::TextFile* file);
inline uint32_t RecordsEnd(orm::TextFile* file) {
  if (file->recordsEndKnown && file->recordsEndOf == file->dataSize) return file->recordsEnd;
  return WorkOutRecordsEnd(file);
}
// Makes the line buffer hold at least `size` bytes.
uint16_t GrowLineBuffer(orm::TextFile* file, uint32_t size);
inline uint16_t EnsureLineBuffer(orm::TextFile* file, uint32_t size) {
  return size <= file->bufferSize ? orm::kOk : GrowLineBuffer(file, size);
}

uint16_t NextRecord(orm::TableCursor* cursor, uint16_t lock, void* record, orm::RecordProperties* props);
uint16_t PriorRecord(orm::TableCursor* cursor, uint16_t lock, void* record, orm::RecordProperties* props);
uint16_t CurrentRecord(orm::TableCursor* cursor, uint16_t lock, void* record, orm::RecordProperties* props);
uint16_t RelativeRecord(orm::TableCursor* cursor, int32_t count, uint16_t lock, void* record,
                        orm::RecordProperties* props, uint16_t, uint16_t);
// Steps up to |count| records (back when negative), counts the steps that
// succeeded, and restores the position.
uint16_t CountMoves(orm::TableCursor* cursor, int32_t count, void* record, uint16_t* moved);
uint16_t InitRecord(orm::TableCursor* cursor, void* record);
uint16_t SetToBeginning(orm::TableCursor* cursor);
uint16_t SetToEnd(orm::TableCursor* cursor);
uint16_t TakePosition(orm::TableCursor* cursor, orm::TableCursor* other);
uint16_t GetBookmark(orm::TableCursor* cursor, orm::Bookmark* out);
uint16_t SetToBookmark(orm::TableCursor* cursor, const orm::Bookmark* bookmark);
uint16_t CompareBookmarks(orm::TableCursor* cursor, const orm::Bookmark* a, const orm::Bookmark* b,
                          int16_t* out);

}  // namespace table
