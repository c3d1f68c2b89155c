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

struct DescribeOptions {
  bool verbose = false;
};
int Describe(orm::DriverObject* driver, const DescribeOptions& options);

}  // namespace tool
