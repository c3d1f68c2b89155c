// Tables whose schema has many fields: opening one, writing its schema
// (at create and for the open table) and mapping all of its fields by name.
// The time of each should grow in proportion to the number of field entries
// (a map: n log n); the complexity fit at the end of each run says how it
// grows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "orm/host_api.h"
#include "orm/result_codes.h"
#include "orm/tables.h"
#include "orm/type_codes.h"

namespace {

// A fixed table of n one-character fields, one line long, in a directory of
// its own that goes with the object.
struct WideTable {
  std::string directory;
  std::string dataPath;

  explicit WideTable(int64_t fields) {
    char pattern[] = "/tmp/ormflt-bench-XXXXXX";
    directory = ::mkdtemp(pattern);
    dataPath = directory + "/wide.txt";
    std::ofstream schema(directory + "/wide.sch", std::ios::binary);
    schema << "[WIDE]\r\nFiletype=Fixed\r\n";
    for (int64_t i = 1; i <= fields; ++i)
      schema << "Field" << i << "=F" << i << ",Char,01,00," << i - 1 << "\r\n";
    std::ofstream data(dataPath, std::ios::binary);
    data << std::string(static_cast<size_t>(fields), 'x') << "\r\n";
  }
  ~WideTable() {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
};

// The driver, the table's database and the table opened once.
struct OpenWideTable {
  WideTable table;
  orm::DriverObject* driver = nullptr;
  orm::EngineDatabase* database = nullptr;
  orm::CursorObject* cursor = nullptr;

  explicit OpenWideTable(int64_t fields) : table(fields) {
    if (EngHostDriverLoad(ORM_LIB_DIR "/libormflt01.so", &driver) != orm::kOk) std::abort();
    EngHostDatabaseOpen(table.directory.c_str(), &database);
    if (driver->ops->openTable(driver, database, table.dataPath.c_str(), "FLATFILE", nullptr, nullptr, 0, 0,
                               1, 0, 0, &cursor) != orm::kOk)
      std::abort();
  }
  ~OpenWideTable() {
    cursor->ops->close(cursor);
    EngHostDatabaseClose(database);
    EngHostDriverUnload(driver);
  }
};

// The n fields F1..Fn as the engine describes them, one character each.
std::vector<orm::FieldDesc> WideFields(int64_t n) {
  std::vector<orm::FieldDesc> fields(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    orm::FieldDesc& d = fields[static_cast<size_t>(i)];
    std::snprintf(d.name, sizeof d.name, "F%lld", static_cast<long long>(i + 1));
    d.type = orm::kCharacter;
    d.units1 = 1;
    d.length = 1;
    d.offset = static_cast<uint16_t>(i);
  }
  return fields;
}

void BM_CreateWideSchema(benchmark::State& state) {
  OpenWideTable open(1);
  std::vector<orm::FieldDesc> fields = WideFields(state.range(0));
  for (auto _ : state) {
    orm::TableDescription d{};
    std::strcpy(d.name, "created");
    d.fieldCount = static_cast<uint16_t>(fields.size());
    d.fields = fields.data();
    if (open.driver->ops->createTable(open.driver, open.database, &d, 0, nullptr, nullptr, nullptr, 1) !=
        orm::kOk)
      std::abort();
  }
  state.SetComplexityN(state.range(0));
}

void BM_WriteWideSchema(benchmark::State& state) {
  OpenWideTable open(state.range(0));
  for (auto _ : state)
    if (open.cursor->ops->writeSchema(open.cursor, 0, 0, 1) != orm::kOk) std::abort();
  state.SetComplexityN(state.range(0));
}

// Every field by name, last to first, without hints, and the map removed.
void BM_MapWideSchema(benchmark::State& state) {
  OpenWideTable open(state.range(0));
  std::vector<orm::FieldDesc> map = WideFields(state.range(0));
  std::reverse(map.begin(), map.end());
  for (orm::FieldDesc& d : map) d.number = 0;
  for (auto _ : state) {
    if (open.cursor->ops->setFieldMap(open.cursor, static_cast<uint16_t>(map.size()), map.data()) != orm::kOk)
      std::abort();
    open.cursor->ops->setFieldMap(open.cursor, 0, nullptr);
  }
  state.SetComplexityN(state.range(0));
}

void BM_OpenWideSchema(benchmark::State& state) {
  WideTable table(state.range(0));
  orm::DriverObject* driver = nullptr;
  orm::EngineDatabase* database = nullptr;
  if (EngHostDriverLoad(ORM_LIB_DIR "/libormflt01.so", &driver) != orm::kOk) std::abort();
  EngHostDatabaseOpen(table.directory.c_str(), &database);
  for (auto _ : state) {
    orm::CursorObject* cursor = nullptr;
    if (driver->ops->openTable(driver, database, table.dataPath.c_str(), "FLATFILE", nullptr, nullptr, 0, 0,
                               1, 0, 0, &cursor) != orm::kOk)
      std::abort();
    cursor->ops->close(cursor);
  }
  state.SetComplexityN(state.range(0));
  EngHostDatabaseClose(database);
  EngHostDriverUnload(driver);
}

}  // namespace

BENCHMARK(BM_OpenWideSchema)
    ->RangeMultiplier(4)
    ->Range(256, 16384)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateWideSchema)
    ->RangeMultiplier(4)
    ->Range(256, 16384)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteWideSchema)
    ->RangeMultiplier(4)
    ->Range(256, 16384)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapWideSchema)
    ->RangeMultiplier(4)
    ->Range(256, 16384)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMillisecond);
