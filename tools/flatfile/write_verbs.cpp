// The writing verbs: create (a table and its schema through the driver's
// create entry), append (records from arguments or standard input) and
// import (a CSV file with a header line).
#include <unistd.h>

#include <strings.h>
#include <cstdio>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "csv_reader.h"
#include "engine.h"
#include "orm/result_codes.h"
#include "orm/type_codes.h"
#include "session.h"
#include "verbs.h"

namespace tool {
namespace {

namespace fs = std::filesystem;

// Creates tables and appends records to them through the driver. Create turns the field list into
// descriptors, lets the driver make the files, and then completes the schema and writes a header
// line where the format has one. Append and Import both write through AppendRecord and stop at the
// first record that fails; Import may call Create first when the table's data file is missing.
// Records already appended stay, and the closing message counts them.
struct TypeRow {
  const char* word;
  uint16_t type;
  uint16_t width, decimals;  // defaults; width 0: must be given
};
// Several words may name one type. Character types have default width 0, which forces the user to
// give one, while "money" alone means width 12 with 2 decimals.
constexpr TypeRow kTypes[] = {
    {"char", orm::kCharacter, 0, 0},  {"text", orm::kCharacter, 0, 0}, {"number", orm::kNumeric, 6, 0},
    {"numeric", orm::kNumeric, 6, 0}, {"long", orm::kLong, 11, 0},     {"float", orm::kFloat, 12, 2},
    {"money", orm::kMoney, 12, 2},    {"bool", orm::kLogical, 1, 0},   {"logical", orm::kLogical, 1, 0},
    {"date", orm::kDate, 10, 0},      {"time", orm::kTime, 8, 0},      {"timestamp", orm::kTimestamp, 19, 0},
};

bool ReadNumber(const std::string& text, uint16_t* out) {
  // Four digits at most keep the value at 9999 or less, so it fits 16 bits and the conversion
  // cannot overflow.
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *out = static_cast<uint16_t>(std::stoi(text));
  return true;
}

// "NAME:TYPE[:WIDTH[.DECIMALS]],..." into descriptors laid end to end.
bool ParseFieldList(const std::string& list, std::vector<orm::FieldDesc>* out, std::string* error) {
  std::stringstream items(list);
  std::string item;
  uint16_t offset = 0;
  // A comma at the very end adds no item, but an empty item between two commas does, and it fails
  // on its missing name.
  while (std::getline(items, item, ',')) {
    // "PRICE:number:8.2" has its colons at 5 and 12, which gives the name "PRICE", the type
    // "number" and the size "8.2". Without any colon the whole item is the name, and the empty
    // type is refused below.
    const size_t c1 = item.find(':');
    const std::string name = item.substr(0, c1);
    const size_t c2 = c1 == std::string::npos ? std::string::npos : item.find(':', c1 + 1);
    const std::string type =
        c1 == std::string::npos
            ? ""
            : item.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1);
    const std::string size = c2 == std::string::npos ? "" : item.substr(c2 + 1);
    if (name.empty() || name.size() > 31 || name.find_first_of(" \t=[]") != std::string::npos) {
      *error =
          "field '" + item + "': a name of 1 to 31 characters without blanks, '=' or brackets comes first";
      return false;
    }
    const TypeRow* row = nullptr;
    for (const TypeRow& t : kTypes)
      if (strcasecmp(t.word, type.c_str()) == 0) row = &t;
    if (row == nullptr) {
      *error = "field '" + item + "': type '" + type +
               "' is not one of char, number, long, float, money, bool, date, time, timestamp";
      return false;
    }
    // Zeroed first, so the name copied with one byte less than its array keeps its terminating
    // zero.
    orm::FieldDesc f{};
    std::strncpy(f.name, name.c_str(), sizeof f.name - 1);
    // A size overrides the defaults part by part: "float:8" keeps the 2 default decimals.
    uint16_t width = row->width, decimals = row->decimals;
    if (!size.empty()) {
      const size_t dot = size.find('.');
      if (!ReadNumber(size.substr(0, dot), &width) ||
          (dot != std::string::npos && !ReadNumber(size.substr(dot + 1), &decimals))) {
        *error = "field '" + item + "': '" + size + "' is not WIDTH or WIDTH.DECIMALS";
        return false;
      }
    }
    if (width == 0) {
      *error = "field '" + item + "': a " + type + " field needs a width (" + name + ":" + type + ":20)";
      return false;
    }
    // Default decimals count too, so "money:2" is refused for its 2 decimals in a width of 2.
    if (decimals >= width && decimals != 0) {
      *error = "field '" + item + "': the decimals must be fewer than the width";
      return false;
    }
    f.number = static_cast<uint16_t>(out->size() + 1);
    f.type = row->type;
    f.units1 = width;
    f.units2 = decimals;
    f.offset = offset;
    f.length = width;
    // Each field starts where the one before ends: "ID:long,NAME:char:20" puts ID at 0 and NAME at
    // 11.
    offset = static_cast<uint16_t>(offset + width);
    out->push_back(f);
  }
  if (out->empty()) {
    *error = "no fields given";
    return false;
  }
  return true;
}

// Uses the form that does not throw; a path that cannot be examined counts as not there.
bool Exists(const fs::path& p) {
  std::error_code ignored;
  return fs::exists(p, ignored);
}

// Moves a file, across file systems too.
bool MoveFile(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code ec;
  // A rename cannot cross file systems, so on failure the file is copied and the source removed
  // instead.
  fs::rename(from, to, ec);
  if (!ec) return true;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    *error = to.string() + ": " + ec.message();
    return false;
  }
  // Once the copy is complete the move counts as done, even if the source cannot be removed.
  fs::remove(from, ec);
  return true;
}

// A file that cannot be opened reads as empty; CompleteSchema then reports a missing format entry.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The schema keys the create entry does not write: the delimited format and
// the keys of real-world files, right after the format entry.
bool CompleteSchema(const fs::path& schema, const TypeParts& parts, const std::string& lineEnd,
                    std::string* error) {
  const std::string text = ReadAll(schema);
  const std::string fixed = "Filetype=Fixed\r\n";
  // This entry is the anchor for the edit: it is cut out and the new keys take its place, while
  // the text before and after stays as the driver wrote it.
  const size_t at = text.find(fixed);
  if (at == std::string::npos) {
    *error = schema.string() + ": the created schema has no format entry";
    return false;
  }
  std::string keys;
  if (parts.delimited) {
    // Refused before anything is written, so the schema keeps the content the create entry gave
    // it.
    if (parts.separator == '\t' && !parts.csv) {
      *error = "a tab separator needs the csv dialect in a schema (--dialect csv)";
      return false;
    }
    keys += "Filetype=Delimited\r\n";
    // A zero delimiter means that there is none, and no key is written.
    if (parts.delimiter != '\0') keys += std::string("Delimiter=") + parts.delimiter + "\r\n";
    // A tab is spelled as a backslash and the letter t, not as the raw character.
    keys += parts.separator == '\t' ? std::string("Separator=\\t\r\n")
                                    : std::string("Separator=") + parts.separator + "\r\n";
    if (parts.csv) keys += "Dialect=CSV\r\n";
    if (parts.header) keys += "Header=Yes\r\n";
  } else {
    keys += fixed;
  }
  // Any other value, an empty one included, writes no line end key.
  if (lineEnd == "lf") keys += "LineEnd=LF\r\n";
  if (lineEnd == "crlf") keys += "LineEnd=CRLF\r\n";
  WriteAll(schema, text.substr(0, at) + keys + text.substr(at + fixed.size()));
  return true;
}

// Puts one record's texts into the table and appends it.
bool AppendRecord(Table* table, const std::vector<std::string>& texts, const std::vector<uint16_t>& columns,
                  const std::string& where) {
  // The text at position i goes to the field numbered columns[i], so columns must be at least as
  // long as texts. Both callers check this before the call.
  orm::CursorObject* cursor = table->cursor();
  // The table has one record buffer for all appends. It must be initialised each time, or fields
  // without a text in this record could carry values from the one before.
  uint16_t code = cursor->ops->initRecord(cursor, table->record());
  if (code != orm::kOk) {
    ReportFailure(where + ": init record", code);
    return false;
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    const uint16_t n = columns[i];
    if (n == 0) continue;
    std::string error;
    // A text the field refuses ends the call before the insert, so no half-filled record is
    // appended.
    if (!table->Put(n, texts[i], &error)) {
      ReportError(where + ": field " + table->physical()[n - 1u].name + ": " + error);
      return false;
    }
  }
  uint16_t word = 0;
  code = cursor->ops->insertRecord(cursor, 0, table->record(), 0, &word);
  if (code != orm::kOk) {
    ReportFailure(where + ": appending the record", code);
    return false;
  }
  return true;
}

}  // namespace

int Create(orm::DriverObject* driver, const CreateOptions& options) {
  std::vector<orm::FieldDesc> fields;
  std::string error;
  if (!ParseFieldList(options.fields, &fields, &error)) {
    ReportError("--fields: " + error);
    return kExitUsage;
  }
  std::string typeName;
  if (!TypeNameFor(options.tableOptions, options.table, &typeName, &error)) {
    ReportError(options.table + ": " + error);
    return kExitUsage;
  }
  const TypeParts parts = PartsOf(typeName);
  const bool delimited = parts.delimited;
  // Fields of a delimited table have no fixed position, so the offsets summed up by ParseFieldList
  // are dropped.
  if (delimited)
    for (auto& f : fields) f.offset = 0;
  const fs::path data(DataFilePath(AbsolutePath(options.table)));
  fs::path schema = data;
  schema.replace_extension(".sch");
  // Either file alone is enough to refuse, since creating the table would replace a lone schema as
  // well.
  if (!options.force && (Exists(data) || Exists(schema))) {
    ReportError(options.table + ": the table exists already (--force replaces it)");
    return kExitFailed;
  }
  // The driver's paths hold 81 characters: a deeper table is made in a short
  // scratch directory and moved into place.
  fs::path dir = data.parent_path();
  std::string scratch;
  if (data.string().size() > 81) {
    char pattern[] = "/tmp/flatfile-create-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
      ReportError(std::string("cannot make a scratch directory: ") + std::strerror(errno));
      return kExitFailed;
    }
    // mkdtemp has put the real directory name into the pattern.
    scratch = pattern;
    dir = scratch;
  }
  orm::EngineDatabase* database = nullptr;
  uint16_t code = Eng().databaseOpen(dir.c_str(), &database);
  if (code != orm::kOk) {
    ReportFailure(options.table + ": cannot open its directory as a database", code);
    return kExitFailed;
  }
  orm::TableDescription description{};
  // Only the file name goes here; the directory comes from the database opened above. The name
  // stays the same in a scratch directory, so moving the table later changes only its directory.
  std::strncpy(description.name, data.filename().c_str(), sizeof description.name - 1);
  description.fieldCount = static_cast<uint16_t>(fields.size());
  description.fields = fields.data();
  orm::CreateOptionDesc option{};
  std::strcpy(option.name, "LANGDRIVER");
  option.valueOffset = 0;
  // The option is filled in regardless, but its count is 0 without a character set, so the driver
  // is told of no options.
  code = driver->ops->createTable(driver, database, &description, options.charset.empty() ? 0 : 1, &option,
                                  options.charset.c_str(), nullptr, options.force ? 1 : 0);
  // Closed whatever the result was, and before the new files are edited or moved.
  Eng().databaseClose(database);
  const fs::path made = dir / data.filename();
  fs::path madeSchema = made;
  madeSchema.replace_extension(".sch");
  // From here each step runs only if those before it succeeded, and control falls through to the
  // cleanup below instead of returning early.
  bool ok = code == orm::kOk;
  if (!ok) ReportFailure(options.table + ": create", code, made.string());
  if (ok) ok = CompleteSchema(madeSchema, parts, options.lineEnd, &error);
  if (ok && delimited && parts.header) {
    // The header line names the fields; it is never a record.
    std::string line;
    const char sep = parts.separator;
    for (size_t i = 0; i < fields.size(); ++i) line += (i ? std::string(1, sep) : "") + fields[i].name;
    // Replaces the whole content of the new data file. Fields ID and NAME with separator ";" give
    // "ID;NAME" and a CR LF, or an LF when that was asked for.
    WriteAll(made, line + (options.lineEnd == "lf" ? "\n" : "\r\n"));
  }
  if (ok && !scratch.empty()) ok = MoveFile(made, data, &error) && MoveFile(madeSchema, schema, &error);
  // Removed after success and failure alike; on success both files have left it by now.
  if (!scratch.empty()) {
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
  }
  if (!ok) {
    // The text is empty when the driver's create failed, because that was reported with its code
    // already.
    if (!error.empty()) ReportError(error);
    return kExitFailed;
  }
  std::printf("created %s with %zu fields\n", options.table.c_str(), fields.size());
  return kExitOk;
}

int Append(orm::DriverObject* driver, const WriteOptions& options) {
  Table table(driver);
  if (!table.Open(options.table, options.tableOptions, true)) return kExitFailed;
  std::vector<uint16_t> columns;
  // Field numbers start at 1, and values are taken in table order.
  for (uint16_t n = 1; n <= table.fieldCount(); ++n) columns.push_back(n);
  uint64_t appended = 0;
  bool ok = true;
  auto one = [&](const std::vector<std::string>& texts, const std::string& where) {
    // Fewer values than fields are accepted; the remaining fields keep what initRecord gave them.
    // More values have no field to go to.
    if (texts.size() > table.fieldCount()) {
      ReportError(where + ": " + std::to_string(texts.size()) + " values for " +
                  std::to_string(table.fieldCount()) + " fields");
      return false;
    }
    if (!AppendRecord(&table, texts, columns, where)) return false;
    ++appended;
    return true;
  };
  std::vector<std::string> texts;
  std::string error;
  // Records given as arguments take precedence: standard input is read only when there are none.
  if (!options.records.empty()) {
    for (size_t i = 0; ok && i < options.records.size(); ++i) {
      const std::string where = "record " + std::to_string(i + 1);
      ok = SplitCsv(options.records[i], options.inputSeparator, &texts, &error);
      if (!ok) ReportError(where + ": " + error);
      ok = ok && one(texts, where);
    }
  } else {
    CsvReader reader(stdin, options.inputSeparator);
    while (ok && reader.Next(&texts, &error))
      ok = one(texts, "standard input line " + std::to_string(reader.line()));
    // Next returns false both at the end of the input and on a read error; only the error text
    // tells them apart.
    if (ok && !error.empty()) {
      ReportError("standard input: " + error);
      ok = false;
    }
  }
  // Closed before the message, because a failed close also makes the verb fail and sends the count
  // to stderr.
  const bool closed = table.Close();
  std::fprintf(ok && closed ? stdout : stderr, "appended %llu records to %s\n",
               static_cast<unsigned long long>(appended), options.table.c_str());
  return ok && closed ? kExitOk : kExitFailed;
}

int Import(orm::DriverObject* driver, const WriteOptions& options) {
  std::FILE* in = stdin;
  const std::string inputName = options.input == "-" ? "standard input" : options.input;
  if (options.input != "-") {
    in = std::fopen(AbsolutePath(options.input).c_str(), "rb");
    if (in == nullptr) {
      ReportError(options.input + ": cannot read: " + std::strerror(errno));
      return kExitFailed;
    }
  }
  struct Closer {
    std::FILE* f;
    // Closes the input on every return path, but leaves standard input open.
    ~Closer() {
      if (f != stdin) std::fclose(f);
    }
  } closer{in};
  const fs::path data(DataFilePath(AbsolutePath(options.table)));
  fs::path schema = data;
  schema.replace_extension(".sch");
  if (!Exists(data) && Exists(schema) && options.fields.empty()) {
    // A schema without its data file: the table is empty.
    WriteAll(data, "");
  } else if (!Exists(data)) {
    if (options.fields.empty()) {
      ReportError(options.table + ": no such table; create it first or give --fields");
      return kExitFailed;
    }
    CreateOptions create;
    // Only these three settings are passed on; everything else keeps the defaults of
    // CreateOptions.
    create.table = options.table;
    create.tableOptions = options.tableOptions;
    create.fields = options.fields;
    const int status = Create(driver, create);
    // Create has reported its failure itself, so only the status is passed on.
    if (status != kExitOk) return status;
  }
  Table table(driver);
  if (!table.Open(options.table, options.tableOptions, true)) return kExitFailed;
  CsvReader reader(in, options.inputSeparator);
  std::vector<std::string> texts;
  std::string error;
  std::vector<uint16_t> columns;
  // The header line maps columns to fields by name, so their order may differ from the table's.
  // With ID as field 1 and NAME as field 2, the header "NAME,ID" gives the columns 2 and 1.
  if (options.inputHeader) {
    if (!reader.Next(&texts, &error)) {
      ReportError(inputName + ": " + (error.empty() ? std::string("empty, no header line") : error));
      return kExitFailed;
    }
    for (const std::string& name : texts) {
      const uint16_t n = table.FieldNumber(name);
      // An unknown column ends the import before any record has been written.
      if (n == 0) {
        ReportError(inputName + ": column '" + name + "' is no field of " + options.table);
        return kExitFailed;
      }
      columns.push_back(n);
    }
  }
  uint64_t imported = 0;
  bool ok = true;
  while (ok && reader.Next(&texts, &error)) {
    const std::string where = inputName + " line " + std::to_string(reader.line());
    // Without a header line the columns are filled at the first record, in table order.
    if (columns.empty())
      for (uint16_t n = 1; n <= table.fieldCount(); ++n) columns.push_back(n);
    // In a table with a single column such a line is a real record with a blank value, so it is
    // not skipped there.
    if (texts.size() == 1 && texts[0].empty() && columns.size() > 1) continue;  // an empty line
    if (texts.size() > columns.size()) {
      ReportError(where + ": " + std::to_string(texts.size()) + " values for " +
                  std::to_string(columns.size()) + " columns");
      ok = false;
      break;
    }
    ok = AppendRecord(&table, texts, columns, where);
    if (ok) ++imported;
  }
  if (ok && !error.empty()) {
    ReportError(inputName + ": " + error);
    ok = false;
  }
  const bool closed = table.Close();
  std::fprintf(ok && closed ? stdout : stderr, "imported %llu records into %s\n",
               static_cast<unsigned long long>(imported), options.table.c_str());
  return ok && closed ? kExitOk : kExitFailed;
}

}  // namespace tool
