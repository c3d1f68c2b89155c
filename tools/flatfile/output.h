// Streaming row writers: an aligned table with fixed column widths, CSV
// (RFC 4180), TSV and JSON. Each row goes out as it comes; nothing is held.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace tool {

struct Cell {
  std::string text;    // the value as text (JSON: already a JSON literal)
  bool right = false;  // aligned right in a table (numbers)
};

class RowWriter {
 public:
  virtual ~RowWriter() = default;
  virtual void Begin(const std::vector<std::string>& names) = 0;
  virtual void Row(const std::vector<Cell>& cells) = 0;
  virtual void End() {}
  // JSON cells carry JSON literals; the others plain text.
  virtual bool wantsJson() const { return false; }
};

// Columns `widths` wide (display width of UTF-8 text), two blanks apart; a
// text wider than its column is cut with "…".
std::unique_ptr<RowWriter> AlignedWriter(std::vector<size_t> widths, std::FILE* out = stdout);
// Field names on the first line (unless `header` is false), then records;
// a field is quoted when it holds the separator, a quote, CR or LF, or
// begins or ends with a blank.
std::unique_ptr<RowWriter> CsvWriter(char separator, bool header = true, std::FILE* out = stdout);
// Tab-separated; tab, CR, LF and backslash inside a value as \t \r \n \\.
std::unique_ptr<RowWriter> TsvWriter(std::FILE* out = stdout);
// An array of objects, one per line.
std::unique_ptr<RowWriter> JsonWriter(std::FILE* out = stdout);

// The number of terminal columns UTF-8 text takes (wide characters count 2,
// combining marks 0; invalid bytes 1 each).
size_t DisplayWidth(const std::string& text);
// One field quoted for CSV when it needs it.
std::string CsvField(const std::string& text, char separator);

}  // namespace tool
