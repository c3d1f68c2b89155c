// Opening a table whose schema has many fields: the time of an open should
// grow in proportion to the number of field entries (the complexity fit at
// the end of the run says how it grows).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "orm/host_api.h"
#include "orm/result_codes.h"
#include "orm/tables.h"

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
