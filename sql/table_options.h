// The arguments of CREATE VIRTUAL TABLE t USING flatfile('path', key=value,
// ...): the data file, how to open it (the table settings that make up the
// driver's table type name), the client's formats, the columns of a table
// to create, and the module's own switches.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sqlmod {

struct TableOptions {
  std::string path;      // the data file as given
  std::string typeName;  // the table type name handed to the driver's open
  bool readOnly = false;
  bool pushdown = true;  // comparisons on text columns become engine filters
  std::string columns;   // column definitions for a table that does not exist yet
  // Client format settings in the order given, for the engine client of the
  // table (dateorder, datesep, decimal, ...).
  std::vector<std::pair<std::string, std::string>> clientSettings;
};

// Parses the module arguments (argv[0] is the first one after the module
// name). On failure returns false and says why.
bool ParseTableOptions(int argc, const char* const* argv, TableOptions* out, std::string* error);

// A module argument value without its enclosing quotes ('x', "x"), doubled
// quotes inside made single.
std::string Unquote(std::string_view text);

}  // namespace sqlmod
