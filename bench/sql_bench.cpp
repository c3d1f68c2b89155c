// The SQL module against the driver it runs on: SELECT count(*),
// sum(AMOUNT) and a filtered count through the flatfile virtual table,
// beside the driver's own logical scan that reads the same fields, and
// beside SQLite reading the same rows from an in-memory table (the data
// imported once before the runs). The benchmarks register themselves, so
// the program's main needs no change.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_tables.h"
#include "orm/records.h"
#include "orm/result_codes.h"

namespace bench {
namespace {

constexpr uint16_t kAmountField = 4, kCityField = 3;
const char* const kCity = "Another town";

void Fail(const char* what, sqlite3* db) {
  std::fprintf(stderr, "%s: %s\n", what, db != nullptr ? sqlite3_errmsg(db) : "no connection");
  std::abort();
}

void Exec(sqlite3* db, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sql.c_str(), db);
}

// One connection per format with the table as "t" (and as "u" without
// engine filters) and, made on first use,
// its rows imported into the in-memory table "m".
sqlite3* Connection(Format format, bool imported) {
  static std::map<Format, sqlite3*> connections;
  static std::map<Format, bool> done;
  sqlite3*& db = connections[format];
  if (db == nullptr) {
    const BenchTable& t = Table(format);
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) Fail("open", db);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 1, nullptr);
    if (sqlite3_load_extension(db, ORM_LIB_DIR "/libflatfile", nullptr, nullptr) != SQLITE_OK)
      Fail("load", db);
    Exec(db, "CREATE VIRTUAL TABLE t USING flatfile('" + t.table.dataPath + "')");
    Exec(db, "CREATE VIRTUAL TABLE u USING flatfile('" + t.table.dataPath + "', pushdown=no)");
  }
  if (imported && !done[format]) {
    Exec(db, "CREATE TABLE m AS SELECT * FROM t");
    done[format] = true;
  }
  return db;
}

void Query(benchmark::State& state, Format format, const std::string& sql, bool imported, int64_t expected) {
  sqlite3* db = Connection(format, imported);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) Fail(sql.c_str(), db);
  for (auto _ : state) {
    if (sqlite3_step(stmt) != SQLITE_ROW) Fail(sql.c_str(), db);
    if (sqlite3_column_int64(stmt, 0) != expected) Fail("wrong count", db);
    benchmark::DoNotOptimize(sqlite3_column_double(stmt, sqlite3_column_count(stmt) - 1));
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  CountTable(state, Table(format));
}

int64_t CityCount() {
  int64_t n = 0;
  for (uint32_t i = 0; i < Rows(); ++i) n += std::strcmp(Row(i).city, kCity) == 0 ? 1 : 0;
  return n;
}

void SqlSum(benchmark::State& state, Format format) {
  Query(state, format, "SELECT count(*), sum(AMOUNT) FROM t", false, Rows());
}
void SqlFiltered(benchmark::State& state, Format format) {
  Query(state, format, std::string("SELECT count(*) FROM t WHERE CITY = '") + kCity + "'", false,
        CityCount());
}
void SqlNotPushed(benchmark::State& state, Format format) {
  Query(state, format, std::string("SELECT count(*) FROM u WHERE CITY = '") + kCity + "'", false,
        CityCount());
}
void MemorySum(benchmark::State& state, Format format) {
  Query(state, format, "SELECT count(*), sum(AMOUNT) FROM m", true, Rows());
}
void MemoryFiltered(benchmark::State& state, Format format) {
  Query(state, format, std::string("SELECT count(*) FROM m WHERE CITY = '") + kCity + "'", true, CityCount());
}

// The driver's own logical scan reading the field the query needs.
void DriverScan(benchmark::State& state, Format format, uint16_t field, bool filtered) {
  BenchTable& t = Table(format);
  orm::CursorObject* cursor = OpenCursor(t, t.table.dataPath, kLogical);
  const orm::CursorOpsTable* ops = cursor->ops;
  std::vector<char> record(RecordBufferSize(cursor) + 1u);
  char value[64];
  const int64_t expected = filtered ? CityCount() : Rows();
  for (auto _ : state) {
    int64_t count = 0;
    double sum = 0;
    ops->setToBeginning(cursor);
    while (ops->nextRecord(cursor, 0, record.data(), nullptr) == orm::kOk) {
      uint16_t blank = 0;
      ops->getField(cursor, field, record.data(), value, &blank);
      if (filtered) {
        count += std::strcmp(value, kCity) == 0 ? 1 : 0;
      } else {
        double amount = 0;
        std::memcpy(&amount, value, sizeof amount);
        sum += amount;
        ++count;
      }
    }
    if (count != expected) Require(1, 0, "driver scan miscounted");
    benchmark::DoNotOptimize(sum);
  }
  ops->close(cursor);
  CountTable(state, t);
}
void DriverSum(benchmark::State& state, Format format) {
  DriverScan(state, format, kAmountField, false);
}
void DriverFiltered(benchmark::State& state, Format format) {
  DriverScan(state, format, kCityField, true);
}

const bool kRegistered = [] {
  for (Format format : {Format::kFixed, Format::kDelimited}) {
    const std::string f = FormatName(format);
    Register("sql-sum/" + f, SqlSum, format);
    Register("driver-sum/" + f, DriverSum, format);
    Register("memory-sum/" + f, MemorySum, format);
    Register("sql-filtered/" + f, SqlFiltered, format);
    Register("driver-filtered/" + f, DriverFiltered, format);
    Register("memory-filtered/" + f, MemoryFiltered, format);
    // Throughput ratios: 0.67 is the module taking at most 1.5 times the
    // driver's time.
    Ratio("sql count+sum, " + f + " / driver scan", "sql-sum/" + f, "driver-sum/" + f, 0.67);
    Ratio("sql filtered count, " + f + " / driver scan", "sql-filtered/" + f, "driver-filtered/" + f, 0.67);
    Ratio("sql count+sum, " + f + " / in-memory sqlite", "sql-sum/" + f, "memory-sum/" + f, 0);
    Ratio("sql filtered count, " + f + " / in-memory sqlite", "sql-filtered/" + f, "memory-filtered/" + f, 0);
  }
  // Engine filters against SQLite checking every row itself.
  for (Format format : {Format::kFixed, Format::kDelimited}) {
    const std::string f = FormatName(format);
    Register("sql-not-pushed/" + f, SqlNotPushed, format);
    Ratio("sql filtered count, " + f + ", pushed / not pushed", "sql-filtered/" + f, "sql-not-pushed/" + f,
          0);
  }
  return true;
}();

}  // namespace
}  // namespace bench
