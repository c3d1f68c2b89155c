// The CSV dialect's read path: the generated delimited table, copied beside
// itself under a schema that names the CSV dialect, scanned with every
// field read in logical mode. Its row "logical-csv/delimited" stands beside
// "logical/delimited", the same data in the flat dialect.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench_tables.h"
#include "orm/result_codes.h"

namespace bench {
namespace {

const char* kCsvSchema =
    "[CSVBENCH]\r\nFiletype=Delimited\r\nDialect=CSV\r\nDelimiter=\"\r\nSeparator=,\r\n"
    "Field1=ID,Number,06,00,00\r\nField2=NAME,Char,20,00,00\r\nField3=CITY,Char,15,00,00\r\n"
    "Field4=AMOUNT,Float,12,02,00\r\nField5=COUNT,Long Integer,10,00,00\r\n"
    "Field6=ACTIVE,Bool,01,00,00\r\nField7=ORDERED,Date,10,00,00\r\nField8=GRADE,Number,06,00,00\r\n";

// The CSV copy of the delimited table, written at its first use.
const std::string& CsvTablePath(const BenchTable& t) {
  static const std::string path = [&t] {
    const std::string data = t.table.directory + "/csvbench.txt";
    std::ofstream(data, std::ios::binary) << t.bytes;
    std::ofstream(t.table.directory + "/csvbench.sch", std::ios::binary) << kCsvSchema;
    return data;
  }();
  return path;
}

void LogicalCsvForward(benchmark::State& state, Format format) {
  BenchTable& t = Table(format);
  orm::CursorObject* cursor = OpenCursor(t, CsvTablePath(t), kLogical);
  const orm::CursorOpsTable* ops = cursor->ops;
  std::vector<char> record(RecordBufferSize(cursor));
  char value[64];
  for (auto _ : state) {
    uint32_t records = 0;
    ops->setToBeginning(cursor);
    while (ops->nextRecord(cursor, 0, record.data(), nullptr) == orm::kOk) {
      for (uint16_t f = 1; f <= t.table.fields; ++f) {
        uint16_t blank = 0;
        ops->getField(cursor, f, record.data(), value, &blank);
      }
      ++records;
    }
    if (records != t.table.records) Require(1, 0, "CSV scan stopped early");
    benchmark::DoNotOptimize(value);
  }
  ops->close(cursor);
  CountTable(state, t);
}

// Registered as the program starts, before the rows main registers.
const bool kRegistered = [] {
  Register("logical-csv/delimited", LogicalCsvForward, Format::kDelimited);
  return true;
}();

}  // namespace
}  // namespace bench
