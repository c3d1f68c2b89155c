// Reading benchmarks: full scans of the fixed and the delimited table,
// forwards and backwards, with every field read in logical mode (engine
// values) or physical mode (canonical text), or moving over the records
// only; the raw block transfer of read records; and, as the yardstick of
// the same run, a plain scan of the same file's bytes for line ends (read
// and memchr).
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_tables.h"
#include "orm/result_codes.h"

namespace bench {
namespace {

// Scans the whole table every iteration, reading every field of each record
// when `fields` is set.
void Scan(benchmark::State& state, Format format, uint16_t mode, bool forward, bool fields) {
  BenchTable& t = Table(format);
  orm::CursorObject* cursor = OpenCursor(t, t.table.dataPath, mode);
  const orm::CursorOpsTable* ops = cursor->ops;
  std::vector<char> record(RecordBufferSize(cursor));
  char value[64];
  for (auto _ : state) {
    uint32_t records = 0;
    forward ? ops->setToBeginning(cursor) : ops->setToEnd(cursor);
    while ((forward ? ops->nextRecord(cursor, 0, record.data(), nullptr)
                    : ops->priorRecord(cursor, 0, record.data(), nullptr)) == orm::kOk) {
      if (fields)
        for (uint16_t f = 1; f <= t.table.fields; ++f) {
          uint16_t blank = 0;
          ops->getField(cursor, f, record.data(), value, &blank);
        }
      ++records;
    }
    if (records != t.table.records) Require(1, 0, "scan stopped early");
    benchmark::DoNotOptimize(value);
  }
  ops->close(cursor);
  CountTable(state, t);
}

void LogicalForward(benchmark::State& state, Format format) {
  Scan(state, format, kLogical, true, true);
}
void LogicalBackward(benchmark::State& state, Format format) {
  Scan(state, format, kLogical, false, true);
}
void PhysicalForward(benchmark::State& state, Format format) {
  Scan(state, format, kPhysical, true, true);
}
void RecordsForward(benchmark::State& state, Format format) {
  Scan(state, format, kPhysical, true, false);
}
void RecordsBackward(benchmark::State& state, Format format) {
  Scan(state, format, kPhysical, false, false);
}

// Read records: raw lines, many records a call.
void ReadRecords(benchmark::State& state, Format format) {
  BenchTable& t = Table(format);
  orm::CursorObject* cursor = OpenCursor(t, t.table.dataPath, kPhysical);
  const uint32_t length = RecordBufferSize(cursor);
  const uint32_t batch = 60000 / length;
  std::vector<char> buffer(length * batch + 1);
  for (auto _ : state) {
    cursor->ops->setToBeginning(cursor);
    for (;;) {
      uint32_t count = batch;
      if (cursor->ops->readRecords(cursor, &count, buffer.data(), 0, 0) != orm::kOk) break;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  cursor->ops->close(cursor);
  CountTable(state, t);
}

// The yardstick: read(2) in 64 KiB pieces and memchr for every line end.
void LineEnds(benchmark::State& state, Format format) {
  BenchTable& t = Table(format);
  std::vector<char> buffer(64 * 1024);
  for (auto _ : state) {
    uint64_t lines = 0;
    const int fd = open(t.table.dataPath.c_str(), O_RDONLY);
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
    benchmark::DoNotOptimize(lines);
  }
  CountTable(state, t);
}

}  // namespace

void RegisterReadBenchmarks() {
  for (Format format : {Format::kDelimited, Format::kFixed}) {
    const std::string f = FormatName(format);
    const std::string memchr = "memchr/" + f;
    Register(memchr, LineEnds, format);
    Register("logical/" + f, LogicalForward, format);
    Register("logical-backward/" + f, LogicalBackward, format);
    Register("physical/" + f, PhysicalForward, format);
    Register("records/" + f, RecordsForward, format);
    Register("records-backward/" + f, RecordsBackward, format);
    Ratio("logical scan, every field, " + f + " / memchr", "logical/" + f, memchr, 0.20);
    Ratio("physical scan, every field, " + f + " / memchr", "physical/" + f, memchr, 0.30);
    Ratio("records only, " + f + " / memchr", "records/" + f, memchr, 0.60);
    Ratio("backward / forward, records only, " + f, "records-backward/" + f, "records/" + f, 0.80);
    Ratio("backward / forward, logical, " + f, "logical-backward/" + f, "logical/" + f, 0.95);
  }
  Register("read-records/fixed", ReadRecords, Format::kFixed);
  Ratio("read records, fixed / memchr", "read-records/fixed", "memchr/fixed", 0);
}

}  // namespace bench
