// One table opened for the tool: the type name made from the table flags,
// the database of the table's directory, a cursor through driver slot 6, its
// physical and logical field descriptors, and reading and writing values.
//
// The tool works in the table's directory and hands the driver the table's
// base name, so that a table whose full path is longer than the driver's 81
// characters still opens. Paths of other files must be made absolute before
// a table is opened (AbsolutePath).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orm/records.h"
#include "orm/tables.h"
#include "value.h"

namespace tool {

// The table settings shared with the SQL module.
struct TableOptions {
  std::string type;       // a whole table type name, overriding the rest
  std::string separator;  // one character; "\t" for a tab
  std::string delimiter;  // one character; empty: none
  std::string dialect;    // "csv" or "flat"
  std::string header;     // "yes" or "no"
  std::string layout;     // "scan" or "firstline"
};

// The type name the options ask for; false with `error` when they make none.
bool TypeNameFor(const TableOptions& options, const std::string& path, std::string* typeName,
                 std::string* error);

// What a table type name says: "FLATFILE", or "FLATFILE-d-s" / "FLATFILE--s"
// with words such as "+csv" and "+header" after the separator.
struct TypeParts {
  bool delimited = false;
  char separator = ',';
  char delimiter = '\0';  // none
  bool csv = false, header = false;
};
TypeParts PartsOf(const std::string& typeName);

// The path made absolute against the directory the tool started in.
std::string AbsolutePath(const std::string& path);
// The data file a table name stands for: the name, with ".txt" when it has
// no extension.
std::string DataFilePath(const std::string& path);

class Table {
 public:
  Table(orm::DriverObject* driver) : driver_(driver) {}
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  ~Table();

  // Opens in logical mode (values as the engine's), read-only unless
  // `write`. Reports a failure on stderr.
  bool Open(const std::string& path, const TableOptions& options, bool write);
  // Closes (which flushes a written table); reports a failure.
  bool Close();

  orm::CursorObject* cursor() const { return cursor_; }
  const orm::CursorOpsTable* ops() const { return cursor_->ops; }
  const std::string& path() const { return path_; }
  uint16_t fieldCount() const { return static_cast<uint16_t>(logical_.size()); }
  const std::vector<orm::FieldDesc>& physical() const { return physical_; }
  const std::vector<orm::FieldDesc>& logical() const { return logical_; }
  bool fixedFormat() const { return fixed_; }
  char* record() { return record_.data(); }

  // Narrows the cursor to the named fields, in that order, through a field
  // map; false with `error` naming a field the table does not have.
  bool SelectFields(const std::vector<std::string>& names, std::string* error);
  // The 1-based number of the field named so (letter case ignored), or 0.
  uint16_t FieldNumber(const std::string& name) const;

  // The value of field `n` (1-based) of the record in record().
  Value Get(uint16_t n);
  // The field's text as the physical converters give it (trailing blanks
  // dropped).
  std::string Text(uint16_t n);
  // Keeps a copy of the record as read: converters may change the record's
  // text in place while they read it.
  void KeepRecord() { kept_.assign(record_.begin(), record_.end()); }
  // The field's text in the kept record, blanks at both ends dropped and
  // delimiters removed: what a report quotes.
  std::string RawText(uint16_t n) const;
  // Puts `text` into field `n` of record() as its value: ISO dates and times,
  // "." numbers and true/false, else the client's own formats as the driver
  // reads them. Empty text is a blank field. False with `error` in words.
  bool Put(uint16_t n, const std::string& text, std::string* error);
  // The engine value of `text` for field `n`, read as Put reads it, into
  // `out` (room for the field's logical length). False with `error`.
  bool ReadValue(uint16_t n, const std::string& text, char* out, std::string* error);

  // The driver's parse converter of field `n` (logical), for the client's
  // formats; null when it has none.
  orm::FieldConverterFn ParseConverter(uint16_t n);

 private:
  bool ReadDescriptors();
  bool SetTranslation(uint16_t mode);

  orm::DriverObject* driver_;
  orm::EngineDatabase* database_ = nullptr;
  orm::CursorObject* cursor_ = nullptr;
  std::string path_;
  std::vector<orm::FieldDesc> physical_;
  std::vector<orm::FieldDesc> logical_;
  std::vector<orm::FieldConverterFn> parse_;
  std::vector<char> record_;
  std::vector<char> kept_;
  std::vector<char> value_;
  bool fixed_ = true;
  char separator_ = ',', delimiter_ = '\0';
  bool csvQuotes_ = false;
};

}  // namespace tool
