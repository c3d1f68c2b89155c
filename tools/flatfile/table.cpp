// Opening a table as the engine does (driver slot 6), with its descriptors in
// both translation modes, and moving values in and out of its records.
#include "table.h"

#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <cctype>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine.h"
#include "orm/result_codes.h"
#include "orm/type_codes.h"
#include "session.h"
#include "table_settings.h"

namespace tool {
namespace {

// SetTranslation writes this property with mode 0 for the physical view of the fields and mode 2
// for the logical one.
constexpr uint32_t kTranslationProperty = 0x00050005;

// The directory is taken at the first call and kept, so that call has to come before Open's chdir;
// later changes of directory no longer alter the answer. AbsolutePath calls this for relative
// paths only.
const std::string& StartDirectory() {
  static const std::string dir = std::filesystem::current_path().string();
  return dir;
}

// `end` must be given in lower case, because only the characters of `text` are lowered: "A.CSV"
// ends with ".csv", but no text containing letters there would match ".CSV".
bool EndsWith(const std::string& text, const char* end) {
  const size_t n = std::strlen(end);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != end[i]) return false;
  return true;
}

// The extension is replaced, not appended: "orders.txt" looks for "orders.sch", so tables that
// differ only in their extension share one schema.
bool HasSchema(const std::string& dataPath) {
  std::filesystem::path schema(dataPath);
  schema.replace_extension(".sch");
  return std::filesystem::exists(schema);
}

// The value of a schema key (letter case ignored), or "".
std::string SchemaValue(const std::string& dataPath, const char* key, const char* alternative) {
  std::filesystem::path schema(dataPath);
  schema.replace_extension(".sch");
  std::ifstream in(schema);
  std::string line, found, other;
  // A schema that cannot be opened ends this loop at once, so the result is "" just as for a key
  // that is not there.
  while (std::getline(in, line)) {
    // getline leaves the '\r' of a CRLF file on the line, where it would become part of the value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string name = line.substr(0, eq);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // The first non-empty value wins, and later lines with the same key are ignored.
    if (strcasecmp(name.c_str(), key) == 0 && found.empty()) found = line.substr(eq + 1);
    if (strcasecmp(name.c_str(), alternative) == 0 && other.empty()) other = line.substr(eq + 1);
  }
  // `key` beats `alternative` wherever the two stand in the schema; the alternative counts only
  // when `key` has no value.
  return found.empty() ? other : found;
}

}  // namespace

std::string AbsolutePath(const std::string& path) {
  const std::filesystem::path p(path);
  // Normalizing works on the text alone, so the file need not exist: "a/../b.txt" under "/work"
  // becomes "/work/b.txt".
  return (p.is_absolute() ? p : std::filesystem::path(StartDirectory()) / p).lexically_normal().string();
}

std::string DataFilePath(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot counts as an extension only after the last slash: "dir.v1/orders" becomes
  // "dir.v1/orders.txt", while "dir/orders.dat" stays as it is.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".txt";
  return path;
}

bool TypeNameFor(const TableOptions& o, const std::string& path, std::string* typeName, std::string* error) {
  // Working copies, so that the guess from the file's extension does not reach the caller's
  // options.
  std::string dialect = o.dialect, header = o.header, separator = o.separator;
  // A single flag of any kind turns the guess off as a whole; it is not merged with the flags
  // given.
  const bool anyFlag = !o.type.empty() || !dialect.empty() || !header.empty() || !separator.empty() ||
                       !o.delimiter.empty() || !o.layout.empty();
  // A .csv or .tsv file without schema and without flags reads as what its
  // name says, with its field names in the first line.
  if (!anyFlag && !HasSchema(DataFilePath(AbsolutePath(path)))) {
    const std::string data = DataFilePath(AbsolutePath(path));
    if (EndsWith(data, ".csv")) {
      dialect = "csv", header = "yes", separator = ",";
    } else if (EndsWith(data, ".tsv")) {
      // This is a backslash and a "t", the two-character spelling the separator flag uses for a
      // tab.
      dialect = "csv", header = "yes", separator = "\\t";
    }
  }
  flatfile::TableSettings settings;
  const std::pair<const char*, const std::string*> given[] = {
      {"type", &o.type},     {"separator", &separator}, {"delimiter", &o.delimiter},
      {"dialect", &dialect}, {"header", &header},       {"layout", &o.layout}};
  // Empty values are skipped and keep what TableSettings starts with. The first refused setting
  // ends the call with its reason, and `typeName` is then left untouched.
  for (const auto& [name, value] : given) {
    std::string why;
    if (!value->empty() && !flatfile::SetTableSetting(name, *value, &settings, &why)) {
      *error = "--" + why;
      return false;
    }
  }
  *typeName = flatfile::TableTypeName(settings);
  return true;
}

TypeParts PartsOf(const std::string& typeName) {
  TypeParts parts;
  // Traced on "FLATFILE-q-;+csv": the first dash is at 8, the delimiter "q" at 9, the second dash
  // at 10 and the separator ";" at 11. In "FLATFILE--;" position 9 is already the second dash, so
  // there is no delimiter and the separator is at 10.
  const size_t first = typeName.find('-');
  if (first == std::string::npos || first + 1 >= typeName.size()) return parts;
  size_t at = first + 1;
  if (typeName[at] != '-') parts.delimiter = typeName[at++];
  // A name that breaks off here may have set `delimiter` already, so callers test `delimited`
  // before they use the other parts.
  if (at >= typeName.size() || typeName[at] != '-') return parts;
  ++at;
  if (at >= typeName.size()) return parts;
  parts.delimited = true;
  parts.separator = typeName[at];
  // The search starts behind the separator, so a separator that is itself "+" is not taken for the
  // start of a word.
  const std::string words = typeName.substr(at + 1);
  parts.csv = words.find("+csv") != std::string::npos;
  parts.header = words.find("+header") != std::string::npos;
  return parts;
}

Table::~Table() {
  // The cursor goes before the database it was opened on. The result of this close is dropped, so
  // a caller that has written must call Close() to learn of a failure; Close() leaves cursor_
  // null, which prevents a second close here.
  if (cursor_ != nullptr) cursor_->ops->close(cursor_);
  if (database_ != nullptr) Eng().databaseClose(database_);
}

bool Table::Open(const std::string& path, const TableOptions& options, bool write) {
  path_ = path;
  std::string typeName, error;
  if (!TypeNameFor(options, path, &typeName, &error)) {
    ReportError(path + ": " + error);
    return false;
  }
  // The path has to be resolved before the chdir below. Everything after it uses this absolute
  // form or the base name, since a relative `path` would then point elsewhere.
  const std::filesystem::path absolute(AbsolutePath(path));
  const std::string dir = absolute.parent_path().string();
  const std::string base = absolute.filename().string();
  // The driver takes the name against the working directory: the base name
  // there fits its 81 characters however deep the directory lies.
  if (::chdir(dir.c_str()) != 0) {
    ReportError(path + ": cannot enter the directory " + dir + ": " + std::strerror(errno));
    return false;
  }
  uint16_t code = Eng().databaseOpen(dir.c_str(), &database_);
  if (code != orm::kOk) {
    ReportFailure(path + ": cannot open its directory as a database", code);
    return false;
  }
  // Separator and delimiter, for quoting field texts in reports: from the
  // schema when it names them, else from the type name.
  const std::string data = DataFilePath(absolute.string());
  const std::string format = SchemaValue(data, "Filetype", "tt");
  // Three letters decide, in any case, so "Fixed" counts as fixed. A fixed format or one the
  // schema does not name falls through to the type name.
  if (!format.empty() && strncasecmp(format.c_str(), "fix", 3) != 0) {
    const std::string sep = SchemaValue(data, "Separator", "sep");
    const std::string del = SchemaValue(data, "Delimiter", "del");
    // The schema spells a tab as backslash and "t"; otherwise the first character counts, and a
    // missing key means a comma.
    separator_ = sep.empty() ? ',' : (sep == "\\t" ? '\t' : sep[0]);
    // '\0' stands for no delimiter, which RawText tests before it compares.
    delimiter_ = del.empty() ? '\0' : del[0];
    // Dialect has no second spelling, so the same key is passed twice.
    csvQuotes_ = strcasecmp(SchemaValue(data, "Dialect", "Dialect").c_str(), "csv") == 0;
  } else if (const TypeParts parts = PartsOf(typeName); parts.delimited) {
    separator_ = parts.separator;
    delimiter_ = parts.delimiter;
    csvQuotes_ = parts.csv;
  }
  code = driver_->ops->openTable(driver_, database_, base.c_str(), typeName.c_str(), nullptr, nullptr, 0,
                                 write ? 0 : 1, 1, 0, 0, &cursor_);
  if (code != orm::kOk) {
    // Whatever the failed call left in cursor_ must not reach the destructor, which closes any
    // cursor that is not null.
    cursor_ = nullptr;
    ReportFailure(path, code, DataFilePath(base));
    return false;
  }
  return ReadDescriptors();
}

// Needs an open cursor. The mode stays until the next call, so a method that switches to 0 has to
// switch back to 2 for Get.
bool Table::SetTranslation(uint16_t mode) {
  const uint16_t code = cursor_->ops->setProperty(cursor_, kTranslationProperty, mode, 0);
  if (code != orm::kOk) ReportFailure(path_ + ": translation mode", code);
  return code == orm::kOk;
}

// The order matters: the same getFieldDescs call yields physical descriptors in mode 0 and logical
// ones in mode 2. Logical comes last, because the cursor has to stay in that mode. Every buffer
// that depends on the fields is rebuilt, so the contents of record() are lost.
bool Table::ReadDescriptors() {
  if (!SetTranslation(0)) return false;
  orm::CursorProperties props{};
  uint16_t code = cursor_->ops->getProperties(cursor_, &props);
  if (code != orm::kOk) {
    ReportFailure(path_ + ": properties", code);
    return false;
  }
  fixed_ = props.fixedFormat.get() != 0;
  const uint16_t n = props.fieldCount.get();
  physical_.assign(n, orm::FieldDesc{});
  logical_.assign(n, orm::FieldDesc{});
  if (n > 0) cursor_->ops->getFieldDescs(cursor_, physical_.data());
  if (!SetTranslation(2)) return false;
  if (n > 0) cursor_->ops->getFieldDescs(cursor_, logical_.data());
  // The properties are read again because the record buffer must have the size that holds in the
  // mode the cursor stays in.
  cursor_->ops->getProperties(cursor_, &props);
  record_.assign(props.recordBufferSize.get() + 16u, '\0');
  // One buffer serves both Get (logical) and Text (physical), so it takes the larger length of
  // each field plus 64: lengths of 200 and 10 give 264 bytes. A table without fields still gets
  // 64.
  size_t widest = 64;
  for (uint16_t i = 0; i < n; ++i)
    widest = std::max<size_t>(widest, std::max(physical_[i].length.get(), logical_[i].length.get()) + 64u);
  value_.assign(widest, '\0');
  parse_.assign(n, nullptr);
  for (uint16_t i = 0; i < n; ++i) {
    orm::FieldDesc engine{};
    orm::FieldConverterFn fn = nullptr;
    // The lookup takes a pointer it could write through, so it gets a copy and physical_ stays as
    // read.
    orm::FieldDesc phys = physical_[i];
    // A field without a converter keeps its null entry, and ReadValue then accepts plain text
    // only.
    if (driver_->ops->converterLookup(driver_, 0, &phys, &engine, &fn) == orm::kOk) parse_[i] = fn;
  }
  return true;
}

bool Table::Close() {
  if (cursor_ == nullptr) return true;
  const uint16_t code = cursor_->ops->close(cursor_);
  // Cleared before the result is looked at, so that even after a failed close neither a second
  // Close() nor the destructor closes the cursor again.
  cursor_ = nullptr;
  if (code != orm::kOk) {
    ReportFailure(path_ + ": closing the table", code);
    return false;
  }
  return true;
}

uint16_t Table::FieldNumber(const std::string& name) const {
  // Numbers follow the current descriptors, so after SelectFields they count the selected fields.
  // 0 is free to mean "not found" because numbering starts at 1.
  for (uint16_t i = 0; i < physical_.size(); ++i)
    if (strcasecmp(physical_[i].name, name.c_str()) == 0) return static_cast<uint16_t>(i + 1);
  return 0;
}

bool Table::SelectFields(const std::vector<std::string>& names, std::string* error) {
  std::vector<orm::FieldDesc> map;
  // All names are resolved before the field map is set, so an unknown name leaves the cursor as it
  // was.
  for (const std::string& name : names) {
    const uint16_t n = FieldNumber(name);
    if (n == 0) {
      *error = "no field '" + name + "' (fields:";
      for (const auto& f : physical_) *error += std::string(" ") + f.name;
      *error += ")";
      return false;
    }
    map.push_back(physical_[n - 1u]);
  }
  const uint16_t code = cursor_->ops->setFieldMap(cursor_, static_cast<uint16_t>(map.size()), map.data());
  if (code != orm::kOk) {
    *error = std::string("field map: ") + orm::ResultText(code);
    return false;
  }
  // The map changes the number and order of fields, so descriptors, converters and buffers must be
  // rebuilt before the next record is read.
  return ReadDescriptors();
}

orm::FieldConverterFn Table::ParseConverter(uint16_t n) {
  return n >= 1 && n <= parse_.size() ? parse_[n - 1u] : nullptr;
}

Value Table::Get(uint16_t n) {
  // Clears what an earlier, longer value left behind.
  std::fill(value_.begin(), value_.end(), '\0');
  uint16_t blank = 0;
  const uint16_t code = cursor_->ops->getField(cursor_, n, record_.data(), value_.data(), &blank);
  if (code != orm::kOk) {
    Value v;
    v.kind = Value::kError;
    v.code = code;
    v.text = orm::ResultText(code);
    return v;
  }
  // The blank flag decides before the bytes are looked at; a default Value is of kind kBlank.
  if (blank) return Value{};
  // The decimals come from the physical descriptor, the type from the logical one.
  return FromEngine(logical_[n - 1u], physical_[n - 1u].units2.get(), value_.data(),
                    fixed_ ? TrailingBlanks::kDrop : TrailingBlanks::kKeep);
}

std::string Table::Text(uint16_t n) {
  if (!SetTranslation(0)) return {};
  std::fill(value_.begin(), value_.end(), '\0');
  uint16_t blank = 0;
  cursor_->ops->getField(cursor_, n, record_.data(), value_.data(), &blank);
  // Get reads value_ by the logical types, so the cursor must be back in that mode before the text
  // is used.
  SetTranslation(2);
  // A text that fills its field may have no terminator, so the physical length bounds the search.
  std::string text(value_.data(), strnlen(value_.data(), physical_[n - 1u].length.get()));
  while (!text.empty() && (text.back() == ' ')) text.pop_back();
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return text.substr(start);
}

// Reads kept_, so KeepRecord() must have been called for the record in question; without it the
// result is "".
std::string Table::RawText(uint16_t n) const {
  const orm::FieldDesc& phys = physical_[n - 1u];
  std::string text;
  if (fixed_) {
    if (kept_.size() < phys.offset.get() + phys.length.get()) return {};
    text.assign(kept_.data() + phys.offset.get(),
                strnlen(kept_.data() + phys.offset.get(), phys.length.get()));
  } else {
    // Walk the line to the field, minding delimiters.
    const char* p = kept_.data();
    const char* end = kept_.data() + kept_.size();
    // Each round collects one field. The line ends at a terminator, '\r' or '\n', so a field
    // beyond the last one gives "".
    for (uint16_t field = 1; p < end && *p != '\0' && *p != '\r' && *p != '\n'; ++field) {
      std::string current;
      bool inside = false;
      for (; p < end && *p != '\0'; ++p) {
        if (delimiter_ != '\0' && *p == delimiter_) {
          // Within a delimited csv field a doubled delimiter stands for one character: with
          // delimiter q, "qaqqbq" gives "aqb". The first of the pair is added and passed here, the
          // second by the loop's own step.
          if (inside && csvQuotes_ && p + 1 < end && p[1] == delimiter_) {
            current += *p++;
            continue;
          }
          inside = !inside;
          continue;
        }
        // Between delimiters, separators and line ends are ordinary text: with delimiter q,
        // "qa,bq,c" has "a,b" as its first field.
        if (!inside && (*p == separator_ || *p == '\r' || *p == '\n')) break;
        current += *p;
      }
      if (field == n) {
        text = current;
        break;
      }
      // Only a separator is stepped over; a line end stays in place so that the outer loop stops
      // on it.
      if (p < end && *p == separator_) ++p;
    }
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n')) text.pop_back();
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return text.substr(start);
}

bool Table::ReadValue(uint16_t n, const std::string& text, char* out, std::string* error) {
  const orm::FieldDesc& logical = logical_[n - 1u];
  const orm::FieldDesc& phys = physical_[n - 1u];
  // Tested ahead of ParsePlain so that an overlong text gets a message with the field's width
  // instead of the general one.
  if (logical.type.get() == orm::kEngText && text.size() > phys.units1.get()) {
    *error = "'" + text + "' is longer than the field's " + std::to_string(phys.units1.get()) + " characters";
    return false;
  }
  bool read = ParsePlain(logical, text, out);
  if (read && logical.type.get() == orm::kEngFloat) {
    // The field keeps its decimals only: more digits would be rounded away.
    const size_t point = text.find('.');
    if (point != std::string::npos) {
      size_t end = point + 1;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      const std::string fraction = text.substr(point + 1, end - point - 1);
      const size_t kept = phys.units2.get();
      // Surplus digits are fine as long as they are zeros: with 2 decimals "1.250" passes and
      // "1.255" is refused.
      if (fraction.size() > kept && fraction.find_first_not_of('0', kept) != std::string::npos) {
        *error = "'" + text + "' has more decimals than the field's " + std::to_string(kept);
        return false;
      }
    }
  }
  // The client's own format, as the driver reads the file; but the driver's
  // number and logical reading takes any text, so those must first be in
  // the form it writes.
  const uint16_t type = phys.type.get();
  const bool numeric =
      type == orm::kNumeric || type == orm::kLong || type == orm::kFloat || type == orm::kMoney;
  // A field without decimals takes no decimal point, except kFloat and kMoney, which may have one
  // whatever units2 says.
  const bool whole = phys.units2.get() == 0 && type != orm::kFloat && type != orm::kMoney;
  const bool formed = numeric                 ? StrictNumber(text, whole)
                      : type == orm::kLogical ? StrictLogical(text)
                                              : true;
  // Text fields are left out: when ParsePlain refuses one, no client format could make it fit.
  if (!read && formed && parse_[n - 1u] != nullptr && logical.type.get() != orm::kEngText) {
    std::string copy = text;
    // The converter takes a writable pointer, so it works on a copy, padded with zeros to the
    // field's width plus a terminator: "12" for width 8 becomes 9 bytes. The length passed on is
    // still that of the text, 2.
    copy.resize(std::max<size_t>(copy.size(), phys.units1.get()) + 1, '\0');
    read =
        parse_[n - 1u](copy.data(), out, static_cast<uint16_t>(text.size()), phys.units2.get()) == orm::kOk;
  }
  if (!read) *error = "'" + text + "' is not a value of its type";
  return read;
}

bool Table::Put(uint16_t n, const std::string& text, std::string* error) {
  const orm::FieldDesc& phys = physical_[n - 1u];
  uint16_t code = orm::kOk;
  if (text.empty()) {
    // A null value is how a blank is written, so empty text never reaches the parsers.
    code = cursor_->ops->putField(cursor_, n, record_.data(), nullptr);
  } else {
    std::fill(value_.begin(), value_.end(), '\0');
    if (!ReadValue(n, text, value_.data(), error)) return false;
    code = cursor_->ops->putField(cursor_, n, record_.data(), value_.data());
  }
  // This result gets its own message, because width and decimals tell the user what would fit, as
  // in "(width 6, 2 decimals)".
  if (code == orm::kValueTooWide) {
    *error =
        "'" + text + "' does not fit its field (width " + std::to_string(phys.units1.get()) +
        (phys.units2.get() != 0 ? ", " + std::to_string(phys.units2.get()) + " decimals" : std::string()) +
        ")";
    return false;
  }
  if (code != orm::kOk) {
    *error = "'" + text + "': " + orm::ResultText(code);
    return false;
  }
  return true;
}

}  // namespace tool
