// Table settings to the driver's table type name (see table_settings.h).
#include "table_settings.h"

#include <algorithm>
#include <cctype>

namespace flatfile {
namespace {

// Turns name/value table settings into the one type name that opens the table. SetTableSetting is
// called once per setting and gathers the values in a TableSettings; TableTypeName then builds the
// name from the result. The delimited flag links the two: settings that make sense only for
// delimited text raise it, no setting lowers it, and without it the name is plain FLATFILE.
std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool Fail(std::string* error, std::string_view name, std::string_view takes, std::string_view value) {
  if (error != nullptr)
    *error = std::string(name) + " takes " + std::string(takes) + ", not '" + std::string(value) + "'";
  return false;
}

bool OneCharacter(std::string_view name, std::string_view value, char* out, std::string* error) {
  if (value == "\\t") {
    *out = '\t';
  } else if (value.size() == 1) {
    *out = value[0];
  } else {
    return Fail(error, name, "one character (or \\t)", value);
  }
  return true;
}

}  // namespace

bool SetTableSetting(std::string_view name, std::string_view value, TableSettings* settings,
                     std::string* error) {
  // Works on a copy that is stored only at the end, so a refused value leaves the caller's
  // settings untouched.
  TableSettings s = *settings;
  const std::string key = Lower(name), v = Lower(value);
  if (key == "type") {
    s.type = std::string(value);
  } else if (key == "separator") {
    // Uses the value as given, not the lowered one, so that a letter keeps its case.
    if (!OneCharacter(key, value, &s.separator, error)) return false;
    s.delimited = true;
  } else if (key == "delimiter") {
    if (!OneCharacter(key, value, &s.delimiter, error)) return false;
    s.delimited = true;
  } else if (key == "dialect") {
    if (v != "csv" && v != "flat") return Fail(error, key, "csv or flat", value);
    s.csv = v == "csv";
    // Choosing flat does not undo a delimited table that another setting asked for.
    s.delimited = s.delimited || s.csv;
  } else if (key == "header") {
    if (v == "yes" || v == "true" || v == "1" || v == "on") {
      s.header = true;
      s.delimited = true;
    } else if (v == "no" || v == "false" || v == "0" || v == "off") {
      s.header = false;
    } else {
      return Fail(error, key, "yes or no", value);
    }
  } else if (key == "layout") {
    if (v != "scan" && v != "firstline") return Fail(error, key, "scan or firstline", value);
    s.firstLine = v == "firstline";
    s.delimited = s.delimited || !s.firstLine;
  } else {
    if (error != nullptr) *error = "unknown setting '" + std::string(name) + "'";
    return false;
  }
  *settings = s;
  return true;
}

// With separator ';' and dialect csv the delimiter defaults to a double quote and the result is
// FLATFILE-"-;+csv+scan; with header alone it is FLATFILE--,+header+scan.
std::string TableTypeName(const TableSettings& s) {
  if (!s.type.empty()) return s.type;
  if (!s.delimited) return "FLATFILE";
  const char delimiter = s.delimiter != 0 ? s.delimiter : (s.csv ? '"' : 0);
  std::string name = "FLATFILE-";
  if (delimiter != 0) name += delimiter;
  name += '-';
  name += s.separator != 0 ? s.separator : ',';
  if (s.csv) name += "+csv";
  if (s.header) name += "+header";
  // The scan layout is the default, so the word is added unless firstline was chosen.
  if (!s.firstLine) name += "+scan";
  return name;
}

}  // namespace flatfile
