// The SQLite virtual-table module "flatfile" and the extension's entry
// point, sqlite3_flatfile_init.
//
// A scan is a driver cursor in logical mode: set to the beginning and next
// record, or set to the end and prior record for ORDER BY rowid DESC. The
// rowid is the record's bookmark position (the byte offset where its line
// ends), so WHERE rowid = ? is one seek: set to that bookmark, and a step
// back and forth that checks a line ends there.
// Comparisons of text columns with constant text (and = with any text)
// become engine filters, which compare the field's bytes in the filter
// image without trailing blanks as SQLite compares the column's text. On a
// fixed table the filters sit on the scan's cursor, whose records are that
// image, and SQLite checks the rows itself unless a comparison is exact
// also for blank fields (NULL to SQLite, empty text to the filter). On a
// delimited table a second cursor, mapped to the compared columns, carries
// the filters and chooses the rows, which the scan's cursor then reads as
// they are in the file; the filters let through at least the rows SQLite
// wants, and SQLite checks every one.
#include <sqlite3ext.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "client_settings.h"
#include "engine_guard.h"
#include "flatfile_table.h"
#include "orm/abi.h"
#include "orm/host_api.h"
#include "orm/records.h"
#include "orm/result_codes.h"
#include "orm/type_codes.h"
#include "table_options.h"

SQLITE_EXTENSION_INIT1

namespace sqlmod {
namespace {

constexpr uint32_t kPropTranslationMode = 0x00050005;
constexpr int kRowidLookup = 1, kBackward = 2;
constexpr size_t kMaxPushdown = 8;
const char* const kUnreadableColumn = "_unreadable";

struct VTab {
  sqlite3_vtab base;
  std::unique_ptr<Table> table;
};

// One column's value in the current row, read at most once a row.
struct Cell {
  uint64_t record = 0;      // the record it was read from; another one's is not read yet
  int got = 0;              // as ReadField answers: 1 a value, 0 NULL, -1 a driver failure
  bool unreadable = false;  // NULL because the driver could not read it
  uint16_t code = 0;        // the failure
  SqlValue value;
};

struct Comparison {
  size_t column;
  uint16_t op;
  const char* text;
  size_t length;
};

struct VCursor {
  sqlite3_vtab_cursor base;
  orm::CursorObject* cursor = nullptr;
  // For a delimited table with pushed comparisons: a cursor whose field map
  // holds the compared columns and whose filters choose the rows, without
  // records; `cursor`, which has no filters, then reads each chosen record
  // as it is in the file (a filtered cursor hands out records rebuilt from
  // their values, which need not read back the same).
  orm::CursorObject* chooser = nullptr;
  std::vector<size_t> chooserColumns;        // the columns of its map, in map order
  std::vector<orm::FieldDesc> chooserDescs;  // its descriptors under the map
  // The comparisons the chooser's filters make: column, filter operator,
  // operand.
  std::vector<std::tuple<size_t, uint16_t, std::string>> chosenBy;
  bool choosing = false;  // this scan steps `chooser`
  std::vector<char> record;
  // The record as read: the number converters edit a field's text while
  // they read it (separators, signs), so each read starts from this copy.
  std::vector<char> pristine;
  bool pristineKept = false;  // pristine holds this row's delimited record
  std::vector<char> value;
  // The columns' values of the record in `record`, which is record number
  // `recordNumber` of those read by this cursor.
  std::vector<Cell> cells;
  uint64_t recordNumber = 1;
  // The columns (below 64) SQLite asked for in every row so far are read
  // with the row, under the guard that moves to it; the others when asked.
  uint64_t readWithRow = 0;
  uint64_t asked = 0;      // the columns asked for in this row
  bool learned = false;    // readWithRow holds what one row at least asked
  bool delivered = false;  // a row was delivered since the last move
  // On a delimited table whose texts lose their trailing blanks, the
  // chooser has read the line, which the plain cursor would only copy into
  // `record`: a row is then read by the plain cursor only once a column of
  // it is asked for (or all rows ask for some). Until then `record` does
  // not hold the row, which stands at `chosen`.
  bool recordless = false;
  bool recordRead = true;
  orm::Bookmark chosen{};
  // Kept from scan to scan, so that a scan started for every row of a join
  // allocates nothing.
  std::vector<Comparison> comparisons;
  std::vector<const Comparison*> pushed;
  std::vector<size_t> mapped;
  std::vector<char> filterBlock;
  bool eof = true;
  bool backward = false;
  bool single = false;  // a rowid lookup: one row at most
  // Where the data ended when the scan began: records appended since, by
  // this statement or another table over the same file, are not read.
  sqlite3_int64 end = 0;
  sqlite3_int64 rowid = 0;
  sqlite3_int64 unreadable = 0;  // values read as NULL because the driver could not read them
};

Table& TableOf(sqlite3_vtab* vtab) {
  return *reinterpret_cast<VTab*>(vtab)->table;
}
VCursor& CursorOf(sqlite3_vtab_cursor* cursor) {
  return *reinterpret_cast<VCursor*>(cursor);
}

int SetError(sqlite3_vtab* vtab, const std::string& message, int rc = SQLITE_ERROR) {
  sqlite3_free(vtab->zErrMsg);
  vtab->zErrMsg = sqlite3_mprintf("flatfile: %s", message.c_str());
  return rc;
}

int SqliteCode(uint16_t code) {
  switch (code) {
    case orm::kNoMemory:
      return SQLITE_NOMEM;
    case orm::kReadFailed:
    case orm::kWriteFailed:
    case orm::kFileInUse:
      return SQLITE_IOERR;
    default:
      return SQLITE_ERROR;
  }
}

int CodeError(sqlite3_vtab* vtab, uint16_t code) {
  return SetError(vtab, TableOf(vtab).Message(code), SqliteCode(code));
}

// Runs `body`; no exception leaves a module entry.
template <typename Body>
int Guarded(sqlite3_vtab* vtab, Body body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  } catch (...) {
    return vtab != nullptr ? SetError(vtab, "internal error") : SQLITE_ERROR;
  }
}

std::string QuotedName(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + '"';
}

int Connect(sqlite3* db, void*, int argc, const char* const* argv, sqlite3_vtab** out, char** errorOut) {
  *out = nullptr;
  try {
    TableOptions options;
    std::string error;
    // argv: module name, database name, table name, then the arguments.
    if (!ParseTableOptions(argc - 3, argv + 3, &options, &error)) {
      *errorOut = sqlite3_mprintf("flatfile: %s", error.c_str());
      return SQLITE_ERROR;
    }
    std::unique_ptr<Table> table;
    {
      EngineGuard guard;
      std::string loadError;
      uint16_t client = 0;
      if (!LoadDriver(&loadError) || !ClientFor(options.clientSettings, &client, &loadError)) {
        *errorOut = sqlite3_mprintf("flatfile: %s", loadError.c_str());
        return SQLITE_ERROR;
      }
      EngHostClientSelect(client);
      table = Table::Open(options, client, &error);
    }
    if (table == nullptr) {
      *errorOut = sqlite3_mprintf("flatfile: %s", error.c_str());
      return SQLITE_ERROR;
    }
    std::string declaration = "CREATE TABLE x(";
    for (const Column& c : table->columns()) declaration += QuotedName(c.name) + " " + SqlType(c) + ", ";
    declaration += std::string(kUnreadableColumn) + " INTEGER HIDDEN)";
    const int rc = sqlite3_declare_vtab(db, declaration.c_str());
    if (rc != SQLITE_OK) {
      *errorOut = sqlite3_mprintf("flatfile: %s: the columns cannot be declared: %s", table->path().c_str(),
                                  sqlite3_errmsg(db));
      EngineGuard guard(table->client());
      table.reset();
      return rc;
    }
    auto* vtab = new VTab{};
    vtab->table = std::move(table);
    *out = &vtab->base;
    return SQLITE_OK;
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  }
}

int Disconnect(sqlite3_vtab* vtab) {
  auto* v = reinterpret_cast<VTab*>(vtab);
  {
    EngineGuard guard(v->table->client());
    v->table.reset();
  }
  sqlite3_free(vtab->zErrMsg);
  delete v;
  return SQLITE_OK;
}

// The engine filter operator of a SQLite constraint, 0 when none.
uint16_t FilterOp(unsigned char op) {
  switch (op) {
    case SQLITE_INDEX_CONSTRAINT_EQ:
      return 1;
    case SQLITE_INDEX_CONSTRAINT_NE:
      return 2;
    case SQLITE_INDEX_CONSTRAINT_LT:
      return 3;
    case SQLITE_INDEX_CONSTRAINT_LE:
      return 4;
    case SQLITE_INDEX_CONSTRAINT_GT:
      return 5;
    case SQLITE_INDEX_CONSTRAINT_GE:
      return 6;
    default:
      return 0;
  }
}

// The filter operator that lets through at least every row of a delimited
// table that SQLite's `op` would, 0 when there is none; SQLite checks every
// row it gets. The filter image holds a text field's value without its
// trailing blanks, which a CSV text may keep: the image is then a prefix of
// the column's text made of it and blanks. Such a text passes =, < and <=
// whenever the column does; > and >= of an operand without bytes below the
// blank become >= (the text is never above the operand while its image is
// below); <> cannot be pushed (its image may equal the operand).
uint16_t DelimitedFilterOp(uint16_t op, const char* text, int length) {
  if (op == 1 || op == 3 || op == 4) return op;
  if (op == 2) return 0;
  for (int i = 0; i < length; ++i)
    if (static_cast<unsigned char>(text[i]) < ' ') return 0;
  return 6;
}

int BestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
  return Guarded(vtab, [&] {
    const Table& table = TableOf(vtab);
    const double records = table.recordEstimate() + 1.0;
    int idxNum = 0;
    for (int i = 0; i < info->nConstraint; ++i) {
      const auto& c = info->aConstraint[i];
      if (c.usable && c.iColumn == -1 && c.op == SQLITE_INDEX_CONSTRAINT_EQ) {
        info->aConstraintUsage[i].argvIndex = 1;
        info->aConstraintUsage[i].omit = 1;
        idxNum = kRowidLookup;
        info->estimatedCost = 1;
        info->estimatedRows = 1;
        info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
        break;
      }
    }
    if (idxNum == 0) {
      std::string plan;
      int argv = 0;
      double rows = records;
      const int columns = static_cast<int>(table.columns().size());
      for (int i = 0; i < info->nConstraint && table.pushdown(); ++i) {
        const auto& c = info->aConstraint[i];
        uint16_t op = FilterOp(c.op);
        if (!c.usable || op == 0 || c.iColumn < 0 || c.iColumn >= columns ||
            static_cast<size_t>(argv) >= kMaxPushdown)
          continue;
        const Column& column = table.columns()[static_cast<size_t>(c.iColumn)];
        if (column.physicalType != orm::kCharacter) continue;
        // The filter image cuts a delimited text to the field's width.
        if (!table.fixedFormat() && table.physical()[static_cast<size_t>(c.iColumn)].length > column.width)
          continue;
        const char* collation = sqlite3_vtab_collation(info, i);
        if (collation != nullptr && sqlite3_stricmp(collation, "BINARY") != 0) continue;
        // Constant text compares with the column as text whatever the other
        // side's affinity. Any other right side (a parameter, a column of a
        // join) pushes = only, which the filter then applies to text
        // values: a row the filter rejects has other bytes, so SQLite would
        // reject it too, and SQLite checks the rows it gets.
        sqlite3_value* rhs = nullptr;
        if (sqlite3_vtab_rhs_value(info, i, &rhs) == SQLITE_OK && rhs != nullptr) {
          if (sqlite3_value_type(rhs) != SQLITE_TEXT) continue;
          const char* text = reinterpret_cast<const char*>(sqlite3_value_text(rhs));
          const int length = sqlite3_value_bytes(rhs);
          if (length == 0 || text[length - 1] == ' ' || static_cast<int>(std::strlen(text)) != length)
            continue;
          if (table.textsTrimmed()) {
            // Exact: the filter image holds the column's text and blanks,
            // and a blank field is NULL to SQLite and empty text to the
            // filter, so =, > and >= of a non-empty operand reject it as
            // SQLite does.
            info->aConstraintUsage[i].omit = op == 1 || op == 5 || op == 6;
          } else {
            op = DelimitedFilterOp(op, text, length);
            if (op == 0) continue;
          }
        } else if (op != 1) {
          continue;
        }
        info->aConstraintUsage[i].argvIndex = ++argv;
        plan += std::to_string(c.iColumn) + ":" + std::to_string(op) + ";";
        rows = op == 1 ? rows / 10 : rows / 2;
      }
      if (!plan.empty()) {
        info->idxStr = sqlite3_mprintf("%s", plan.c_str());
        info->needToFreeIdxStr = 1;
      }
      // A filtered record costs the engine's comparison, not the fields'
      // conversions.
      info->estimatedCost = 10 + (plan.empty() ? records : records * 0.5);
      info->estimatedRows = static_cast<sqlite3_int64>(rows) + 1;
    }
    if (info->nOrderBy == 1 && info->aOrderBy[0].iColumn == -1) {
      info->orderByConsumed = 1;
      if (info->aOrderBy[0].desc) idxNum |= kBackward;
    }
    info->idxNum = idxNum;
    return SQLITE_OK;
  });
}

int Open(sqlite3_vtab* vtab, sqlite3_vtab_cursor** out) {
  return Guarded(vtab, [&] {
    Table& table = TableOf(vtab);
    auto c = std::make_unique<VCursor>();
    c->record.assign(static_cast<size_t>(table.recordBufferSize()) + 1, ' ');
    c->pristine = c->record;
    c->value.assign(table.valueBufferSize(), '\0');
    c->cells.resize(table.columns().size());
    EngineGuard guard(table.client());
    const uint16_t code = table.OpenCursor(&c->cursor);
    if (code != orm::kOk) return CodeError(vtab, code);
    *out = &c.release()->base;
    return SQLITE_OK;
  });
}

int Close(sqlite3_vtab_cursor* cursor) {
  VCursor* c = &CursorOf(cursor);
  Table& table = TableOf(cursor->pVtab);
  uint16_t code = orm::kOk;
  {
    EngineGuard guard(table.client());
    if (c->chooser != nullptr) code = c->chooser->ops->close(c->chooser);
    if (c->cursor != nullptr) {
      const uint16_t closed = c->cursor->ops->close(c->cursor);
      if (code == orm::kOk) code = closed;
    }
  }
  // The last cursor on a file writes the table's blocks back. SQLite does
  // not take a close's result, so a failure is logged: the statement that
  // wrote the records has flushed them already unless this reader kept the
  // file open.
  if (code != orm::kOk)
    sqlite3_log(SqliteCode(code), "flatfile: %s: %s (0x%04X)", table.path().c_str(), orm::ResultText(code),
                code);
  if (c->unreadable > 0)
    sqlite3_log(SQLITE_WARNING, "flatfile: %s: %lld unreadable values read as NULL", table.path().c_str(),
                c->unreadable);
  delete c;
  return SQLITE_OK;
}

// Keeps the text of field `field` (from 1) before a converter edits it: a
// fixed field's own bytes, or a delimited record once a row.
void Keep(VCursor& c, uint16_t field) {
  const Table& table = TableOf(c.base.pVtab);
  const Column& column = table.columns()[field - 1u];
  if (column.physicalType == orm::kCharacter) return;
  if (table.fixedFormat()) {
    std::memcpy(c.pristine.data() + column.offset, c.record.data() + column.offset, column.width);
  } else if (!c.pristineKept) {
    std::memcpy(c.pristine.data(), c.record.data(), c.record.size());
    c.pristineKept = true;
  }
}

// Puts back the text of field `field` (from 1) as it was read.
void Restore(VCursor& c, uint16_t field) {
  const Table& table = TableOf(c.base.pVtab);
  const Column& column = table.columns()[field - 1u];
  if (column.physicalType == orm::kCharacter) return;
  if (table.fixedFormat())
    std::memcpy(c.record.data() + column.offset, c.pristine.data() + column.offset, column.width);
  else
    std::memcpy(c.record.data(), c.pristine.data(), c.record.size());
}

// True when field `field` (from 1) read as blank holds text that is not
// blank: the driver could not read it. Call under the guard.
bool Unreadable(VCursor& c, uint16_t field) {
  orm::CursorObject* k = c.cursor;
  if (k->ops->setProperty(k, kPropTranslationMode, 0, 0) != orm::kOk) return false;
  uint16_t blank = 1;
  const uint16_t code = k->ops->getField(k, field, c.record.data(), c.value.data(), &blank);
  Restore(c, field);
  k->ops->setProperty(k, kPropTranslationMode, 2, 0);
  return code != orm::kOk || blank == 0;
}

// Reads field `field` (from 1) into the cursor's value buffer: 1 with a
// value, 0 for NULL (blank or unreadable), -1 on a driver failure in `code`.
int ReadField(VCursor& c, uint16_t field, bool* unreadable, uint16_t* code) {
  orm::CursorObject* k = c.cursor;
  uint16_t blank = 0;
  *unreadable = false;
  Keep(c, field);
  *code = k->ops->getField(k, field, c.record.data(), c.value.data(), &blank);
  Restore(c, field);
  if (*code == orm::kInvalidArgument || *code == orm::kOutOfRange) return -1;
  if (*code != orm::kOk) {
    *unreadable = true;
    return 0;
  }
  if (blank != 0) {
    *unreadable = Unreadable(c, field);
    return 0;
  }
  return 1;
}

// A new record is about to be, or has been, read into `record`: none of
// its columns is read yet.
void NewRecord(VCursor& c) {
  ++c.recordNumber;
  c.pristineKept = false;
  c.recordRead = true;
}

// The cell of column `i` of the current record, read now unless it was
// already. Call under the guard.
Cell& ReadCell(VCursor& c, size_t i) {
  Cell& cell = c.cells[i];
  if (cell.record == c.recordNumber) return cell;
  cell.got = ReadField(c, static_cast<uint16_t>(i + 1), &cell.unreadable, &cell.code);
  if (cell.got > 0) SqlValueFromEngine(TableOf(c.base.pVtab).columns()[i], c.value.data(), &cell.value);
  cell.record = c.recordNumber;
  return cell;
}

// Reads the columns that every row so far was asked for with the row, so
// that asking for them takes no guard. A failure stays in its cell and
// is the result of the column when SQLite asks for it. Call under the
// guard.
void ReadWithRow(VCursor& c) {
  for (uint64_t m = c.readWithRow; m != 0; m &= m - 1) ReadCell(c, static_cast<size_t>(std::countr_zero(m)));
}

// Before a move: what the row left asked for narrows the columns read
// with the rows.
void EndRow(VCursor& c) {
  if (c.delivered) {
    c.readWithRow = c.learned ? (c.readWithRow & c.asked) : c.asked;
    c.learned = true;
  }
  c.asked = 0;
  c.delivered = false;
}

// Reads the record of a row the chooser took without it. Call under the
// guard.
uint16_t ReadChosenRecord(VCursor& c) {
  orm::CursorObject* r = c.cursor;
  NewRecord(c);
  uint16_t code = r->ops->setToBookmark(r, &c.chosen);
  if (code == orm::kOk) code = r->ops->currentRecord(r, 0, c.record.data(), nullptr);
  if (code != orm::kOk) c.recordRead = false;  // read again when asked again
  return code;
}

// True when filter operator `op` holds for a comparison's `order`.
bool Holds(uint16_t op, int order) {
  switch (op) {
    case 1:
      return order == 0;
    case 2:
      return order != 0;
    case 3:
      return order < 0;
    case 4:
      return order <= 0;
    case 5:
      return order > 0;
    default:
      return order >= 0;
  }
}

// True when the record read holds a row that every comparison of the
// chooser's filters lets through, compared as SQLite compares text; false
// with `*code` set when a field cannot be read. Call under the guard.
bool PassesComparisons(VCursor& c, uint16_t* code) {
  const Table& table = TableOf(c.base.pVtab);
  *code = orm::kOk;
  for (const auto& [column, op, operand] : c.chosenBy) {
    bool unreadable = false;
    const int got = ReadField(c, static_cast<uint16_t>(column + 1), &unreadable, code);
    if (got <= 0) {
      // NULL passes no comparison; only a failure to read is the step's.
      if (got == 0) *code = orm::kOk;
      return false;
    }
    const size_t length = strnlen(c.value.data(), table.columns()[column].valueLength);
    int order = std::memcmp(c.value.data(), operand.data(), std::min(length, operand.size()));
    if (order == 0) order = length < operand.size() ? -1 : (length > operand.size() ? 1 : 0);
    if (!Holds(op, order)) return false;
  }
  return true;
}

// Steps the chooser to the next row its filters let through and reads
// that record with the plain cursor. A record the filters cannot judge (a
// value the filter image cannot hold, memory running short) is read by the
// plain cursor and compared here; the plain cursor's failure is the
// step's. Call under the guard.
uint16_t ChooseStep(VCursor& c) {
  orm::CursorObject* k = c.chooser;
  orm::CursorObject* r = c.cursor;
  for (;;) {
    uint16_t code =
        c.backward ? k->ops->priorRecord(k, 0, nullptr, nullptr) : k->ops->nextRecord(k, 0, nullptr, nullptr);
    if (code == orm::kEndOfTable || code == orm::kBeginOfTable) return code;
    orm::Bookmark mark{};
    const uint16_t got = k->ops->getBookmark(k, &mark);
    if (got != orm::kOk) return got;
    if (code == orm::kOk) {
      if (c.recordless) {
        c.chosen = mark;
        c.recordRead = false;
        return orm::kOk;
      }
      code = r->ops->setToBookmark(r, &mark);
      return code == orm::kOk ? r->ops->currentRecord(r, 0, c.record.data(), nullptr) : code;
    }
    // The chooser stands at the start of the record it could not judge.
    NewRecord(c);
    code = r->ops->setToBookmark(r, &mark);
    if (code == orm::kOk) code = r->ops->nextRecord(r, 0, c.record.data(), nullptr);
    if (code == orm::kOk) code = r->ops->getBookmark(r, &mark);
    if (code == orm::kOk) code = k->ops->setToBookmark(k, &mark);
    if (code != orm::kOk) return code;
    const bool passes = PassesComparisons(c, &code);
    if (code != orm::kOk || passes) return code;
  }
}

// Moves to the next row of the scan and reads the columns read with the
// rows. Call under the guard.
int Step(VCursor& c) {
  orm::CursorObject* k = c.cursor;
  NewRecord(c);
  uint16_t code = c.choosing   ? ChooseStep(c)
                  : c.backward ? k->ops->priorRecord(k, 0, c.record.data(), nullptr)
                               : k->ops->nextRecord(k, 0, c.record.data(), nullptr);
  if (code == orm::kEndOfTable || code == orm::kBeginOfTable) {
    c.eof = true;
    return SQLITE_OK;
  }
  orm::Bookmark mark = c.chosen;
  if (code == orm::kOk && c.recordRead) code = k->ops->getBookmark(k, &mark);
  if (code != orm::kOk) {
    c.eof = true;
    return CodeError(c.base.pVtab, code);
  }
  c.rowid = mark.position.get();
  c.eof = !c.backward && c.rowid > c.end;
  c.delivered = !c.eof;
  if (c.delivered && c.readWithRow != 0) {
    if (!c.recordRead && (code = ReadChosenRecord(c)) != orm::kOk) {
      c.eof = true;
      return CodeError(c.base.pVtab, code);
    }
    ReadWithRow(c);
  }
  return SQLITE_OK;
}

// The record whose line ends at `rowid`, if there is one. Call under the guard.
int SeekRowid(VCursor& c, sqlite3_value* value) {
  c.eof = true;
  if (sqlite3_value_numeric_type(value) != SQLITE_INTEGER) return SQLITE_OK;
  const sqlite3_int64 rowid = sqlite3_value_int64(value);
  bool found = false;
  NewRecord(c);
  const uint16_t code = SeekRecordEnd(c.cursor, rowid, c.record.data(), &found);
  if (code != orm::kOk) return CodeError(c.base.pVtab, code);
  c.eof = !found;
  c.rowid = rowid;
  c.delivered = found;
  if (found) ReadWithRow(c);
  return SQLITE_OK;
}

// The comparisons of the plan ("column:op;" each) whose value is text.
void PlannedComparisons(const char* plan, int argc, sqlite3_value** argv, std::vector<Comparison>* out) {
  out->clear();
  int arg = 0;
  for (const char* p = plan; p != nullptr && *p != '\0' && arg < argc; ++arg) {
    char* end = nullptr;
    const long column = std::strtol(p, &end, 10);
    const long op = std::strtol(end + 1, &end, 10);
    p = end + 1;
    sqlite3_value* value = argv[arg];
    if (sqlite3_value_type(value) != SQLITE_TEXT) continue;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    out->push_back({static_cast<size_t>(column), static_cast<uint16_t>(op), text,
                    static_cast<size_t>(sqlite3_value_bytes(value))});
  }
}

// Adds and activates an engine filter on the bytes at `offset`.
uint16_t AddFilter(orm::CursorObject* k, const Comparison& comparison, uint16_t offset, uint16_t width,
                   std::vector<char>* scratch) {
  std::vector<char>& block = *scratch;
  block.assign(offsetof(orm::FilterExpression, operand) + comparison.length + 1, '\0');
  auto* expr = reinterpret_cast<orm::FilterExpression*>(block.data());
  expr->kind = 1;
  expr->length = static_cast<uint16_t>(block.size());
  expr->offset = offset;
  expr->width = width;
  expr->op = comparison.op;
  std::memcpy(block.data() + offsetof(orm::FilterExpression, operand), comparison.text, comparison.length);
  orm::FilterNode* handle = nullptr;
  uint16_t code = k->ops->addFilter(k, 0, 0, 0, block.data(), nullptr, &handle);
  if (code == orm::kOk) code = k->ops->activateFilter(k, handle);
  return code;
}

// Sets the chooser up for the comparisons on a delimited table: a field map
// of the compared columns, whose image offsets its descriptors give, and a
// filter each. An operand ending in a blank is left to SQLite: a CSV text
// may end in blanks, which the filter image drops. Call under the guard.
uint16_t SetUpChooser(VCursor& c, const std::vector<Comparison>& comparisons) {
  const Table& table = TableOf(c.base.pVtab);
  std::vector<size_t>& mapped = c.mapped;
  std::vector<const Comparison*>& pushed = c.pushed;
  mapped.clear();
  pushed.clear();
  for (const Comparison& comparison : comparisons) {
    if (comparison.length == 0 || comparison.text[comparison.length - 1] == ' ') continue;
    pushed.push_back(&comparison);
    if (std::find(mapped.begin(), mapped.end(), comparison.column) == mapped.end())
      mapped.push_back(comparison.column);
  }
  c.choosing = !pushed.empty();
  if (!c.choosing) return orm::kOk;
  c.chosenBy.resize(pushed.size());
  for (size_t i = 0; i < pushed.size(); ++i) {
    auto& [column, op, operand] = c.chosenBy[i];
    column = pushed[i]->column;
    op = pushed[i]->op;
    operand.assign(pushed[i]->text, pushed[i]->length);
  }
  uint16_t code = orm::kOk;
  // A map is set once on a cursor: other columns need a new chooser.
  if (c.chooser != nullptr && c.chooserColumns != mapped) {
    code = c.chooser->ops->close(c.chooser);
    c.chooser = nullptr;
    if (code != orm::kOk) return code;
  }
  if (c.chooser == nullptr) {
    if ((code = table.OpenCursor(&c.chooser, true)) != orm::kOk) {
      c.chooser = nullptr;
      return code;
    }
    std::vector<orm::FieldDesc> map;
    for (size_t column : mapped) map.push_back(table.physical()[column]);
    c.chooserDescs.assign(map.size(), orm::FieldDesc{});
    code = c.chooser->ops->setFieldMap(c.chooser, static_cast<uint16_t>(map.size()), map.data());
    if (code == orm::kOk) code = c.chooser->ops->getFieldDescs(c.chooser, c.chooserDescs.data());
    // The filter image is made in logical mode: a chooser in it spares the
    // switch there and back for every record.
    if (code == orm::kOk) code = c.chooser->ops->setProperty(c.chooser, kPropTranslationMode, 2, 0);
    if (code != orm::kOk) {
      c.chooser->ops->close(c.chooser);
      c.chooser = nullptr;
      return code;
    }
    c.chooserColumns = mapped;
  }
  orm::CursorObject* k = c.chooser;
  const std::vector<orm::FieldDesc>& descs = c.chooserDescs;
  code = k->ops->dropFilter(k, nullptr);
  for (size_t i = 0; i < pushed.size() && code == orm::kOk; ++i) {
    const size_t at =
        static_cast<size_t>(std::find(mapped.begin(), mapped.end(), pushed[i]->column) - mapped.begin());
    code = AddFilter(k, *pushed[i], descs[at].offset, descs[at].length, &c.filterBlock);
  }
  if (code != orm::kOk) c.choosing = false;
  return code;
}

// Adds the engine filters of the plan: on the plain cursor for a fixed
// table, whose records are the image the filters read; on the chooser for
// a delimited one. Call under the guard.
uint16_t AddFilters(VCursor& c, const char* plan, int argc, sqlite3_value** argv) {
  const Table& table = TableOf(c.base.pVtab);
  PlannedComparisons(plan, argc, argv, &c.comparisons);
  if (!table.fixedFormat()) return SetUpChooser(c, c.comparisons);
  for (const Comparison& comparison : c.comparisons) {
    const Column& col = table.columns()[comparison.column];
    const uint16_t code = AddFilter(c.cursor, comparison, col.offset, col.width, &c.filterBlock);
    if (code != orm::kOk) return code;
  }
  return orm::kOk;
}

int Filter(sqlite3_vtab_cursor* cursor, int idxNum, const char* idxStr, int argc, sqlite3_value** argv) {
  return Guarded(cursor->pVtab, [&] {
    VCursor& c = CursorOf(cursor);
    EngineGuard guard(TableOf(cursor->pVtab).client());
    orm::CursorObject* k = c.cursor;
    EndRow(c);
    c.eof = true;
    c.backward = (idxNum & kBackward) != 0;
    c.single = (idxNum & kRowidLookup) != 0;
    c.choosing = false;
    c.recordless = false;
    NewRecord(c);
    uint16_t code = k->ops->dropFilter(k, nullptr);
    if (code != orm::kOk) return CodeError(cursor->pVtab, code);
    if (c.single) return SeekRowid(c, argv[0]);
    if ((code = AddFilters(c, idxStr, argc, argv)) != orm::kOk) return CodeError(cursor->pVtab, code);
    const Table& table = TableOf(cursor->pVtab);
    c.recordless = c.choosing && !table.fixedFormat() && table.textsTrimmed();
    orm::Bookmark end{};
    code = k->ops->setToEnd(k);
    if (code == orm::kOk) code = k->ops->getBookmark(k, &end);
    if (code == orm::kOk && !c.backward) code = k->ops->setToBeginning(k);
    if (code == orm::kOk && c.choosing)
      code = c.backward ? c.chooser->ops->setToEnd(c.chooser) : c.chooser->ops->setToBeginning(c.chooser);
    if (code != orm::kOk) return CodeError(cursor->pVtab, code);
    c.end = end.position.get();
    return Step(c);
  });
}

int Next(sqlite3_vtab_cursor* cursor) {
  return Guarded(cursor->pVtab, [&] {
    VCursor& c = CursorOf(cursor);
    EngineGuard guard(TableOf(cursor->pVtab).client());
    EndRow(c);
    if (c.single) {
      c.eof = true;
      return SQLITE_OK;
    }
    return Step(c);
  });
}

int Eof(sqlite3_vtab_cursor* cursor) {
  return CursorOf(cursor).eof ? 1 : 0;
}

int ColumnIn(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int i) {
  VCursor& c = CursorOf(cursor);
  const Table& table = TableOf(cursor->pVtab);
  const size_t count = table.columns().size(), at = static_cast<size_t>(i);
  // An UPDATE asks for the old values of the columns it does not change:
  // they keep their text.
  if (sqlite3_vtab_nochange(context)) return SQLITE_OK;
  // The hidden column counts the row's unreadable values, up to a failure.
  const bool all = at == count;
  bool read = c.recordRead;
  for (size_t f = all ? 0 : at; read && f < (all ? count : at + 1); ++f) {
    if (c.cells[f].record != c.recordNumber)
      read = false;
    else if (c.cells[f].got < 0)
      break;
  }
  if (!read) {
    EngineGuard guard(table.client());
    if (!c.recordRead) {
      const uint16_t code = ReadChosenRecord(c);
      if (code != orm::kOk) return CodeError(cursor->pVtab, code);
    }
    for (size_t f = all ? 0 : at; f < (all ? count : at + 1); ++f)
      if (ReadCell(c, f).got < 0) break;
  }
  if (all) {
    int unreadable = 0;
    for (size_t f = 0; f < count; ++f) {
      const Cell& cell = c.cells[f];
      if (cell.got < 0) return CodeError(cursor->pVtab, cell.code);
      unreadable += cell.unreadable ? 1 : 0;
    }
    sqlite3_result_int(context, unreadable);
    return SQLITE_OK;
  }
  if (at < 64) c.asked |= uint64_t{1} << at;
  const Cell& cell = c.cells[at];
  if (cell.got < 0) return CodeError(cursor->pVtab, cell.code);
  if (cell.got == 0) {
    c.unreadable += cell.unreadable ? 1 : 0;
    sqlite3_result_null(context);
    return SQLITE_OK;
  }
  ResultFromSqlValue(context, cell.value);
  return SQLITE_OK;
}

[[gnu::noinline]] int ColumnGuarded(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int i) {
  return Guarded(cursor->pVtab, [&] { return ColumnIn(cursor, context, i); });
}

int Column(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int i) {
  // A value read with the row: no guard, no engine call.
  VCursor& c = CursorOf(cursor);
  const size_t at = static_cast<size_t>(i);
  if (at < c.cells.size() && c.recordRead) {
    const Cell& cell = c.cells[at];
    if (cell.record == c.recordNumber && cell.got > 0 && !sqlite3_vtab_nochange(context)) {
      if (at < 64) c.asked |= uint64_t{1} << at;
      ResultFromSqlValue(context, cell.value);
      return SQLITE_OK;
    }
  }
  return ColumnGuarded(cursor, context, i);
}

int Rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid) {
  *rowid = CursorOf(cursor).rowid;
  return SQLITE_OK;
}

int Update(sqlite3_vtab* vtab, int argc, sqlite3_value** argv, sqlite3_int64* rowid) {
  return Guarded(vtab, [&] {
    Table& table = TableOf(vtab);
    if (argc == 1)
      return SetError(vtab,
                      table.path() + ": DELETE is not possible: a text table has no deletion of records");
    std::string error;
    EngineGuard guard(table.client());
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
      if (sqlite3_value_type(argv[1]) != SQLITE_NULL)
        return SetError(
            vtab, table.path() + ": a rowid cannot be given: it is the place of the record in the file");
      return table.Insert(argv + 2, rowid, &error) ? SQLITE_OK : SetError(vtab, error);
    }
    if (sqlite3_value_int64(argv[0]) != sqlite3_value_int64(argv[1]))
      return SetError(vtab,
                      table.path() + ": the rowid cannot change: it is the place of the record in the file");
    return table.Update(sqlite3_value_int64(argv[0]), argv + 2, &error) ? SQLITE_OK : SetError(vtab, error);
  });
}

// Statement and transaction ends write the table's blocks back.
int Flush(sqlite3_vtab* vtab) {
  return Guarded(vtab, [&] {
    Table& table = TableOf(vtab);
    EngineGuard guard(table.client());
    std::string error;
    return table.Flush(&error) ? SQLITE_OK : SetError(vtab, error, SQLITE_IOERR);
  });
}

int Begin(sqlite3_vtab*) {
  return SQLITE_OK;
}
int Commit(sqlite3_vtab* vtab) {
  return Flush(vtab);
}
int Savepoint(sqlite3_vtab*, int) {
  return SQLITE_OK;
}
int Release(sqlite3_vtab* vtab, int) {
  return Flush(vtab);
}

sqlite3_module MakeModule() {
  sqlite3_module m{};
  m.iVersion = 2;
  m.xCreate = Connect;
  m.xConnect = Connect;
  m.xBestIndex = BestIndex;
  m.xDisconnect = Disconnect;
  m.xDestroy = Disconnect;  // DROP TABLE keeps the files
  m.xOpen = Open;
  m.xClose = Close;
  m.xFilter = Filter;
  m.xNext = Next;
  m.xEof = Eof;
  m.xColumn = Column;
  m.xRowid = Rowid;
  m.xUpdate = Update;
  m.xBegin = Begin;
  m.xSync = Flush;
  m.xCommit = Commit;
  m.xRollback = Flush;  // written records cannot be taken back; they are written out
  m.xSavepoint = Savepoint;
  m.xRelease = Release;
  m.xRollbackTo = Savepoint;
  return m;
}

const sqlite3_module kModule = MakeModule();

}  // namespace
}  // namespace sqlmod

extern "C" ORM_EXPORT int sqlite3_flatfile_init(sqlite3* db, char** errorOut,
                                                const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  try {
    std::string error;
    {
      sqlmod::EngineGuard guard;
      if (!sqlmod::LoadDriver(&error)) {
        *errorOut = sqlite3_mprintf("flatfile: %s", error.c_str());
        return SQLITE_ERROR;
      }
    }
    const int rc = sqlite3_create_module_v2(db, "flatfile", &sqlmod::kModule, nullptr, nullptr);
    return rc == SQLITE_OK ? SQLITE_OK_LOAD_PERMANENTLY : rc;
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  }
}
