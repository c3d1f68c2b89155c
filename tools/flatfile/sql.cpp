// `flatfile sql`: SQL over text tables in an in-memory SQLite database. The
// extension libflatfile.so from the tool's library directory provides the
// virtual-table module; each named file becomes a table named after its base
// name, opened with the table and client format flags as module options.
//
// The aligned output holds at most its first 100 rows to size its columns,
// then streams; a later value wider than its column is cut with "…".
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine.h"
#include "output.h"
#include "session.h"
#include "verbs.h"

namespace tool {
namespace {

// Loads an SQLite extension into an in-memory database, creates one virtual table per named file
// and runs the given SQL text statement by statement. Each statement goes through Run, which
// converts its columns to Cells and passes them to a row writer. The csv, tsv and json writers get
// rows at once; aligned output first holds this many to measure them. The order is fixed: engine,
// database, extension, tables, statements. The first failure is reported and ends the command.
constexpr size_t kSizingRows = 100;

// Doubles the quote character inside the text, as SQL requires for literals and identifiers alike:
// O'Brien in single quotes becomes 'O''Brien'.
std::string Quoted(const std::string& text, char quote) {
  std::string out(1, quote);
  for (char c : text) {
    if (c == quote) out += quote;
    out += c;
  }
  return out + quote;
}

// A table name from a file name: its base name without extension.
std::string TableName(const std::string& path) {
  // Only the last extension goes: data/orders.v2.txt gives orders.v2. Files sharing a base name
  // collide, and the second CREATE fails.
  return std::filesystem::path(path).stem().string();
}

Cell CellOf(sqlite3_stmt* statement, int i, bool json) {
  switch (sqlite3_column_type(statement, i)) {
    case SQLITE_NULL:
      return {json ? "null" : "", false};
    case SQLITE_INTEGER:
      return {std::to_string(sqlite3_column_int64(statement, i)), true};
    case SQLITE_FLOAT: {
      char text[64];
      std::snprintf(text, sizeof text, "%.15g", sqlite3_column_double(statement, i));
      return {text, true};
    }
    default: {
      // The text is fetched before its byte count, because the fetch may convert the value and
      // change its size. The count keeps embedded NULs, and a null pointer is replaced before the
      // string is built.
      const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
      std::string text(bytes != nullptr ? bytes : "",
                       static_cast<size_t>(sqlite3_column_bytes(statement, i)));
      return {json ? JsonString(text) : text, false};
    }
  }
}

// Runs one prepared statement and writes its rows.
bool Run(sqlite3* db, sqlite3_stmt* statement, const std::string& format, std::string* error) {
  const int columns = sqlite3_column_count(statement);
  std::vector<std::string> names;
  for (int i = 0; i < columns; ++i) names.emplace_back(sqlite3_column_name(statement, i));
  const bool json = format == "json";
  std::unique_ptr<RowWriter> writer;
  std::vector<std::vector<Cell>> held;
  if (format == "csv") writer = CsvWriter(',');
  if (format == "tsv") writer = TsvWriter();
  if (json) writer = JsonWriter();
  // Statements that return no columns, such as CREATE, write neither header nor footer.
  if (writer != nullptr && columns > 0) writer->Begin(names);
  // Creates the aligned writer from the names and held rows, then writes them. Once it has run,
  // writer is set and later rows bypass `held`.
  auto flushHeld = [&] {
    std::vector<size_t> widths;
    for (int i = 0; i < columns; ++i) widths.push_back(DisplayWidth(names[i]));
    for (const auto& row : held)
      for (int i = 0; i < columns; ++i) widths[i] = std::max(widths[i], DisplayWidth(row[i].text));
    writer = AlignedWriter(widths);
    writer->Begin(names);
    for (const auto& row : held) writer->Row(row);
    held.clear();
  };
  std::vector<Cell> cells(static_cast<size_t>(columns));
  int step = 0;
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
    for (int i = 0; i < columns; ++i) cells[static_cast<size_t>(i)] = CellOf(statement, i, json);
    if (writer != nullptr) {
      writer->Row(cells);
    } else {
      held.push_back(cells);
      if (held.size() == kSizingRows) flushHeld();
    }
  }
  // A null writer here means fewer than kSizingRows rows came: with 30, the columns are sized from
  // all 30. An empty result still prints its names.
  if (writer == nullptr && columns > 0) flushHeld();
  if (writer != nullptr && columns > 0) writer->End();
  std::fflush(stdout);
  // The loop also ends on an error, so only SQLITE_DONE means the rows are complete; those already
  // written stay in the output.
  if (step != SQLITE_DONE) {
    *error = sqlite3_errmsg(db);
    return false;
  }
  return true;
}

}  // namespace

int Sql(const SqlOptions& options) {
  std::string error;
  if (LoadEngine(&error) == nullptr) {
    ReportError(error);
    return kExitFailed;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
    ReportError(std::string("sql: cannot open an in-memory database: ") + sqlite3_errmsg(db));
    // SQLite usually hands back a handle even when opening fails, and it must be closed, after its
    // message has been read.
    sqlite3_close(db);
    return kExitFailed;
  }
  // Closes the database on every later return. Statements must be finalized by then, or
  // sqlite3_close refuses.
  struct Closer {
    sqlite3* db;
    ~Closer() { sqlite3_close(db); }
  } closer{db};
  // Extension loading is off by default, so this has to precede the load. It enables the C call
  // only, not the SQL function load_extension().
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 1, nullptr);
  const std::string dir = LibraryDirectory();
  const std::string extension = (dir.empty() ? std::string() : dir + "/") + "libflatfile.so";
  char* message = nullptr;
  if (sqlite3_load_extension(db, extension.c_str(), "sqlite3_flatfile_init", &message) != SQLITE_OK) {
    ReportError("sql: cannot load the SQLite extension " + extension + ": " + (message ? message : "") +
                (dir.empty() ? "" : " (looked in " + dir + ")"));
    sqlite3_free(message);
    return kExitFailed;
  }
  // The tables' files: in one directory, the tool works there and names
  // them by their base names, which keeps deep paths short.
  std::vector<std::string> paths;
  // Made absolute before the chdir below, which would change what a relative path refers to.
  for (const std::string& file : options.files) paths.push_back(AbsolutePath(file));
  bool oneDirectory = !paths.empty();
  for (const std::string& p : paths)
    oneDirectory &= std::filesystem::path(p).parent_path() == std::filesystem::path(paths[0]).parent_path();
  // If the change of directory fails, the tables are simply named by their absolute paths.
  if (oneDirectory && ::chdir(std::filesystem::path(paths[0]).parent_path().c_str()) != 0)
    oneDirectory = false;
  // Collects only the options that were given, each with a leading comma so that it can follow the
  // path: , separator=';', header='yes'.
  std::string settings;
  const TableOptions& t = options.tableOptions;
  const std::pair<const char*, const std::string*> tableSettings[] = {
      {"type", &t.type},       {"separator", &t.separator}, {"delimiter", &t.delimiter},
      {"dialect", &t.dialect}, {"header", &t.header},       {"layout", &t.layout}};
  for (const auto& [name, value] : tableSettings)
    if (!value->empty()) settings += std::string(", ") + name + "=" + Quoted(*value, '\'');
  for (const auto& [name, value] : options.formats) settings += ", " + name + "=" + Quoted(value, '\'');
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string path = oneDirectory ? std::filesystem::path(paths[i]).filename().string() : paths[i];
    const std::string create = "CREATE VIRTUAL TABLE " + Quoted(TableName(paths[i]), '"') +
                               " USING flatfile(" + Quoted(path, '\'') + settings + ")";
    if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      ReportError(options.files[i] + ": " + (message ? message : "cannot be opened"));
      sqlite3_free(message);
      return kExitFailed;
    }
  }
  const char* sql = options.sql.c_str();
  while (*sql != '\0') {
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, &tail) != SQLITE_OK) {
      ReportError(std::string("sql: ") + sqlite3_errmsg(db));
      return kExitFailed;
    }
    // Moves on to the text after this statement, so several separated by semicolons run in order.
    // A mistake in a later one shows only after the earlier ones have run.
    sql = tail;
    if (statement == nullptr) continue;  // blanks or a comment
    const bool ok = Run(db, statement, options.format, &error);
    sqlite3_finalize(statement);
    if (!ok) {
      ReportError("sql: " + error);
      return kExitFailed;
    }
  }
  return kExitOk;
}

}  // namespace tool
