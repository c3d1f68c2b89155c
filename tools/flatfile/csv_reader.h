// Reading CSV records (RFC 4180) one at a time from a stream: quoted fields
// with doubled quotes, separators and line ends inside quotes, CR LF or LF
// line ends. A UTF-8 byte-order mark at the start is skipped.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tool {

class CsvReader {
 public:
  CsvReader(std::FILE* in, char separator) : in_(in), separator_(separator) {}
  // The next record's fields; false at the end of the input. A record is
  // malformed when a quote does not close: then `error` is set.
  bool Next(std::vector<std::string>* fields, std::string* error);
  // The line the last record began on (1-based).
  unsigned long line() const { return startLine_; }

 private:
  int Get();
  std::FILE* in_;
  char separator_;
  unsigned long lineNo_ = 1, startLine_ = 0;
  bool started_ = false;
};

// One record of CSV text (no line end) into its fields.
bool SplitCsv(const std::string& text, char separator, std::vector<std::string>* fields, std::string* error);

}  // namespace tool
