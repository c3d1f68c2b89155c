// The shared tables, the driver session and the ratio report of the
// benchmark program, and its main.
#include "bench_tables.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "orm/host_api.h"
#include "orm/result_codes.h"

namespace bench {
namespace {

// Null until Driver() first needs it and again after CloseAll(), so the driver is loaded at most
// once between the two.
orm::DriverObject* gDriver = nullptr;
std::map<Format, std::unique_ptr<BenchTable>> gTables;

// Here run and yardstick hold benchmark names exactly as passed to Register(); they are looked up
// only when the report is printed.
struct RatioLine {
  std::string label;
  std::string run;
  std::string yardstick;
  double aim;
};
std::vector<RatioLine> gRatios;

orm::DriverObject* Driver() {
  if (gDriver == nullptr)
    Require(EngHostDriverLoad(ORM_LIB_DIR "/libormflt01.so", &gDriver), orm::kOk, "load");
  return gDriver;
}

// Databases close before their files are removed, and the driver goes last. References handed out
// by Table() dangle after this.
void CloseAll() {
  for (auto& [format, table] : gTables) {
    EngHostDatabaseClose(table->database);
    RemoveTable(table->table);
  }
  gTables.clear();
  if (gDriver != nullptr) EngHostDriverUnload(gDriver);
  gDriver = nullptr;
}

// Keeps each run's throughput and prints the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // With --benchmark_repetitions the median of the repetitions stands for
  // the run, since other work on the machine spreads single runs widely.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // The library adds this counter only to runs that called SetBytesProcessed, which
      // CountTable() does; a run without it has no throughput to compare.
      auto bytes = run.counters.find("bytes_per_second");
      if (bytes == run.counters.end()) continue;
      // The bare registered name, without the suffix that UseRealTime adds to the printed one, so
      // it matches the names given to Ratio().
      const std::string& name = run.run_name.function_name;
      // Other aggregates, such as the mean and the deviation, match neither branch and are
      // dropped.
      if (run.aggregate_name == "median")
        medians_[name] = bytes->second;
      else if (run.aggregate_name.empty())
        rates_[name] = bytes->second;
    }
  }
  void Summarize() const {
    std::printf("\n%-48s %10s %12s %8s %6s\n", "path", "MB/s", "yardstick", "ratio", "aim");
    std::map<std::string, double> rates = rates_;
    // Medians overwrite the single-run rates, of which only the last repetition was kept.
    for (const auto& [name, rate] : medians_) rates[name] = rate;
    for (const RatioLine& line : gRatios) {
      auto run = rates.find(line.run);
      auto yardstick = rates.find(line.yardstick);
      // A benchmark left out by a filter has no rate, so its ratio lines are skipped; the last
      // test also avoids dividing by zero.
      if (run == rates.end() || yardstick == rates.end() || yardstick->second <= 0) continue;
      char aim[16] = "-";
      if (line.aim > 0) std::snprintf(aim, sizeof aim, "%.2f", line.aim);
      // For example, 500e6 bytes a second against 2000e6 prints 500.0, 2000.0 and 0.250.
      std::printf("%-48s %10.1f %12.1f %8.3f %6s\n", line.label.c_str(), run->second / 1e6,
                  yardstick->second / 1e6, run->second / yardstick->second, aim);
    }
  }

 private:
  std::map<std::string, double> rates_;
  std::map<std::string, double> medians_;
};

}  // namespace

uint32_t Rows() {
  static const uint32_t rows = [] {
    const char* text = std::getenv("ORMFLT_BENCH_ROWS");
    // Text that is no number gives 0, which falls back to the default just like an unset variable.
    const long n = text != nullptr ? std::atol(text) : 0;
    return n > 0 ? static_cast<uint32_t>(n) : 2000000u;
  }();
  return rows;
}

const char* FormatName(Format format) {
  return format == Format::kFixed ? "fixed" : "delimited";
}

BenchTable& Table(Format format) {
  // Indexing creates an empty slot at the first use, which the null test below then fills.
  std::unique_ptr<BenchTable>& slot = gTables[format];
  if (slot == nullptr) {
    slot = std::make_unique<BenchTable>();
    slot->table = GenerateTable(format, Rows());
    Require(EngHostDatabaseOpen(slot->table.directory.c_str(), &slot->database), orm::kOk, "database");
    std::ifstream data(slot->table.dataPath, std::ios::binary);
    std::ostringstream contents;
    contents << data.rdbuf();
    slot->bytes = contents.str();
  }
  return *slot;
}

orm::CursorObject* OpenCursor(const BenchTable& table, const std::string& path, uint16_t translationMode) {
  orm::DriverObject* driver = Driver();
  orm::CursorObject* cursor = nullptr;
  Require(driver->ops->openTable(driver, table.database, path.c_str(), "FLATFILE", nullptr, nullptr, 0, 0, 1,
                                 translationMode, 0, &cursor),
          orm::kOk, "open");
  return cursor;
}

uint32_t RecordBufferSize(orm::CursorObject* cursor) {
  orm::CursorProperties props{};
  Require(cursor->ops->getProperties(cursor, &props), orm::kOk, "properties");
  return props.recordBufferSize;
}

// For "ab\r\ncd\r\n" the result is 0, 4, 8: line i runs from entry i up to entry i + 1, so there
// is one entry more than there are lines.
const std::vector<uint32_t>& LineStarts(Format format) {
  static std::vector<uint32_t> starts[2];
  std::vector<uint32_t>& s = starts[format == Format::kFixed ? 0 : 1];
  if (s.empty()) {
    const std::string& bytes = Table(format).bytes;
    s.push_back(0);
    for (size_t p = 0; (p = bytes.find('\n', p)) != std::string::npos; ++p)
      s.push_back(static_cast<uint32_t>(p + 1));
  }
  return s;
}

void Require(uint16_t code, uint16_t expected, const char* what) {
  if (code == expected) return;
  std::fprintf(stderr, "%s: result 0x%04X, expected 0x%04X\n", what, code, expected);
  std::abort();
}

void CountTable(benchmark::State& state, const BenchTable& table) {
  // The library divides this total by the measured time, so it must cover all iterations, not one.
  state.SetBytesProcessed(static_cast<int64_t>(table.table.bytes) * state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(table.table.records) * state.iterations());
}

void Register(const std::string& name, void (*run)(benchmark::State&, Format), Format format) {
  // Rates rest on wall-clock time, so waiting for the disk counts, as in a sync, which CPU time
  // would leave out.
  benchmark::RegisterBenchmark(name.c_str(), run, format)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void Ratio(const std::string& label, const std::string& run, const std::string& yardstick, double aim) {
  gRatios.push_back({label, run, yardstick, aim});
}

}  // namespace bench

// Benchmarks must be registered before the run, and the tables must outlive it, so CloseAll()
// comes last.
int main(int argc, char** argv) {
  bench::RegisterReadBenchmarks();
  bench::RegisterWriteBenchmarks();
  bench::RegisterFloorBenchmarks();
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.Summarize();
  benchmark::Shutdown();
  bench::CloseAll();
  return 0;
}
