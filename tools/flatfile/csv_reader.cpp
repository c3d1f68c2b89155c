// The CSV reader.
#include "csv_reader.h"

namespace tool {

// Splits a character stream into CSV records, one per call of Next, with a single pass and at most
// one character pushed back. Get counts line feeds, including those inside quotes, so that errors
// can name the line a record began on. SplitCsv runs the same reader over a string in memory and
// takes its first record.
int CsvReader::Get() {
  const int c = std::getc(in_);
  if (c == '\n') ++lineNo_;
  return c;
}

bool CsvReader::Next(std::vector<std::string>* fields, std::string* error) {
  fields->clear();
  if (!started_) {
    started_ = true;
    // Reads past Get, since a pushed-back line feed would otherwise be counted twice.
    const int a = std::getc(in_);
    if (a == 0xEF) {
      const int b = std::getc(in_), c = std::getc(in_);
      if (b != 0xBB || c != 0xBF) {
        *error = "the input starts with bytes that are not text";
        return false;
      }
    } else if (a != EOF) {
      std::ungetc(a, in_);
    }
  }
  startLine_ = lineNo_;
  int c = Get();
  if (c == EOF) return false;
  std::string field;
  bool quoted = false, wasQuoted = false;
  for (;; c = Get()) {
    if (quoted) {
      if (c == EOF) {
        *error = "a quote opened on line " + std::to_string(startLine_) + " does not close";
        return false;
      }
      if (c == '"') {
        const int next = Get();
        if (next == '"') {
          field += '"';
          continue;
        }
        // The character after the closing quote is handled below like any other: "a""b",c gives
        // a"b and then c.
        quoted = false;
        c = next;
      } else {
        field += static_cast<char>(c);
        continue;
      }
    }
    // A quote opens quoting only at the start of a field; in ab"c it is kept as text.
    if (c == '"' && field.empty() && !wasQuoted) {
      quoted = wasQuoted = true;
      continue;
    }
    if (c == separator_) {
      fields->push_back(std::move(field));
      field.clear();
      wasQuoted = false;
      continue;
    }
    if (c == '\r') {
      const int next = Get();
      if (next != '\n' && next != EOF) std::ungetc(next, in_);
      c = '\n';
    }
    if (c == '\n' || c == EOF) {
      fields->push_back(std::move(field));
      return true;
    }
    field += static_cast<char>(c);
  }
}

bool SplitCsv(const std::string& text, char separator, std::vector<std::string>* fields, std::string* error) {
  if (text.empty()) {
    // Next would take empty text for the end of input, so its single empty field is supplied here.
    fields->assign(1, std::string());
    return true;
  }
  std::FILE* in = ::fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (in == nullptr) {
    *error = "out of memory";
    return false;
  }
  CsvReader reader(in, separator);
  error->clear();
  const bool ok = reader.Next(fields, error);
  std::fclose(in);
  // Next also returns false at a plain end of input, so only a set error counts as failure; hence
  // the clearing above.
  return ok || error->empty();
}

}  // namespace tool
