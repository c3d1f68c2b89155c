// Writing benchmarks: a new table filled with the generated rows by one
// insert per line, by write records in batches, and by putting every field
// of each row (engine values, logical mode) before its insert; and, as the
// yardstick of the same run, the same bytes written to a new file with
// write(2) in 64 KiB pieces. Each iteration starts from an empty table and
// ends with the close that writes the last blocks back.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bench_tables.h"
#include "orm/host_api.h"
#include "orm/result_codes.h"
#include "orm/services.h"

namespace bench {
namespace {

// Runs `fill` on a cursor over a new empty table every iteration.
template <typename Fill>
void FillTable(benchmark::State& state, Format format, uint16_t mode, Fill fill) {
  BenchTable& t = Table(format);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = EmptyTableBeside(t.table, "written");
    state.ResumeTiming();
    orm::CursorObject* cursor = OpenCursor(t, path, mode);
    fill(cursor);
    Require(cursor->ops->close(cursor), orm::kOk, "close");
  }
  CountTable(state, t);
}

void InsertLines(benchmark::State& state, Format format) {
  const std::vector<uint32_t>& starts = LineStarts(format);
  char* bytes = Table(format).bytes.data();
  FillTable(state, format, kPhysical, [&](orm::CursorObject* cursor) {
    for (size_t i = 0; i + 1 < starts.size(); ++i)
      Require(cursor->ops->insertRecord(cursor, 0, bytes + starts[i], 0, nullptr), orm::kOk, "insert");
  });
}

void WriteRecords(benchmark::State& state, Format format) {
  const std::vector<uint32_t>& starts = LineStarts(format);
  const char* bytes = Table(format).bytes.data();
  // Batches of whole lines below the 16-bit transfer limit.
  constexpr uint32_t kBatchBytes = 60000;
  FillTable(state, format, kPhysical, [&](orm::CursorObject* cursor) {
    for (size_t first = 0; first + 1 < starts.size();) {
      size_t last = first + 1;
      while (last + 1 < starts.size() && starts[last + 1] - starts[first] <= kBatchBytes) ++last;
      uint32_t count = static_cast<uint32_t>(last - first);
      Require(cursor->ops->writeRecords(cursor, &count, bytes + starts[first], nullptr), orm::kOk, "write");
      first = last;
    }
  });
}

void PutFields(benchmark::State& state, Format format) {
  BenchTable& t = Table(format);
  std::vector<RowValues> rows(t.table.records);
  for (uint32_t i = 0; i < t.table.records; ++i) {
    rows[i] = Row(i);
    rows[i].ordered = EngEncodeDate(rows[i].orderedMonth, rows[i].orderedDay, rows[i].orderedYear);
  }
  FillTable(state, format, kLogical, [&](orm::CursorObject* cursor) {
    const orm::CursorOpsTable* ops = cursor->ops;
    std::vector<char> record(RecordBufferSize(cursor));
    char* r = record.data();
    for (const RowValues& row : rows) {
      ops->initRecord(cursor, r);
      ops->putField(cursor, 1, r, &row.id);
      ops->putField(cursor, 2, r, row.name);
      ops->putField(cursor, 3, r, row.city);
      ops->putField(cursor, 4, r, &row.amount);
      ops->putField(cursor, 5, r, &row.count);
      ops->putField(cursor, 6, r, &row.active);
      ops->putField(cursor, 7, r, &row.ordered);
      ops->putField(cursor, 8, r, &row.grade);
      Require(ops->insertRecord(cursor, 0, r, 0, nullptr), orm::kOk, "insert");
    }
  });
}

// The yardstick: the table's bytes written to a new file in 64 KiB pieces.
void WriteCalls(benchmark::State& state, Format format) {
  BenchTable& t = Table(format);
  const std::string path = t.table.directory + "/yardstick.txt";
  for (auto _ : state) {
    // Emptied outside the timing, as the driver's tables are.
    state.PauseTiming();
    close(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    state.ResumeTiming();
    const int fd = open(path.c_str(), O_WRONLY);
    for (size_t done = 0; done < t.bytes.size();) {
      const size_t n = std::min<size_t>(64 * 1024, t.bytes.size() - done);
      if (write(fd, t.bytes.data() + done, n) != static_cast<ssize_t>(n)) Require(1, 0, "write(2)");
      done += n;
    }
    close(fd);
  }
  CountTable(state, t);
}

}  // namespace

void RegisterWriteBenchmarks() {
  for (Format format : {Format::kDelimited, Format::kFixed}) {
    const std::string f = FormatName(format);
    const std::string write = "write(2)/" + f;
    Register(write, WriteCalls, format);
    Register("insert/" + f, InsertLines, format);
    Register("write-records/" + f, WriteRecords, format);
    Register("put-fields/" + f, PutFields, format);
    Ratio("insert record per line, " + f + " / write(2)", "insert/" + f, write, 0.60);
    Ratio("write records, " + f + " / write(2)", "write-records/" + f, write, 0.80);
    Ratio("put every field then insert, " + f + " / write(2)", "put-fields/" + f, write, 0.25);
  }
}

}  // namespace bench
