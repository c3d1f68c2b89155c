// Reading benchmarks: a full forward scan with every field read, a full
// backward scan, and as the yardstick of the same run a plain scan of the
// same file's bytes for line ends (read and memchr). The run ends with each
// scan's records per second and its ratio to the yardstick.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "orm/host_api.h"
#include "orm/records.h"
#include "orm/result_codes.h"
#include "orm/tables.h"
#include "table_generator.h"

namespace {

constexpr uint32_t kRecords = 200000;

struct Session {
  bench::GeneratedTable table;
  orm::DriverObject* driver = nullptr;
  orm::EngineDatabase* database = nullptr;
  orm::CursorObject* cursor = nullptr;
  std::vector<char> record;
  std::vector<char> value;

  Session() {
    table = bench::GenerateFixedTable(kRecords);
    if (EngHostDriverLoad(ORM_LIB_DIR "/libormflt01.so", &driver) != orm::kOk) std::abort();
    EngHostDatabaseOpen(table.directory.c_str(), &database);
    if (driver->ops->openTable(driver, database, table.dataPath.c_str(), "FLATFILE", nullptr, nullptr, 0, 1,
                               1, 0, 0, &cursor) != orm::kOk)
      std::abort();
    orm::CursorProperties props{};
    cursor->ops->getProperties(cursor, &props);
    record.resize(props.recordBufferSize);
    value.resize(64);
  }
  ~Session() {
    cursor->ops->close(cursor);
    EngHostDatabaseClose(database);
    EngHostDriverUnload(driver);
    bench::RemoveTable(table);
  }
};

Session& Shared() {
  static Session session;
  return session;
}

void SetCounters(benchmark::State& state, uint64_t records) {
  state.SetItemsProcessed(static_cast<int64_t>(records));
  state.SetBytesProcessed(static_cast<int64_t>(Shared().table.bytes) * state.iterations());
}

// Scans the whole table forwards or backwards, every iteration, calling
// `onRecord` for each record read.
template <typename OnRecord>
void Scan(benchmark::State& state, bool forward, OnRecord onRecord) {
  Session& s = Shared();
  const orm::CursorOpsTable* ops = s.cursor->ops;
  uint64_t records = 0;
  for (auto _ : state) {
    forward ? ops->setToBeginning(s.cursor) : ops->setToEnd(s.cursor);
    while ((forward ? ops->nextRecord(s.cursor, 0, s.record.data(), nullptr)
                    : ops->priorRecord(s.cursor, 0, s.record.data(), nullptr)) == orm::kOk) {
      onRecord(s);
      ++records;
    }
    benchmark::DoNotOptimize(s.record.data());
    benchmark::DoNotOptimize(s.value.data());
  }
  SetCounters(state, records);
}

void BM_ForwardScanWithFields(benchmark::State& state) {
  Scan(state, true, [](Session& s) {
    for (uint16_t f = 1; f <= s.table.fields; ++f) {
      uint16_t blank = 0;
      s.cursor->ops->getField(s.cursor, f, s.record.data(), s.value.data(), &blank);
    }
  });
}

// The same scan without field reads: what moving over the records costs.
void BM_ForwardScan(benchmark::State& state) {
  Scan(state, true, [](Session&) {});
}

void BM_BackwardScan(benchmark::State& state) {
  Scan(state, false, [](Session&) {});
}

// Block transfers: read records copies raw lines, many records a call.
void BM_ReadRecordsBlocks(benchmark::State& state) {
  Session& s = Shared();
  const orm::CursorOpsTable* ops = s.cursor->ops;
  constexpr uint32_t kBatch = 60000 / 84;
  std::vector<char> buffer(84 * kBatch + 1);
  uint64_t records = 0;
  for (auto _ : state) {
    ops->setToBeginning(s.cursor);
    for (;;) {
      uint32_t count = kBatch;
      const uint16_t code = ops->readRecords(s.cursor, &count, buffer.data(), 0, 0);
      records += count;
      if (code != orm::kOk) break;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  SetCounters(state, records);
}

void BM_LineEndYardstick(benchmark::State& state) {
  Session& s = Shared();
  std::vector<char> buffer(64 * 1024);
  uint64_t lines = 0;
  for (auto _ : state) {
    int fd = open(s.table.dataPath.c_str(), O_RDONLY);
    ssize_t n = 0;
    while ((n = read(fd, buffer.data(), buffer.size())) > 0) {
      const char* p = buffer.data();
      const char* end = p + n;
      while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr) {
        ++lines;
        ++p;
      }
    }
    close(fd);
  }
  SetCounters(state, lines);
}

BENCHMARK(BM_LineEndYardstick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForwardScanWithFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForwardScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackwardScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRecordsBlocks)->Unit(benchmark::kMillisecond);

// Keeps each run's rates to compare them with the yardstick at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const double seconds = run.GetAdjustedRealTime() / 1e3;  // milliseconds per iteration
      rates_[run.benchmark_name()] = {static_cast<double>(Shared().table.bytes) / seconds,
                                      run.counters.count("items_per_second")
                                          ? static_cast<double>(run.counters.at("items_per_second"))
                                          : 0.0};
    }
  }
  void Summarize() const {
    auto yardstick = rates_.find("BM_LineEndYardstick");
    if (yardstick == rates_.end()) return;
    std::printf("\n%-28s %16s %14s %10s\n", "scan", "records/s", "MB/s", "ratio");
    for (const auto& [name, rate] : rates_)
      std::printf("%-28s %16.0f %14.1f %10.3f\n", name.c_str(), rate.records, rate.bytes / 1e6,
                  rate.bytes / yardstick->second.bytes);
  }

 private:
  struct Rate {
    double bytes;
    double records;
  };
  std::map<std::string, Rate> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.Summarize();
  benchmark::Shutdown();
  return 0;
}
