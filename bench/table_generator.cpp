// The benchmark tables: deterministic contents, written once per run.
#include "table_generator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench {
namespace {

// In the fixed layout each offset is the sum of the widths before it: 0, 6, 26, 41, 53, 63, 64,
// 74, making 80 characters. These widths must match the format string in Line.
const char* SchemaText(Format format) {
  if (format == Format::kFixed)
    return "[BENCH]\r\nFiletype=Fixed\r\n"
           "Field1=ID,Number,06,00,00\r\nField2=NAME,Char,20,00,06\r\nField3=CITY,Char,15,00,26\r\n"
           "Field4=AMOUNT,Float,12,02,41\r\nField5=COUNT,Long Integer,10,00,53\r\n"
           "Field6=ACTIVE,Bool,01,00,63\r\nField7=ORDERED,Date,10,00,64\r\nField8=GRADE,Number,06,00,74\r\n";
  return "[BENCH]\r\nFiletype=Delimited\r\nDelimiter=\"\r\nSeparator=,\r\n"
         "Field1=ID,Number,06,00,00\r\nField2=NAME,Char,20,00,00\r\nField3=CITY,Char,15,00,00\r\n"
         "Field4=AMOUNT,Float,12,02,00\r\nField5=COUNT,Long Integer,10,00,00\r\n"
         "Field6=ACTIVE,Bool,01,00,00\r\nField7=ORDERED,Date,10,00,00\r\nField8=GRADE,Number,06,00,00\r\n";
}

void WriteSchema(const std::string& directory, const std::string& name, Format format) {
  std::ofstream schema(directory + "/" + name + ".sch", std::ios::binary);
  std::string text = SchemaText(format);
  // Replaces only the section header, the first match; the 5 is the length of BENCH.
  text.replace(text.find("BENCH"), 5, name);
  schema << text;
}

}  // namespace

RowValues Row(uint32_t i) {
  RowValues r{};
  // The remainder keeps the value within 16 bits, so ids repeat from row 30000 on.
  r.id = static_cast<int16_t>(i % 30000);
  std::strcpy(r.name, i % 5 ? "Name of a customer" : "Ada Lovelace");
  // Every third row from row 0 matches the city filter: 10 rows give 4 matches (0, 3, 6, 9).
  std::strcpy(r.city, i % 3 ? "Some city" : "Another town");
  // Runs from -20000 to 104998.75 in quarter steps, so two decimals print each value exactly.
  r.amount = (i % 100000) * 1.25 - 20000;
  // The unsigned product may wrap; the remainder then fits int32_t and ten digits.
  r.count = static_cast<int32_t>(i * 7u % 2000000000u);
  r.active = i % 2;
  r.orderedMonth = static_cast<int16_t>(i % 12 + 1);
  // Stopping at 28 keeps the day valid in every month.
  r.orderedDay = static_cast<int16_t>(i % 28 + 1);
  r.orderedYear = static_cast<int16_t>(1950 + i % 70);
  r.grade = static_cast<int16_t>(i % 1000);
  return r;
}

std::string Line(Format format, uint32_t i) {
  const RowValues r = Row(i);
  char buffer[160];
  // The widths are minimums, so a longer value would shift the fields after it.
  if (format == Format::kFixed)
    std::snprintf(buffer, sizeof buffer, "%6d%-20s%-15s%12.2f%10d%c%02d/%02d/%04d%6d\r\n", r.id, r.name,
                  r.city, r.amount, r.count, r.active ? 'T' : 'F', r.orderedMonth, r.orderedDay,
                  r.orderedYear, r.grade);
  else
    std::snprintf(buffer, sizeof buffer, "%d,\"%s\",\"%s\",%.2f,%d,%c,%02d/%02d/%04d,%d\r\n", r.id, r.name,
                  r.city, r.amount, r.count, r.active ? 'T' : 'F', r.orderedMonth, r.orderedDay,
                  r.orderedYear, r.grade);
  return buffer;
}

GeneratedTable GenerateTable(Format format, uint32_t records) {
  char pattern[] = "/tmp/ormflt-bench-XXXXXX";
  GeneratedTable table;
  table.format = format;
  // mkdtemp fills in the pattern in place, hence the writable array.
  table.directory = mkdtemp(pattern);
  table.dataPath = table.directory + "/bench.txt";
  table.fields = 8;
  table.records = records;
  WriteSchema(table.directory, "bench", format);
  std::ofstream data(table.dataPath, std::ios::binary);
  for (uint32_t i = 0; i < records; ++i) {
    const std::string line = Line(format, i);
    data << line;
    // Counts the CR LF too: 82 bytes per fixed line.
    table.bytes += line.size();
  }
  return table;
}

std::string EmptyTableBeside(const GeneratedTable& like, const std::string& name) {
  WriteSchema(like.directory, name, like.format);
  const std::string path = like.directory + "/" + name + ".txt";
  // Truncating lets a name be reused for each run; the file is closed on return.
  std::ofstream data(path, std::ios::binary | std::ios::trunc);
  return path;
}

// Also deletes tables that EmptyTableBeside put in the directory; removal errors are dropped.
void RemoveTable(const GeneratedTable& table) {
  std::error_code ignored;
  std::filesystem::remove_all(table.directory, ignored);
}

}  // namespace bench
