// Generates fixed tables of any size for the benchmarks: a data file of
// `records` lines and its schema, in a directory of its own.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

struct GeneratedTable {
  std::string directory;
  std::string dataPath;
  uint64_t bytes = 0;
  uint16_t fields = 0;
};

// Eight fields (numbers, texts, a float, a long, a logical), 84 bytes a line.
GeneratedTable GenerateFixedTable(uint32_t records);
void RemoveTable(const GeneratedTable& table);

}  // namespace bench
