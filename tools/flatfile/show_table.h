// `flatfile show`: a table's records with their field names, as an aligned
// table.
#pragma once

#include <cstdint>
#include <string>

#include "orm/tables.h"

namespace tool {

struct ShowOptions {
  std::string table;     // path of the data file
  std::string typeName;  // "FLATFILE", or with delimiter and separator
  uint32_t limit = 0;    // 0: all records
  bool backward = false;
  bool logical = false;  // fields as engine values (translation mode 2), not as text
};

int ShowTable(orm::DriverObject* driver, const ShowOptions& options);

}  // namespace tool
