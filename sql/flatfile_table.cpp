// Opening, creating and writing a table through the driver's entry tables,
// the way the engine does: driver slot 6 (open) and 7 (create), then the
// cursor entries for properties, field descriptors, init, put and get
// field, insert, modify, bookmarks and close.
#include "flatfile_table.h"

#include <cstring>
#include <filesystem>

#include "column_definitions.h"
#include "engine_guard.h"
#include "orm/host_api.h"
#include "orm/records.h"
#include "orm/result_codes.h"
#include "orm/type_codes.h"

// Opens or creates a text table through the driver's entry tables and writes rows to it on behalf
// of SQLite. Open learns the column layout with a short-lived cursor and leaves a Table that owns
// the database object. Insert and Update share one lazily opened writer cursor and one record
// image: the image is prepared, PutColumns converts and checks the values in it, and the driver
// then stores it. A rowid is the bookmark position at which a record's line ends, so SeekRecordEnd
// can find the record again. Flush closes the writer and returns the close's result, and the next
// write opens a new one.
SQLITE_EXTENSION_INIT3

namespace sqlmod {
namespace {

constexpr uint32_t kPropTranslationMode = 0x00050005;
constexpr uint16_t kPhysicalMode = 0, kLogicalMode = 2;

// Turns the column text into field descriptors and hands them to the driver. The path check and
// the driver add no text to error, so Open builds the message from the code in those cases.
uint16_t CreateTable(orm::EngineDatabase* database, const std::string& path, const std::string& columns,
                     std::string* error) {
  std::vector<orm::FieldDesc> fields;
  if (!ParseColumnDefinitions(columns, &fields, error)) return orm::kInvalidArgument;
  orm::TableDescription description{};
  // The name is a fixed array and the description starts zeroed, so a path shorter than the array
  // keeps a terminating NUL after the memcpy.
  if (path.size() >= sizeof description.name) return orm::kPathTooLong;
  std::memcpy(description.name, path.data(), path.size());
  description.fieldCount = static_cast<uint16_t>(fields.size());
  // The description only points at the local vector, which has to stay alive and unchanged until
  // createTable returns.
  description.fields = fields.data();
  orm::DriverObject* driver = Driver();
  return driver->ops->createTable(driver, database, &description, 0, nullptr, nullptr, nullptr, 0);
}

// True when a text read from the delimited table never ends in a blank, as
// in the flat dialect (a CSV text keeps its blanks): a text with a
// trailing blank is written into a record image and read back in logical
// mode. Nothing reaches the file.
bool TextsLoseTrailingBlanks(orm::CursorObject* cursor, const std::vector<orm::FieldDesc>& fields,
                             uint16_t recordSize) {
  const orm::CursorOpsTable* ops = cursor->ops;
  // Finds the first character field with room for two characters, since the probe text "a " needs
  // both.
  uint16_t n = 0;
  while (n < fields.size() && !(fields[n].type == orm::kCharacter && fields[n].units1 >= 2)) ++n;
  // With no such field nothing can be probed, and the answer is false.
  if (n == fields.size()) return false;
  std::vector<char> record(static_cast<size_t>(recordSize) + 1, ' ');
  std::vector<char> value(static_cast<size_t>(fields[n].length) + 64, '\0');
  char text[] = "a ";
  uint16_t code = ops->initRecord(cursor, record.data());
  // Field numbers start at 1. With n = 2, fields 1 and 2 are put as blanks through a null value
  // and field 3 receives the probe text; later fields stay as initRecord left them.
  for (uint16_t i = 0; i <= n && code == orm::kOk; ++i)
    code = ops->putField(cursor, static_cast<uint16_t>(i + 1), record.data(), i == n ? text : nullptr);
  uint16_t blank = 0;
  if (code == orm::kOk)
    code = ops->getField(cursor, static_cast<uint16_t>(n + 1), record.data(), value.data(), &blank);
  // Reading back "a" means the blank was dropped, while "a " means it was kept. Any failed call
  // also gives false, so trimming is claimed only when it was observed.
  return code == orm::kOk && blank == 0 && std::strcmp(value.data(), "a") == 0;
}

}  // namespace

// Bookmark positions are the ends of lines, so a record is reached by placing the cursor at its
// end, stepping back one record and reading forward. With lines ending at 10 and 20, rowid 20
// steps back to the line ending at 10, reads the next one and finds the bookmark at 20 again. A
// missing record is not an error: the code is kOk and found stays false.
uint16_t SeekRecordEnd(orm::CursorObject* cursor, sqlite3_int64 rowid, void* record, bool* found) {
  *found = false;
  const orm::CursorOpsTable* ops = cursor->ops;
  orm::Bookmark mark{};
  uint16_t code = ops->setToEnd(cursor);
  if (code == orm::kOk) code = ops->getBookmark(cursor, &mark);
  // Bounding rowid by the end position also makes the narrowing to 32 bits below lossless.
  if (code != orm::kOk || rowid <= 0 || rowid > mark.position.get()) return code;
  // Step back over the line that ends there and read forward again: the
  // record read ends at `rowid` only when a line does.
  mark = orm::Bookmark{};
  mark.position = static_cast<int32_t>(rowid);
  code = ops->setToBookmark(cursor, &mark);
  if (code == orm::kOk) code = ops->priorRecord(cursor, 0, nullptr, nullptr);
  if (code == orm::kBadPosition) return orm::kOk;
  // Reaching the beginning is expected when rowid ends the first record; the forward read then
  // fetches that record.
  if (code != orm::kOk && code != orm::kBeginOfTable) return code;
  code = ops->nextRecord(cursor, 0, record, nullptr);
  if (code == orm::kEndOfTable) return orm::kOk;
  if (code == orm::kOk) code = ops->getBookmark(cursor, &mark);
  // The read may have landed on a line that ends elsewhere, so the position decides, not the
  // success of the read.
  if (code == orm::kOk) *found = mark.position.get() == rowid;
  return code;
}

std::unique_ptr<Table> Table::Open(const TableOptions& options, uint16_t client, std::string* error) {
  // The constructor is private, so make_unique cannot be used. From here on each early return
  // destroys the table, and the destructor closes the database if it was opened.
  std::unique_ptr<Table> table(new Table);
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(options.path, ec);
  table->path_ = ec ? options.path : absolute.lexically_normal().string();
  table->typeName_ = options.typeName;
  table->openMode_ = options.readOnly ? 1 : 0;
  table->pushdown_ = options.pushdown;
  table->client_ = client;
  const std::string folder = std::filesystem::path(table->path_).parent_path().string();
  uint16_t code = EngHostDatabaseOpen(folder.c_str(), &table->database_);
  if (code != orm::kOk) {
    // Keeps the destructor from closing a database that did not open.
    table->database_ = nullptr;
    *error = CodeMessage(folder, code);
    return nullptr;
  }
  // Column definitions matter only while the data file is absent; an existing file is opened with
  // its own layout.
  if (!options.columns.empty() && !std::filesystem::exists(table->path_, ec)) {
    // The driver's create writes a fixed table's schema, which the open
    // then follows whatever the type name says.
    if (options.typeName != "FLATFILE") {
      *error = table->path_ + ": columns= creates fixed tables only; give no table settings with it";
      return nullptr;
    }
    std::string why;
    code = CreateTable(table->database_, table->path_, options.columns, &why);
    // A parser message is more exact than the code, so it is preferred when there is one.
    if (code != orm::kOk) {
      *error = why.empty() ? table->Message(code) : why;
      return nullptr;
    }
  }

  // Learn the layout: properties and physical descriptors, then the logical
  // descriptors of the same fields.
  orm::DriverObject* driver = Driver();
  orm::CursorObject* cursor = nullptr;
  code = driver->ops->openTable(driver, table->database_, table->path_.c_str(), table->typeName_.c_str(),
                                nullptr, nullptr, 0, table->openMode_, 1, kPhysicalMode, 0, &cursor);
  if (code != orm::kOk) {
    *error = table->Message(code);
    if (code == orm::kNoSchema && options.columns.empty())
      *error += "; give columns='NAME type(width), ...' to create it";
    return nullptr;
  }
  const orm::CursorOpsTable* ops = cursor->ops;
  orm::CursorProperties props{};
  code = ops->getProperties(cursor, &props);
  const uint16_t count = props.fieldCount;
  std::vector<orm::FieldDesc> physical(count), logical(count);
  uint32_t records = 0;
  // The physical descriptors have to be fetched before the property below switches the cursor to
  // logical mode, because the same call then describes the logical types.
  if (code == orm::kOk) code = ops->getFieldDescs(cursor, physical.data());
  if (code == orm::kOk) code = ops->setProperty(cursor, kPropTranslationMode, kLogicalMode, 0);
  if (code == orm::kOk) code = ops->getFieldDescs(cursor, logical.data());
  if (code == orm::kOk) code = ops->recordCount(cursor, &records);
  // Properties are read again after the switch, so the record buffer size kept for the writer is
  // the one reported in logical mode.
  if (code == orm::kOk) code = ops->getProperties(cursor, &props);
  const bool textsTrimmed = code == orm::kOk && props.fixedFormat.get() != 1 &&
                            TextsLoseTrailingBlanks(cursor, physical, props.recordBufferSize);
  // The cursor is closed whatever happened before, and the close's code counts only if no earlier
  // step failed.
  const uint16_t closed = ops->close(cursor);
  if (code == orm::kOk) code = closed;
  if (code != orm::kOk) {
    *error = table->Message(code);
    return nullptr;
  }
  table->fixedFormat_ = props.fixedFormat.get() == 1;
  table->textsTrimmed_ = table->fixedFormat_ || textsTrimmed;
  table->recordEstimate_ = records;
  table->recordBufferSize_ = props.recordBufferSize;
  uint32_t widest = 0;
  for (uint16_t i = 0; i < count; ++i) {
    Column c;
    // A name that fills the whole array may have no NUL, hence the bounded length.
    c.name = std::string(physical[i].name, strnlen(physical[i].name, sizeof physical[i].name));
    c.physicalType = physical[i].type;
    c.width = physical[i].units1;
    c.decimals = physical[i].units2;
    c.offset = physical[i].offset;
    c.engineType = logical[i].type;
    c.valueLength = logical[i].length;
    widest = std::max<uint32_t>(widest, std::max<uint32_t>(c.valueLength, physical[i].length));
    table->columns_.push_back(std::move(c));
  }
  // Room for any value in either mode, and for a date's canonical text.
  table->valueBufferSize_ = static_cast<uint16_t>(std::min<uint32_t>(widest + 64, 65535));
  // Moved only now because the loop above still reads these descriptors.
  table->physical_ = std::move(physical);
  return table;
}

Table::~Table() {
  // The writer was opened on this database, so it is closed first. A destructor cannot report the
  // close's code; Flush does.
  if (writer_ != nullptr) writer_->ops->close(writer_);
  if (database_ != nullptr) EngHostDatabaseClose(database_);
}

// The caller owns the cursor and has to close it through its ops table.
uint16_t Table::OpenCursor(orm::CursorObject** out, bool physical) const {
  orm::DriverObject* driver = Driver();
  return driver->ops->openTable(driver, database_, path_.c_str(), typeName_.c_str(), nullptr, nullptr, 0,
                                openMode_, 1, physical ? kPhysicalMode : kLogicalMode, 0, out);
}

std::string Table::Message(uint16_t code) const {
  return CodeMessage(path_, code);
}

std::string Table::ColumnError(const Column& column, const std::string& why) const {
  return path_ + ": column " + column.name + ": " + why;
}

bool Table::OpenWriter(std::string* error) {
  if (writer_ != nullptr) return true;
  if (openMode_ == 1) {
    *error = path_ + ": the table was opened with readonly=yes";
    return false;
  }
  const uint16_t code = OpenCursor(&writer_);
  if (code != orm::kOk) {
    // Flush and the destructor take a non-null writer for an open cursor, so a failed open must
    // leave null.
    writer_ = nullptr;
    *error = Message(code);
    return false;
  }
  // The image and scratch buffers are sized once per writer and reused for each row it writes.
  record_.assign(static_cast<size_t>(recordBufferSize_) + 1, ' ');
  scratch_.assign(valueBufferSize_, '\0');
  return true;
}

// Works on the image already in record_: a fresh one for Insert, the stored record for Update. On
// failure the image may be partly changed, but the callers return before handing it to the driver.
bool Table::PutColumns(sqlite3_value** values, bool all, std::string* error) {
  const orm::CursorOpsTable* ops = writer_->ops;
  std::vector<std::vector<char>> written(columns_.size());
  std::vector<bool> blank(columns_.size(), true), put(columns_.size(), false);
  for (size_t i = 0; i < columns_.size(); ++i) {
    // An unchanged column is neither converted nor put, so its text in the image stays as it was
    // read. Insert passes all as true and skips none.
    if (!all && sqlite3_value_nochange(values[i])) continue;
    std::string why;
    bool isBlank = false;
    if (!EngineFromSql(values[i], columns_[i], &written[i], &isBlank, &why)) {
      *error = ColumnError(columns_[i], why);
      return false;
    }
    blank[i] = isBlank;
    put[i] = true;
    const uint16_t code = ops->putField(writer_, static_cast<uint16_t>(i + 1), record_.data(),
                                        isBlank ? nullptr : written[i].data());
    if (code != orm::kOk) {
      *error = ColumnError(columns_[i], CodeMessage("the value cannot be written", code));
      return false;
    }
  }
  // Read every written field back: what the field's text cannot hold (more
  // characters than its width, digits beyond its decimals, a separator in
  // an undelimited field, seconds the client's format drops) is refused
  // rather than cut.
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (!put[i]) continue;
    // Clears what the previous column left, so a short value is not followed by old bytes.
    std::fill(scratch_.begin(), scratch_.end(), '\0');
    uint16_t isBlank = 0;
    const uint16_t code =
        ops->getField(writer_, static_cast<uint16_t>(i + 1), record_.data(), scratch_.data(), &isBlank);
    // A blank must come back as blank and a value as a matching value; a value that turned blank
    // is refused too.
    const bool same =
        code == orm::kOk &&
        (blank[i] ? isBlank != 0 : isBlank == 0 && ReadsBackAs(columns_[i], scratch_.data(), written[i]));
    if (!same) {
      const char* text = reinterpret_cast<const char*>(sqlite3_value_text(values[i]));
      *error = ColumnError(columns_[i], std::string("the value '") + (text != nullptr ? text : "") +
                                            "' does not fit the field (width " +
                                            std::to_string(columns_[i].width) + ", " +
                                            std::to_string(columns_[i].decimals) + " decimals)");
      return false;
    }
  }
  return true;
}

bool Table::Insert(sqlite3_value** values, sqlite3_int64* rowid, std::string* error) {
  if (!OpenWriter(error)) return false;
  const orm::CursorOpsTable* ops = writer_->ops;
  // Resets the image, which may still hold the previous row.
  uint16_t code = ops->initRecord(writer_, record_.data());
  if (code != orm::kOk) {
    *error = Message(code);
    return false;
  }
  if (!PutColumns(values, true, error)) return false;
  code = ops->insertRecord(writer_, 0, record_.data(), 0, nullptr);
  orm::Bookmark mark{};
  // After the insert the bookmark gives the new record's position, the same kind of number
  // SeekRecordEnd looks up later.
  if (code == orm::kOk) code = ops->getBookmark(writer_, &mark);
  if (code != orm::kOk) {
    *error = Message(code);
    return false;
  }
  *rowid = mark.position.get();
  return true;
}

bool Table::Update(sqlite3_int64 rowid, sqlite3_value** values, std::string* error) {
  if (!fixedFormat_) {
    *error = path_ +
             ": UPDATE is not possible on a delimited table: its records have no fixed length, so one "
             "cannot be rewritten in place";
    return false;
  }
  if (!OpenWriter(error)) return false;
  const orm::CursorOpsTable* ops = writer_->ops;
  bool found = false;
  // This both loads the current record into the image and leaves the cursor on it; modifyRecord
  // below depends on that position.
  uint16_t code = SeekRecordEnd(writer_, rowid, record_.data(), &found);
  if (code != orm::kOk) {
    *error = Message(code);
    return false;
  }
  if (!found) {
    *error = path_ + ": no record ends at rowid " + std::to_string(rowid);
    return false;
  }
  if (!PutColumns(values, false, error)) return false;
  code = ops->modifyRecord(writer_, record_.data(), 0, 0, nullptr);
  if (code != orm::kOk) {
    *error = Message(code);
    return false;
  }
  return true;
}

bool Table::Flush(std::string* error) {
  if (writer_ == nullptr) return true;
  const uint16_t code = writer_->ops->close(writer_);
  // Cleared before the code is looked at, so a failed close is not repeated by the destructor and
  // a later write opens a new cursor.
  writer_ = nullptr;
  if (code != orm::kOk) {
    *error = Message(code);
    return false;
  }
  return true;
}

}  // namespace sqlmod
