// The tool's verbs. Each takes its parsed options, does its work through
// the driver and returns the exit status (session.h).
#pragma once

#include <string>
#include <vector>

#include "orm/tables.h"
#include "scan.h"
#include "table.h"

namespace tool {

struct ShowOptions {
  std::string table;
  TableOptions tableOptions;
  ScanOptions scan;
  bool physical = false;  // the driver's physical (canonical) text instead of values
  size_t maxWidth = 40;   // columns wider than this (and than their name) are cut
};
int Show(orm::DriverObject* driver, const ShowOptions& options);

struct CountOptions {
  std::string table;
  TableOptions tableOptions;
  std::vector<WhereClause> where;
  bool estimate = false;  // the driver's estimate from the first line's length
};
int Count(orm::DriverObject* driver, const CountOptions& options);

struct FieldsOptions {
  std::string table;
  TableOptions tableOptions;
};
int Fields(orm::DriverObject* driver, const FieldsOptions& options);

struct CheckOptions {
  std::string table;
  TableOptions tableOptions;
};
int Check(orm::DriverObject* driver, const CheckOptions& options);

struct ExportOptions {
  std::string table;
  TableOptions tableOptions;
  ScanOptions scan;
  std::string format = "csv";  // csv, tsv, json
  std::string output;          // empty: stdout
};
int Export(orm::DriverObject* driver, const ExportOptions& options);

struct CreateOptions {
  std::string table;
  TableOptions tableOptions;
  std::string fields;   // NAME:TYPE[:WIDTH[.DECIMALS]],...
  std::string lineEnd;  // lf or crlf
  std::string charset;  // a language driver name
  bool force = false;   // replace an existing table
};
int Create(orm::DriverObject* driver, const CreateOptions& options);

struct WriteOptions {
  std::string table;
  TableOptions tableOptions;
  std::vector<std::string> records;  // append: CSV records; empty: standard input
  std::string input;                 // import: the CSV file ("-": standard input)
  char inputSeparator = ',';
  bool inputHeader = true;  // import: the first line names the fields
  std::string fields;       // import into a new table: its fields
};
int Append(orm::DriverObject* driver, const WriteOptions& options);
int Import(orm::DriverObject* driver, const WriteOptions& options);

struct SqlOptions {
  std::string sql;
  std::vector<std::string> files;
  TableOptions tableOptions;
  std::vector<std::pair<std::string, std::string>> formats;  // client format settings as given
  std::string format = "table";                              // table, csv, tsv, json
};
// Needs no session: the extension loads the engine and the driver itself.
int Sql(const SqlOptions& options);

struct SchemaOptions {
  std::string file;
  std::string separator;  // "" detect; "\t" a tab
  std::string header;     // "" detect, yes, no
  std::string dialect;    // "" detect, csv, flat
  uint64_t sample = 0;    // records looked at; 0 all
  bool write = false;     // write the schema file beside the data
  bool force = false;     // replace an existing schema file
};
int Schema(const SchemaOptions& options);

struct DescribeOptions {
  bool verbose = false;
};
int Describe(orm::DriverObject* driver, const DescribeOptions& options);

}  // namespace tool
