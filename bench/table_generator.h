// Generates the benchmark tables: a fixed and a delimited table of the same
// eight fields (numbers, texts, a float, a long, a logical, a date) and the
// same deterministic rows, each a data file and its schema in a directory
// of its own. The rows are also handed out one by one, as lines and as
// engine values, for the write benchmarks and their yardsticks.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

enum class Format { kFixed, kDelimited };

struct GeneratedTable {
  Format format = Format::kFixed;
  std::string directory;
  std::string dataPath;
  uint64_t bytes = 0;
  uint32_t records = 0;
  uint16_t fields = 0;
};

// The engine values of row `i`, as put field takes them in logical mode.
struct RowValues {
  int16_t id;
  char name[21];
  char city[16];
  double amount;
  int32_t count;
  uint16_t active;
  uint32_t ordered;  // a day number; 0 until the engine has encoded it
  int16_t grade;
  int16_t orderedMonth, orderedDay, orderedYear;
};

RowValues Row(uint32_t i);
// Row `i` as a line of the table, CR LF included.
std::string Line(Format format, uint32_t i);

GeneratedTable GenerateTable(Format format, uint32_t records);
// An empty table of the same layout beside `like`, named `name`; returns
// the data file's path.
std::string EmptyTableBeside(const GeneratedTable& like, const std::string& name);
void RemoveTable(const GeneratedTable& table);

}  // namespace bench
