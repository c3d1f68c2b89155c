// How a front end opens a table without schema: the table settings (the
// tool's `--name value` flags, the SQL module's `name=value` options) and
// the driver's table type name they make.
//
// A delimited table is "FLATFILE-d-s" or "FLATFILE--s" followed by the words
// +csv, +header and +scan. A front end reads files without schema by a scan
// of the data unless asked for the first-line layout, so that no field
// count or width cuts data; a table with a schema ignores the words.
#pragma once

#include <string>
#include <string_view>

namespace flatfile {

struct TableSettings {
  std::string type;        // a whole table type name, overriding the rest
  char separator = 0;      // 0: not given
  char delimiter = 0;      // 0: not given
  bool csv = false;        // dialect csv (the default dialect is the driver's own)
  bool header = false;     // the first line names the fields
  bool firstLine = false;  // layout firstline: the engine's layout from the first line
  bool delimited = false;  // a separator, delimiter, csv, header or scan layout was given
};

// The setting names, in the order the front ends list them.
inline constexpr std::string_view kTableSettingNames[] = {"type",    "separator", "delimiter",
                                                          "dialect", "header",    "layout"};

// Sets what a table setting names ("\t" is a tab for separator and
// delimiter; header takes yes/no, true/false, on/off, 1/0). On an unknown
// name or a value the setting does not take, returns false with `error`
// naming both ("header takes yes or no, not 'maybe'"); `settings` is then
// unchanged.
bool SetTableSetting(std::string_view name, std::string_view value, TableSettings* settings,
                     std::string* error);

// The table type name: `type` when given; else, for a delimited table, the
// separator (a comma when none was given) and delimiter (a double quote for
// csv when none was given) and the words; else "FLATFILE", a fixed table.
std::string TableTypeName(const TableSettings& settings);

}  // namespace flatfile
