// Walking a table's records forward or backward through the cursor table,
// with an offset and a limit made of relative moves, and with progress on a
// terminal for long runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "table.h"
#include "where.h"

namespace tool {

struct ScanOptions {
  bool backward = false;
  uint32_t offset = 0;  // records skipped first
  uint64_t limit = 0;   // 0: all
  std::vector<WhereClause> where;
  std::vector<std::string> fields;  // empty: all, in table order
  bool progress = true;             // on stderr, when it is a terminal and the output is a file
  int outputFd = 1;                 // where the records go
};

// Opens nothing: narrows and filters an open table as the options say.
// False (reported) on a bad field or clause.
bool PrepareScan(Table* table, const ScanOptions& options);

// Calls `row` for every record in turn (the record in table->record()); a
// false from `row` stops the walk. Returns true at the end of the table,
// false (reported) when reading failed.
bool Scan(Table* table, const ScanOptions& options, const std::function<bool()>& row);

}  // namespace tool
