// The sniffer (see sniff.h for its rules): the file is read whole, its
// records split once under each candidate separator for the first lines,
// then once in full under the one chosen.
#include "sniff.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string_view>

#include "csv_split.h"
#include "orm/result_codes.h"
#include "value_kinds.h"

namespace sniff {
namespace {

// Works out the format and the fields of a text file and writes the result as a schema. SniffFile
// reads the bytes, strips marks at both ends and settles the line end and the separator; without a
// separator it treats the lines as fixed-width, otherwise it splits them into records. In both
// cases Gather narrows a Column value by value, Describe turns it into a Field, and NameFields
// gives the final names. SchemaText renders the finished Result, and WriteSchemaFile stores that
// text beside the data file.
constexpr size_t kProbeRecords = 20;
// Widest Char field; a longer column is described with this width and marked as cut.
constexpr uint16_t kMaxText = 255;
constexpr uint16_t kMaxNumber = 35;
constexpr size_t kMaxName = 31;
// The order settles ties: a later candidate wins only with a strictly higher score.
constexpr char kCandidates[] = {',', ';', '\t', '|'};

// Returns the code it was given, so that a caller can report and return in one statement. The
// error pointer may be null.
uint16_t Fail(std::string* error, uint16_t code, const std::string& text) {
  if (error != nullptr) *error = text;
  return code;
}

// The first line end decides the kind, and a text without any counts as CRLF. The mixed flag is
// only ever set, so the caller must have cleared it.
std::string LineEndOf(std::string_view data, bool* mixed) {
  const size_t at = data.find_first_of("\r\n");
  if (at == std::string_view::npos) return "CRLF";
  std::string kind = data[at] == '\n' ? "LF" : (at + 1 < data.size() && data[at + 1] == '\n' ? "CRLF" : "CR");
  // Any other kind of line end later on makes the file mixed.
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] != '\r' && data[i] != '\n') continue;
    const bool crlf = data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n';
    const std::string here = crlf ? "CRLF" : (data[i] == '\n' ? "LF" : "CR");
    // Steps over the LF of a pair, which would otherwise count as a line end of its own and make
    // every CRLF file mixed.
    if (crlf) ++i;
    if (here != kind) {
      *mixed = true;
      break;
    }
  }
  return kind;
}

// How well a separator splits the first records: how many of them have the
// most common field count, when that count is above 1; 0 otherwise.
size_t SeparatorScore(std::string_view data, char separator) {
  SplitRules rules;
  rules.separator = separator;
  // With the double quote as delimiter, a candidate character inside a quoted text does not count
  // as a separator.
  rules.delimiter = '"';
  const std::vector<SplitRecord> records = SplitRecords(data, rules, kProbeRecords);
  std::map<size_t, size_t> counts;
  for (const auto& r : records) ++counts[r.fields.size()];
  size_t best = 0;
  size_t bestFields = 0;
  // On a tie the larger field count wins. If 18 of 20 records have 3 fields and 2 have 1, the
  // score is 18; if most have a single field, it is 0.
  for (const auto& [fields, n] : counts)
    if (n > best || (n == best && fields > bestFields)) best = n, bestFields = fields;
  return bestFields > 1 ? best : 0;
}

// The records must have been split without a delimiter, or the quotes would be gone from the
// fields. One field starting with a double quote is enough, and single quotes are tried only when
// there is none.
char ChooseDelimiter(const std::vector<SplitRecord>& records) {
  for (char candidate : {'"', '\''}) {
    for (const auto& r : records)
      for (const auto& f : r.fields)
        if (!f.empty() && f[0] == candidate) return candidate;
  }
  return 0;
}

// A field's kinds and widths, gathered over its values.
struct Column {
  // Starts with every kind possible; values can only take bits away.
  unsigned kinds = kKindAll;
  // Stays false while all values are blank, which tells "no evidence" from "fits every kind".
  bool seen = false;
  size_t longest = 0;
  uint16_t decimals = 0;
};

void Gather(Column* column, std::string_view value, const ValueFormats& formats) {
  column->longest = std::max(column->longest, value.size());
  const size_t first = value.find_first_not_of(' ');
  // A blank value counts for the width but says nothing about the type.
  if (first == std::string_view::npos) return;
  uint16_t decimals = 0;
  // A kind ruled out by one value stays ruled out for the whole column.
  column->kinds &= KindsOf(value, formats, &decimals);
  column->decimals = std::max(column->decimals, decimals);
  column->seen = true;
}

// A word that reads only as a logical value still counts as text here; a blank one does not.
bool IsPlainText(const std::string& value, const ValueFormats& formats) {
  uint16_t decimals = 0;
  return value.find_first_not_of(' ') != std::string::npos &&
         (KindsOf(value, formats, &decimals) & (kKindLong | kKindFloat | kKindDate)) == 0;
}

// The kinds left over are tried from Long through Float to Date, so a column that fits several
// gets the first of them. A column with no values or no common kind becomes Char.
Field Describe(const Column& column) {
  Field f;
  uint16_t width = static_cast<uint16_t>(std::min<size_t>(std::max<size_t>(column.longest, 1), 0xFFFF));
  if (!column.seen || column.kinds == 0) {
    f.type = "Char";
    f.cut = column.longest > kMaxText;
    f.width = std::min(width, kMaxText);
  } else if (column.kinds & kKindLong) {
    f.type = "Long";
    f.width = std::max<uint16_t>(width, 11);
  } else if (column.kinds & kKindFloat) {
    f.type = "Float";
    f.decimals = column.decimals;
    // Held between 20 and 35: a longest value of 8 gives 20, one of 40 gives 35.
    f.width = std::min<uint16_t>(std::max<uint16_t>(width, 20), kMaxNumber);
  } else if (column.kinds & kKindDate) {
    f.type = "Date";
    f.width = std::max<uint16_t>(width, 10);
  } else {
    // The column has some kind left, but none of the three above.
    f.type = "Bool";
    f.width = width;
  }
  return f;
}

// Names a schema can carry: no comma, line end or delimiter; cut to 31,
// empty ones FIELDn, repeated ones given "_2", "_3", ...
void NameFields(std::vector<Field>* fields, const std::vector<std::string>* header, char delimiter) {
  std::set<std::string> taken;
  for (size_t i = 0; i < fields->size(); ++i) {
    // Fields beyond the end of the header get an empty name here and so become FIELDn below.
    std::string name = header != nullptr && i < header->size() ? (*header)[i] : std::string();
    for (char& c : name)
      if (c == ',' || c == '\r' || c == '\n' || c == '\0' || (delimiter != 0 && c == delimiter)) c = '_';
    // Trimmed before the cut to length, so that leading blanks do not use up any of the 31
    // characters.
    const size_t first = name.find_first_not_of(' ');
    name = first == std::string::npos ? std::string()
                                      : name.substr(first, name.find_last_not_of(' ') - first + 1);
    if (name.empty()) name = "FIELD" + std::to_string(i + 1);
    name.resize(std::min(name.size(), kMaxName));
    std::string unique = name;
    for (int k = 2; taken.count(unique) != 0; ++k) {
      const std::string suffix = "_" + std::to_string(k);
      // The name is shortened to make room for the suffix: a repeated name of 31 characters keeps
      // 29 and gets "_2". The result is checked against the names taken again.
      unique = name.substr(0, std::min(name.size(), kMaxName - suffix.size())) + suffix;
    }
    taken.insert(unique);
    (*fields)[i].name = unique;
  }
}

// Fixed-width columns: a column starts where a character follows a
// position that is blank on every line.
void FixedColumns(const std::vector<std::string_view>& lines, size_t width, Result* out,
                  const ValueFormats& formats) {
  // One flag for each position, so no line may be longer than the width passed in.
  std::vector<bool> blank(width, true);
  for (auto line : lines)
    for (size_t i = 0; i < line.size(); ++i)
      if (line[i] != ' ') blank[i] = false;
  std::vector<size_t> starts{0};
  // The lines "12  AB" and "7   C " are both blank at positions 2 and 3, so columns start at 0 and
  // 4. The gap belongs to the column on its left.
  for (size_t i = 1; i < width; ++i)
    if (blank[i - 1] && !blank[i]) starts.push_back(i);
  for (size_t k = 0; k < starts.size(); ++k) {
    const size_t from = starts[k];
    const size_t to = k + 1 < starts.size() ? starts[k + 1] : width;
    Column column;
    for (auto line : lines) Gather(&column, line.size() > from ? line.substr(from, to - from) : "", formats);
    // The width is that of the column's positions, not of its longest value.
    column.longest = to - from;
    Field f = Describe(column);
    // Undoes the minimum widths from Describe, which would make the field reach into the next one:
    // a Long column of 4 positions stays 4 wide.
    if (f.type != "Char") f.width = static_cast<uint16_t>(to - from);
    f.offset = static_cast<uint16_t>(from);
    out->fields.push_back(f);
  }
}

}  // namespace

uint16_t SniffFile(const std::string& path, const Options& options, Result* out, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return Fail(error, orm::kEngFileNotFound, path + ": no such file");
  if (!std::filesystem::is_regular_file(path, ec))
    return Fail(error, orm::kEngNotAFile, path + ": not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, orm::kEngAccessDenied, path + ": cannot be read");
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.find('\0') != std::string::npos)
    return Fail(error, orm::kSniffBinary, path + ": " + orm::ResultText(orm::kSniffBinary));

  *out = Result();
  // This view and the lines cut from it point into bytes, which must stay unchanged until the
  // function returns.
  std::string_view data(bytes);
  if (data.substr(0, 3) == "\xEF\xBB\xBF") {
    out->byteOrderMark = true;
    data.remove_prefix(3);
  }
  // The Ctrl-Z end mark and a last empty line are no data.
  const bool endMark = !data.empty() && data.back() == '\x1A';
  while (!data.empty() && data.back() == '\x1A') data.remove_suffix(1);
  // A file of nothing but blanks and line ends is empty too. Past this check there is at least one
  // record.
  if (data.find_first_not_of("\r\n ") == std::string_view::npos)
    return Fail(error, orm::kSniffEmpty, path + ": " + orm::ResultText(orm::kSniffEmpty));
  out->lineEnd = LineEndOf(data, &out->mixedLineEnds);

  char separator = options.separator;
  // A separator given by the caller is taken without scoring. If every candidate scores 0, it
  // stays 0 and the file is read as fixed-width.
  if (separator == 0) {
    size_t best = 0;
    for (char candidate : kCandidates) {
      const size_t score = SeparatorScore(data, candidate);
      if (score > best) best = score, separator = candidate;
    }
  }
  const ValueFormats formats = CurrentFormats();

  if (separator == 0) {
    // Fixed width: one field a line when the lines differ in length.
    std::vector<std::string_view> lines;
    size_t width = 0;
    bool same = true;
    for (size_t at = 0; at < data.size();) {
      size_t end = data.find_first_of("\r\n", at);
      // The last line may have no line end.
      if (end == std::string_view::npos) end = data.size();
      const std::string_view line = data.substr(at, end - at);
      if (!lines.empty() && line.size() != lines.front().size()) same = false;
      width = std::max(width, line.size());
      lines.push_back(line);
      at = end +
           (end < data.size() && data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n' ? 2 : 1);
    }
    out->fixed = true;
    out->header = options.header == 1;
    // The header line is kept out of the body, so its text affects neither the column starts nor
    // the types.
    std::vector<std::string_view> body(lines.begin() + (out->header && !lines.empty() ? 1 : 0), lines.end());
    // Columns by position need at least two lines, all of equal length; the header line counts
    // among them.
    if (same && lines.size() > 1) {
      FixedColumns(body, width, out, formats);
    } else {
      Column column;
      for (auto line : body) Gather(&column, line, formats);
      Field f = Describe(column);
      f.width = static_cast<uint16_t>(std::min<size_t>(width, kMaxText));
      f.cut = width > kMaxText;
      // Set last, to override what Describe found: lines that all look like numbers still become
      // one Char field.
      f.type = "Char";
      out->fields.push_back(f);
    }
    out->records = body.size();
    std::vector<std::string> names;
    if (out->header && !lines.empty()) {
      for (const Field& f : out->fields) {
        const std::string_view line = lines.front();
        // Each name is the part of the first line above its field; NameFields trims the blanks.
        names.emplace_back(line.size() > f.offset ? line.substr(f.offset, f.width) : "");
      }
    }
    NameFields(&out->fields, out->header ? &names : nullptr, 0);
    return orm::kOk;
  }

  out->separator = separator;
  SplitRules probe;
  probe.separator = separator;
  // Split without a delimiter, so that quotes stay in the fields where ChooseDelimiter looks for
  // them.
  probe.delimiter = 0;
  const std::vector<SplitRecord> raw = SplitRecords(data, probe, kProbeRecords);
  out->delimiter = options.delimiter == kNoDelimiter
                       ? 0
                       : (options.delimiter != 0 ? options.delimiter : ChooseDelimiter(raw));
  // Tables in the flat format end in a Ctrl-Z mark; other files are read by
  // the CSV rules.
  out->csv = options.csv == -1 ? !endMark : options.csv == 1;

  SplitRules rules;
  rules.separator = separator;
  rules.delimiter = out->delimiter;
  rules.csv = out->csv;
  std::vector<SplitRecord> records = SplitRecords(data, rules);
  size_t count = 0;
  // The longest record sets the number of columns; shorter ones add nothing to the columns they
  // lack.
  for (const auto& r : records) count = std::max(count, r.fields.size());

  // A header: texts only, and some field below it is not text or no name
  // is among the values of its field.
  const SplitRecord& first = records.front();
  bool header = options.header == 1;
  if (options.header == -1 && records.size() > 1) {
    bool texts = true;
    for (const auto& name : first.fields) texts = texts && IsPlainText(name, formats);
    bool typed = false;
    bool distinct = true;
    for (size_t k = 0; k < first.fields.size(); ++k) {
      bool allText = true;
      for (size_t r = 1; r < records.size(); ++r) {
        // A record too short to have this field is no evidence either way.
        if (k >= records[r].fields.size()) continue;
        const std::string& value = records[r].fields[k];
        if (value == first.fields[k]) distinct = false;
        if (value.find_first_not_of(' ') != std::string::npos && !IsPlainText(value, formats))
          allText = false;
      }
      typed = typed || !allText;
    }
    // "NAME,AGE" above "Ann,31" passes through the number under AGE. "NAME,CITY" above "Ann,Oslo"
    // has only texts, but passes because no name recurs in its own column.
    header = texts && (typed || distinct);
  }
  out->header = header;

  std::vector<Column> columns(count);
  const size_t from = header ? 1 : 0;
  const size_t to =
      options.sampleLimit == 0 ? records.size() : std::min(records.size(), from + options.sampleLimit);
  // Types and widths come from the sampled records only, while the record count below covers the
  // whole file.
  for (size_t r = from; r < to; ++r)
    for (size_t k = 0; k < records[r].fields.size(); ++k) Gather(&columns[k], records[r].fields[k], formats);
  for (const Column& column : columns) out->fields.push_back(Describe(column));
  out->records = records.size() - from;
  NameFields(&out->fields, header ? &first.fields : nullptr, out->delimiter);
  return orm::kOk;
}

std::string SchemaText(const Result& result, const std::string& section) {
  // A tab is written as a backslash and the letter t.
  auto character = [](char c) { return c == '\t' ? std::string("\\t") : std::string(1, c); };
  std::string text = "[" + section + "]\r\n";
  text += result.fixed ? "Filetype=Fixed\r\n" : "Filetype=Delimited\r\n";
  text += std::string("Dialect=") + (result.csv ? "CSV" : "Flat") + "\r\n";
  if (result.header) text += "Header=Yes\r\n";
  // Only LF gets a key; a file with CR or CRLF line ends has none in its schema.
  if (result.lineEnd == "LF") text += "LineEnd=LF\r\n";
  if (!result.fixed) {
    if (result.delimiter != 0) text += "Delimiter=" + character(result.delimiter) + "\r\n";
    text += "Separator=" + character(result.separator) + "\r\n";
  }
  for (size_t i = 0; i < result.fields.size(); ++i) {
    const Field& f = result.fields[i];
    char line[128];
    // The order is name, type, width, decimals, offset: "Field2=NAME,Char,20,00,11". Names cut to
    // 31 characters by NameFields keep the line well within its buffer.
    std::snprintf(line, sizeof line, "Field%zu=%s,%s,%02u,%02u,%02u\r\n", i + 1, f.name.c_str(),
                  f.type.c_str(), static_cast<unsigned>(f.width), static_cast<unsigned>(f.decimals),
                  static_cast<unsigned>(f.offset));
    text += line;
  }
  return text;
}

uint16_t WriteSchemaFile(const std::string& dataPath, const Result& result, bool overwrite,
                         std::string* error) {
  std::filesystem::path schema(dataPath);
  schema.replace_extension(".sch");
  // The section is the file name without its extension, in capitals: "orders.txt" gives the
  // section ORDERS in "orders.sch".
  std::string section = std::filesystem::path(dataPath).stem().string();
  for (char& c : section) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::error_code ec;
  if (!overwrite && std::filesystem::exists(schema, ec))
    return Fail(error, orm::kSchemaExists, schema.string() + ": " + orm::ResultText(orm::kSchemaExists));
  std::ofstream outFile(schema, std::ios::binary | std::ios::trunc);
  const std::string text = SchemaText(result, section);
  outFile.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closed before the check, so that a failure while flushing the last bytes is noticed as well.
  outFile.close();
  if (!outFile)
    return Fail(error, orm::kWriteFailed, schema.string() + ": " + orm::ResultText(orm::kWriteFailed));
  return orm::kOk;
}

}  // namespace sniff
