// Parsing the module arguments. Table settings (type, separator, delimiter,
// dialect, header, layout) become one table type name (common/table_settings.h);
// without any of them the table opens as the driver decides from its schema
// or its first line.
#include "table_options.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "common/client_formats.h"
#include "common/table_settings.h"

namespace sqlmod {
namespace {

// Turns the module's argument strings into a TableOptions. The first is the path; each later one
// is split at its first "=" and routed by its lower-cased name. Table settings gather in a local
// TableSettings that becomes the type name after the last argument, while the other options go
// straight into the output, which a failed parse can therefore leave partly filled.
std::string Lower(std::string text) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF, which a plain char may hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// An unrecognised word leaves `*out` as it was; the message quotes the value in its original case.
bool YesNo(const std::string& name, const std::string& value, bool* out, std::string* error) {
  const std::string v = Lower(value);
  if (v == "yes" || v == "true" || v == "1" || v == "on") {
    *out = true;
  } else if (v == "no" || v == "false" || v == "0" || v == "off") {
    *out = false;
  } else {
    *error = "option " + name + " takes yes or no, not '" + value + "'";
    return false;
  }
  return true;
}

}  // namespace

// Blanks outside the quotes are dropped, those inside kept. Text without a matching pair of quotes
// comes back merely trimmed.
std::string Unquote(std::string_view text) {
  text = Trim(text);
  if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') && text.back() == text.front()) {
    const char quote = text.front();
    std::string out;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
      out += text[i];
      // Skips the second quote of a doubled pair, so 'it''s' gives it's. The bound keeps the
      // closing quote out of a pair: 'a'' gives a'.
      if (text[i] == quote && i + 2 < text.size() && text[i + 1] == quote) ++i;
    }
    return out;
  }
  return std::string(text);
}

bool ParseTableOptions(int argc, const char* const* argv, TableOptions* out, std::string* error) {
  if (argc < 1 || Unquote(argv[0]).empty()) {
    *error = "the first argument must be the path of the data file";
    return false;
  }
  out->path = Unquote(argv[0]);
  flatfile::TableSettings table;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Only the first "=" splits, so a value may itself contain "=".
    const size_t eq = arg.find('=');
    if (eq == std::string_view::npos) {
      *error = "argument '" + std::string(arg) + "' is not of the form name=value";
      return false;
    }
    const std::string name = Lower(std::string(Trim(arg.substr(0, eq))));
    const std::string value = Unquote(arg.substr(eq + 1));
    if (std::find(std::begin(flatfile::kTableSettingNames), std::end(flatfile::kTableSettingNames), name) !=
        std::end(flatfile::kTableSettingNames)) {
      std::string why;
      if (!flatfile::SetTableSetting(name, value, &table, &why)) {
        *error = "option " + why;
        return false;
      }
    } else if (name == "readonly") {
      if (!YesNo(name, value, &out->readOnly, error)) return false;
    } else if (name == "pushdown") {
      if (!YesNo(name, value, &out->pushdown, error)) return false;
    } else if (name == "columns") {
      out->columns = value;
    } else if (std::find(std::begin(flatfile::kClientSettingNames), std::end(flatfile::kClientSettingNames),
                         name) != std::end(flatfile::kClientSettingNames)) {
      // Repeated client settings are all kept, in order, whereas a repeated "columns" replaces the
      // earlier one.
      out->clientSettings.emplace_back(name, value);
    } else {
      *error = "unknown option '" + name + "'";
      return false;
    }
  }
  out->typeName = flatfile::TableTypeName(table);
  return true;
}

}  // namespace sqlmod
