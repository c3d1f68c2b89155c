// What every benchmark of the driver shares: the driver loaded once as the
// engine loads it, the generated fixed and delimited tables with a database
// over each one's directory, cursors opened through driver slot 6, and the
// table of ratios the run prints at its end.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "orm/records.h"
#include "orm/tables.h"
#include "table_generator.h"

namespace bench {

inline constexpr uint16_t kPhysical = 0;
inline constexpr uint16_t kLogical = 2;

// Rows of each generated table: ORMFLT_BENCH_ROWS, else two million.
uint32_t Rows();

struct BenchTable {
  GeneratedTable table;
  orm::EngineDatabase* database = nullptr;
  std::string bytes;  // the data file's contents
};

// The table of `format`, generated at its first use.
BenchTable& Table(Format format);
const char* FormatName(Format format);

// A cursor on `path` (a table of `table`'s directory); aborts when the
// driver refuses it, since every later number would be meaningless.
orm::CursorObject* OpenCursor(const BenchTable& table, const std::string& path, uint16_t translationMode);
uint32_t RecordBufferSize(orm::CursorObject* cursor);
// Where each line of the table's bytes starts, the end as the last entry;
// found once, outside any timing.
const std::vector<uint32_t>& LineStarts(Format format);
// Aborts with `what` unless `code` is `expected`.
void Require(uint16_t code, uint16_t expected, const char* what);

// Each iteration of a benchmark handles the whole table: its bytes per
// second are the ones the ratios compare.
void CountTable(benchmark::State& state, const BenchTable& table);

// Registers a benchmark under `name`, and the ratio of its throughput to
// that of `yardstick`, printed under `label` beside `aim` (0: none).
void Register(const std::string& name, void (*run)(benchmark::State&, Format), Format format);
void Ratio(const std::string& label, const std::string& run, const std::string& yardstick, double aim);

void RegisterReadBenchmarks();
void RegisterWriteBenchmarks();
void RegisterFloorBenchmarks();

}  // namespace bench
