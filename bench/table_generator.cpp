// The benchmark tables: deterministic contents, written once per run.
#include "table_generator.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

GeneratedTable GenerateFixedTable(uint32_t records) {
  char pattern[] = "/tmp/ormflt-bench-XXXXXX";
  GeneratedTable table;
  table.directory = mkdtemp(pattern);
  table.dataPath = table.directory + "/bench.txt";
  table.fields = 8;
  std::ofstream schema(table.directory + "/bench.sch", std::ios::binary);
  schema << "[BENCH]\r\nFiletype=Fixed\r\n"
            "Field1=ID,Number,08,00,00\r\nField2=NAME,Char,20,00,08\r\nField3=CITY,Char,15,00,28\r\n"
            "Field4=AMOUNT,Float,12,02,43\r\nField5=COUNT,Long "
            "Integer,10,00,55\r\nField6=ACTIVE,Bool,01,00,65\r\n"
            "Field7=CODE,Char,10,00,66\r\nField8=GRADE,Number,06,00,76\r\n";
  std::ofstream data(table.dataPath, std::ios::binary);
  std::string line;
  char buffer[128];
  for (uint32_t i = 0; i < records; ++i) {
    std::snprintf(buffer, sizeof buffer, "%8u%-20s%-15s%12.2f%10u%c%-10s%6u\r\n", i, "Name of a customer",
                  i % 3 ? "Some city" : "Another town", i * 1.25, i * 7u, i % 2 ? 'T' : 'F', "CODE-X",
                  i % 1000);
    data << buffer;
    table.bytes += 84;
  }
  return table;
}

void RemoveTable(const GeneratedTable& table) {
  std::error_code ignored;
  std::filesystem::remove_all(table.directory, ignored);
}

}  // namespace bench
