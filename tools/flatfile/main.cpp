// flatfile: the text-table tool. It loads the engine and the driver as a
// host program does and works on tables through the driver's entry tables.
// The command line is parsed with CLI11 (header-only, a Debian package):
// unlike cxxopts it has subcommands, each with its own options, --help and
// validators, so options and arguments go in any order and every error
// names the option or value at fault.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include "client_formats.h"
#include "engine.h"
#include "session.h"
#include "verbs.h"

#ifndef FLATFILE_VERSION
// Turns the command line into option structs and runs one verb on them. main declares the verbs
// with CLI11, which writes values straight into the structs during the parse; then it checks what
// spans several options, reads the client formats, and loads what the verb needs. Clauses and
// format flags are gathered in variables shared by several verbs, which works because exactly one
// verb is accepted per run. Usage errors are settled before any library is loaded, and the client
// formats are applied only afterwards. The macro must be a string literal, since it is joined to
// another literal below.
#define FLATFILE_VERSION "1.0"
#endif

namespace {

using namespace tool;

// The client format flags of a verb, kept as given until the command line is
// complete.
struct FormatFlags {
  // Keyed by flag name without the dashes, such as "clock"; flags that were not given have no
  // entry, so WIN.INI's value stands for them.
  std::map<std::string, std::string> given;
};

// Every name in kClientSettingNames needs an entry here: at() throws for an unknown one, and that
// happens while the verbs are being declared, outside the try block around the parse.
const char* FormatHelp(std::string_view name) {
  static const std::map<std::string_view, const char*> help = {
      {"dateorder", "date order: mdy, dmy or ymd"},
      {"datesep", "date separator: one character, or \"\" for none"},
      {"year4", "four-digit years when writing: yes or no"},
      {"century19", "two-digit years read as 19xx: yes or no"},
      {"timesep", "time separator: one character"},
      {"clock", "12 or 24 hour clock"},
      {"am", "text after morning times (12-hour clock)"},
      {"pm", "text after afternoon times (12-hour clock)"},
      {"seconds", "times show seconds: yes or no"},
      {"millis", "times show milliseconds: yes or no"},
      {"decimal", "decimal separator: one character"},
      {"thousands", "thousands separator: one character, or \"\" for none"},
      {"currency", "currency symbol; money fields show \"$\" only with \"$\""},
  };
  return help.at(name);
}

// One text option is added per client setting. The value is only stored at this point; ReadFormats
// judges it after the parse, when WIN.INI has been read. `flags` is kept by the callbacks and must
// outlive the parse.
void AddFormatFlags(CLI::App* verb, FormatFlags* flags) {
  for (std::string_view name : flatfile::kClientSettingNames) {
    // The callback runs during the parse, long after this loop has ended, so it holds its own copy
    // of the name.
    const std::string key(name);
    verb->add_option_function<std::string>(
            "--" + key, [flags, key](const std::string& value) { flags->given[key] = value; },
            FormatHelp(name))
        ->group("Client formats (over WIN.INI [intl])")
        ->type_name("TEXT");
  }
}

// The options are bound to the members of `o`, which must therefore live until the parse is done;
// an option not given leaves the member's default alone. Values limited to a fixed set are refused
// by the parser itself, so the verbs see only the listed words for dialect, header and layout when
// these are given.
void AddTableFlags(CLI::App* verb, TableOptions* o) {
  const char* group = "Table (without schema)";
  verb->add_option("--type", o->type, "a whole table type name, e.g. 'FLATFILE-\"-,'")->group(group);
  // The text is stored as typed, so \t arrives in the options as two characters; main converts
  // only the --input-separator values.
  verb->add_option("--separator,-s", o->separator, "field separator of a delimited table; \\t for a tab")
      ->group(group);
  verb->add_option("--delimiter,-d", o->delimiter, "character around text fields of a delimited table")
      ->group(group);
  verb->add_option("--dialect", o->dialect, "csv (RFC 4180 quoting) or flat")
      ->check(CLI::IsMember({"csv", "flat"}))
      ->group(group);
  verb->add_option("--header", o->header, "the first line names the fields: yes or no")
      ->check(CLI::IsMember({"yes", "no"}))
      ->group(group);
  verb->add_option("--layout", o->layout, "fields from a scan of the data or from the first line")
      ->check(CLI::IsMember({"scan", "firstline"}))
      ->group(group);
}

// A count: digits only, so that "-1" and "abc" are named as wrong.
const CLI::Validator kCount(
    [](std::string& text) {
      // An empty result means the text is accepted. Nine digits allow at most 999999999, which
      // fits a 32-bit integer; "1000000000" has ten and is refused, as is "+5" for its sign.
      if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::string("'" + text + "' is not a whole number of 0 or more");
      return std::string();
    },
    "N");

// Shared by show and export. The clauses go into `where` as raw text because their syntax is
// checked later by ParseWheres, not by CLI11.
void AddScanFlags(CLI::App* verb, ScanOptions* scan, std::vector<std::string>* where) {
  verb->add_flag("--backward,-b", scan->backward, "from the last record to the first");
  verb->add_option("--offset", scan->offset, "records to skip first")->check(kCount);
  verb->add_option("--limit,-n", scan->limit, "at most this many records")->check(kCount);
  // The delimiter splits one argument into several values, so a,b,c yields three fields in that
  // order.
  verb->add_option("--fields,-f", scan->fields, "the fields to show, in this order (a,b,c)")->delimiter(',');
  verb->add_option("--where,-w", *where, "FIELD OP VALUE with OP one of = <> < <= > >= (repeatable)")
      ->type_name("'FIELD OP VALUE'");
}

// WIN.INI's [intl] section, then the flags over it; false (reported) on a
// flag's bad value.
bool ReadFormats(const FormatFlags& flags, flatfile::ClientFormats* formats) {
  // WIN.INI has to be read first: the flags then overwrite single settings, while the reverse
  // order would let the file undo them.
  flatfile::LoadIntlFromWinIni(formats);
  for (const auto& [name, value] : flags.given) {
    std::string error;
    if (!flatfile::ParseClientSetting(name, value, formats, &error)) {
      ReportError("--" + error);
      return false;
    }
  }
  return true;
}

// Stops at the first clause that does not parse and reports it. Clauses before it are already in
// `out`, so the caller must not use the list after false.
bool ParseWheres(const std::vector<std::string>& texts, std::vector<WhereClause>* out) {
  for (const std::string& text : texts) {
    WhereClause clause;
    std::string error;
    if (!ParseWhere(text, &clause, &error)) {
      ReportError(error);
      return false;
    }
    out->push_back(clause);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "flatfile: work with text tables (fixed-width and delimited files) through the ORMFLT01 driver"};
  app.name("flatfile");
  app.set_version_flag("--version", "flatfile " FLATFILE_VERSION);
  // Exactly one verb is required. The shared variables below and the dispatch at the end of main
  // both rely on this.
  app.require_subcommand(1);
  app.footer(
      "Run `flatfile VERB --help` for a verb's options. Exit status: 0 done, 1 the work failed, 2 usage.");
  FormatFlags formats;
  // Filled by --where of show, count or export, whichever verb runs, and copied into that verb's
  // options after the parse.
  std::vector<std::string> where;

  ShowOptions show;
  CLI::App* showVerb = app.add_subcommand("show", "print records as an aligned table, as they are read");
  showVerb->add_option("table", show.table, "the table's data file")->required();
  AddScanFlags(showVerb, &show.scan, &where);
  showVerb->add_flag("--physical", show.physical, "the driver's canonical field text instead of values");
  bool logical = false;  // the default; kept for scripts that ask for it
  showVerb->add_flag("--logical", logical, "values as the engine reads them (the default)");
  // PositiveNumber refuses 0 and negative widths at the parse, so a given width is at least 1.
  showVerb->add_option("--max-width", show.maxWidth, "cut wider columns to this many characters (default 40)")
      ->check(CLI::PositiveNumber);
  bool noProgress = false;
  showVerb->add_flag("--no-progress", noProgress, "no progress on stderr");
  AddTableFlags(showVerb, &show.tableOptions);
  AddFormatFlags(showVerb, &formats);

  CountOptions count;
  CLI::App* countVerb = app.add_subcommand("count", "count the records (those that pass --where)");
  countVerb->add_option("table", count.table, "the table's data file")->required();
  // Declared separately from AddScanFlags, because count takes no offset, limit, direction or
  // field list.
  countVerb->add_option("--where,-w", where, "FIELD OP VALUE (repeatable)");
  countVerb->add_flag("--estimate", count.estimate,
                      "the driver's quick estimate from the first line's length");
  AddTableFlags(countVerb, &count.tableOptions);
  AddFormatFlags(countVerb, &formats);

  FieldsOptions fields;
  CLI::App* fieldsVerb =
      app.add_subcommand("fields", "list a table's fields: name, type, width, decimals, offset");
  fieldsVerb->add_option("table", fields.table, "the table's data file")->required();
  AddTableFlags(fieldsVerb, &fields.tableOptions);

  CheckOptions check;
  CLI::App* checkVerb =
      app.add_subcommand("check", "read every value and report each one that does not read");
  checkVerb->add_option("table", check.table, "the table's data file")->required();
  AddTableFlags(checkVerb, &check.tableOptions);
  AddFormatFlags(checkVerb, &formats);

  ExportOptions exp;
  CLI::App* exportVerb = app.add_subcommand("export", "write records as CSV, TSV or JSON");
  exportVerb->add_option("table", exp.table, "the table's data file")->required();
  exportVerb->add_option("--format", exp.format, "csv, tsv or json")
      ->check(CLI::IsMember({"csv", "tsv", "json"}));
  exportVerb->add_option("--output,-o", exp.output, "write to this file instead of standard output");
  AddScanFlags(exportVerb, &exp.scan, &where);
  // Export has no flag to turn progress off, so it is fixed here; show gets its setting from
  // --no-progress after the parse.
  exp.scan.progress = true;
  AddTableFlags(exportVerb, &exp.tableOptions);
  AddFormatFlags(exportVerb, &formats);

  CreateOptions create;
  CLI::App* createVerb = app.add_subcommand("create", "create an empty table and its schema file");
  createVerb->add_option("table", create.table, "the new table's data file")->required();
  createVerb
      ->add_option("--fields,-f", create.fields,
                   "NAME:TYPE[:WIDTH[.DECIMALS]],... with TYPE one of char, "
                   "number, long, float, money, bool, date, time, timestamp")
      ->required();
  createVerb->add_option("--line-end", create.lineEnd, "lf or crlf (the default)")
      ->check(CLI::IsMember({"lf", "crlf"}));
  // Unlike --line-end this has no list check, so an unknown name passes the parse and reaches
  // Create as typed.
  createVerb->add_option("--charset", create.charset, "language driver: ascii, ascii_ci or latin1");
  createVerb->add_flag("--force", create.force, "replace an existing table");
  AddTableFlags(createVerb, &create.tableOptions);

  WriteOptions append;
  // Held as a string and not a character, so that the two-character spelling \t can be accepted
  // and a longer text can be named in the error. The value is reduced to one character after the
  // parse.
  std::string appendSeparator = ",";
  CLI::App* appendVerb = app.add_subcommand("append", "append records given as CSV text, or read from stdin");
  appendVerb->add_option("table", append.table, "the table's data file")->required();
  appendVerb->add_option("records", append.records, "records as CSV text in field order (none: read stdin)");
  appendVerb->add_option("--input-separator", appendSeparator,
                         "the separator of the records given; \\t for a tab");
  AddTableFlags(appendVerb, &append.tableOptions);
  AddFormatFlags(appendVerb, &formats);

  WriteOptions import;
  std::string importSeparator = ",";
  // The flag is the negative of the option it sets: import.inputHeader becomes its opposite after
  // the parse.
  bool noHeader = false;
  CLI::App* importVerb =
      app.add_subcommand("import", "append the records of a CSV file (new table: --fields)");
  importVerb->add_option("table", import.table, "the table's data file")->required();
  importVerb->add_option("csv", import.input, "the CSV file; - for standard input")->required();
  importVerb->add_option("--fields,-f", import.fields,
                         "create the table first with these fields (as for create)");
  importVerb->add_option("--input-separator", importSeparator, "the CSV file's separator; \\t for a tab");
  importVerb->add_flag("--no-header", noHeader, "the CSV file has no header line: columns in field order");
  AddTableFlags(importVerb, &import.tableOptions);
  AddFormatFlags(importVerb, &formats);

  SqlOptions sql;
  CLI::App* sqlVerb = app.add_subcommand("sql", "run SQL over tables, each named after its file's base name");
  sqlVerb->add_option("sql", sql.sql, "the SQL, e.g. \"SELECT * FROM customers\"")->required();
  sqlVerb->add_option("files", sql.files, "the tables' data files");
  sqlVerb->add_option("--format", sql.format, "table, csv, tsv or json")
      ->check(CLI::IsMember({"table", "csv", "tsv", "json"}));
  AddTableFlags(sqlVerb, &sql.tableOptions);
  AddFormatFlags(sqlVerb, &formats);

  SchemaOptions schema;
  CLI::App* schemaVerb =
      app.add_subcommand("schema", "work out a schema from a file's data and print or write it");
  schemaVerb->add_option("file", schema.file, "the data file")->required();
  // Schema declares its own separator, header and dialect instead of calling AddTableFlags, so
  // --type, --delimiter and --layout do not exist for this verb.
  schemaVerb->add_option("--separator,-s", schema.separator, "the separator, if known; \\t for a tab");
  schemaVerb->add_option("--header", schema.header, "the first line names the fields: yes or no")
      ->check(CLI::IsMember({"yes", "no"}));
  schemaVerb->add_option("--dialect", schema.dialect, "csv or flat")->check(CLI::IsMember({"csv", "flat"}));
  schemaVerb->add_option("--sample", schema.sample, "records to look at (default: all)")->check(kCount);
  schemaVerb->add_flag("--write", schema.write, "write the schema file beside the data file");
  schemaVerb->add_flag("--force", schema.force, "replace an existing schema file");
  AddFormatFlags(schemaVerb, &formats);

  DescribeOptions describe;
  CLI::App* describeVerb =
      app.add_subcommand("describe", "the driver's descriptors: table types, field types");
  describeVerb->add_flag("--verbose,-v", describe.verbose, "also the descriptor words only the engine reads");

  // A first word that is neither an option nor a verb is named.
  if (argc > 1 && argv[1][0] != '-') {
    std::string verbs;
    bool known = false;
    // The empty filter asks for all declared verbs; calling get_subcommands without an argument
    // would give only those already parsed, which is none at this point. Each name is added with a
    // blank before it, which fits the "(verbs:%s)" text below.
    for (const CLI::App* verb : app.get_subcommands({})) {
      verbs += " " + verb->get_name();
      known |= verb->get_name() == argv[1];
    }
    if (!known) {
      std::fprintf(stderr, "flatfile: '%s' is not a verb (verbs:%s)\nRun `flatfile --help`.\n", argv[1],
                   verbs.c_str());
      return kExitUsage;
    }
  }
  // The help and version exceptions derive from ParseError, so they must be caught before it. For
  // them app.exit prints the text and returns 0; for real errors the tool prints its own line and
  // returns kExitUsage in place of CLI11's own codes.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "flatfile: %s\nRun `flatfile --help` or `flatfile VERB --help`.\n", e.what());
    return kExitUsage;
  }
  // Both separators are checked whichever verb runs; the one not in use still holds "," and
  // passes. The text \t becomes a tab first, so it then counts as one character, while ";;" or an
  // empty text is refused. Taking element 0 below depends on this check.
  for (std::string* sep : {&appendSeparator, &importSeparator}) {
    if (*sep == "\\t") *sep = "\t";
    if (sep->size() != 1) {
      ReportError("--input-separator '" + *sep + "' is not one character");
      return kExitUsage;
    }
  }
  append.inputSeparator = appendSeparator[0];
  import.inputSeparator = importSeparator[0];
  import.inputHeader = !noHeader;

  show.scan.progress = !noProgress;
  std::vector<WhereClause> clauses;
  // Done before anything is loaded, so a malformed clause is reported even where the libraries
  // cannot be found.
  if (!ParseWheres(where, &clauses)) return kExitUsage;
  // All three verbs get the same list, though only the one chosen will use it.
  show.scan.where = exp.scan.where = count.where = clauses;
  flatfile::ClientFormats clientFormats;
  // This runs for sql as well, so a bad format value stops here, although the sql verb passes on
  // the raw texts and not the parsed result.
  if (!ReadFormats(formats, &clientFormats)) return kExitUsage;

  // An App converts to true when its verb was on the command line. Sql is called before main loads
  // the engine or opens a session.
  if (*sqlVerb) {
    // The extension applies WIN.INI and these settings to each table itself.
    for (const auto& [name, value] : formats.given) sql.formats.emplace_back(name, value);
    return Sql(sql);
  }
  // Schema gets no driver object, so only the engine is loaded. That must still come before
  // ApplyClientFormats, which writes into the engine's client block.
  if (*schemaVerb) {
    std::string error;
    if (LoadEngine(&error) == nullptr) {
      ReportError(error);
      return kExitFailed;
    }
    flatfile::ApplyClientFormats(clientFormats);
    return Schema(schema);
  }

  // Declared in main's own scope, so the session outlives the call of the verb that uses its
  // driver pointer.
  Session session;
  if (!session.Load()) return kExitFailed;
  // The formats go into the engine's client block, so after it is loaded.
  flatfile::ApplyClientFormats(clientFormats);
  orm::DriverObject* driver = session.driver();
  if (*showVerb) return Show(driver, show);
  if (*countVerb) return Count(driver, count);
  if (*fieldsVerb) return Fields(driver, fields);
  if (*checkVerb) return Check(driver, check);
  if (*exportVerb) return Export(driver, exp);
  if (*createVerb) return Create(driver, create);
  if (*appendVerb) return Append(driver, append);
  if (*importVerb) return Import(driver, import);
  // Reached only for describe, as one verb is certain and the others have returned. A new verb
  // needs its own test above, or it would end up here.
  return Describe(driver, describe);
}
