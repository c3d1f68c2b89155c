// One text table as the SQL module sees it: the data file, its database
// object and engine client, its columns, and the cursor that writes to it.
//
// The table holds no driver cursor between statements: readers open their
// own cursor for a scan, and the writer's cursor is closed at the end of
// each statement or transaction, so that the driver's last release of the
// text file writes the block cache back and reports a failed write. While
// cursors of several tables over one file are open, they share the
// driver's text file. Every member function is called under an
// EngineGuard for the table's client.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orm/tables.h"
#include "sql_values.h"
#include "table_options.h"

namespace sqlmod {

// Moves `cursor` onto the record whose line ends at `rowid` and reads it
// into `record`: found is false when no line ends there (past the data, in
// the middle of a line, between a CR and its LF). Call under a guard.
uint16_t SeekRecordEnd(orm::CursorObject* cursor, sqlite3_int64 rowid, void* record, bool* found);

class Table {
 public:
  // Opens (or, with column definitions and no data file, creates) the
  // table and learns its columns.
  static std::unique_ptr<Table> Open(const TableOptions& options, uint16_t client, std::string* error);
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  ~Table();

  const std::string& path() const { return path_; }
  const std::vector<Column>& columns() const { return columns_; }
  bool fixedFormat() const { return fixedFormat_; }
  bool pushdown() const { return pushdown_; }
  // True when a text column's value never ends in a blank (a fixed table,
  // or a delimited one in the flat dialect): the filter image then
  // holds exactly the column's text.
  bool textsTrimmed() const { return textsTrimmed_; }
  uint32_t recordEstimate() const { return recordEstimate_; }
  uint16_t recordBufferSize() const { return recordBufferSize_; }
  uint16_t valueBufferSize() const { return valueBufferSize_; }
  uint16_t client() const { return client_; }

  // The driver's descriptors of the fields in physical mode, one a column.
  const std::vector<orm::FieldDesc>& physical() const { return physical_; }

  // A new cursor in logical mode (or physical, when asked), positioned at
  // the beginning.
  uint16_t OpenCursor(orm::CursorObject** out, bool physical = false) const;

  // "<path>: <sentence> (0x....)".
  std::string Message(uint16_t code) const;

  // values: one per column. Appends a record; its rowid in `rowid`.
  bool Insert(sqlite3_value** values, sqlite3_int64* rowid, std::string* error);
  // Rewrites the record at `rowid` in place; columns whose value SQLite
  // marks unchanged keep their text.
  bool Update(sqlite3_int64 rowid, sqlite3_value** values, std::string* error);
  // Ends the writes of a statement: closes the writer, which flushes.
  bool Flush(std::string* error);

 private:
  Table() = default;
  bool OpenWriter(std::string* error);
  // Puts the columns that change into the writer's record and checks that
  // each reads back as written.
  bool PutColumns(sqlite3_value** values, bool all, std::string* error);
  std::string ColumnError(const Column& column, const std::string& why) const;

  std::string path_;
  std::string typeName_;
  uint16_t openMode_ = 0;
  bool pushdown_ = true;
  uint16_t client_ = 0;
  orm::EngineDatabase* database_ = nullptr;
  std::vector<Column> columns_;
  std::vector<orm::FieldDesc> physical_;
  bool fixedFormat_ = true;
  bool textsTrimmed_ = true;
  uint32_t recordEstimate_ = 0;
  uint16_t recordBufferSize_ = 0;
  uint16_t valueBufferSize_ = 0;
  orm::CursorObject* writer_ = nullptr;
  std::vector<char> record_;
  std::vector<char> scratch_;
};

}  // namespace sqlmod
