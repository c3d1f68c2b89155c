// The sniffer: reads a text file once from end to end and works out the
// schema that describes it: line end, byte-order mark, fixed or delimited,
// separator, delimiter and dialect, header line, and for every field its
// type and width.
//
// Detection rules:
// - Separator: of comma, semicolon, tab and bar, the one that splits the
//   first lines (at most 20, quotes honoured) into the same number of
//   fields, more than one, most often; ties go in that order. None: the
//   file is fixed-width when its lines share one length, else one field.
// - Delimiter: a double quote (else an apostrophe) that opens a field on
//   some line; the dialect is CSV when a delimited field holds a doubled
//   delimiter, a separator or a line end, or when the file uses LF alone.
// - Header: the first line is a header when every one of its fields is a
//   non-empty text that is not a number, and some field below it is not
//   text, or when each of its names differs from every value below it.
// - Types, from every record: LONG when each non-blank value is an integer
//   that fits 32 bits, FLOAT when each is a number (decimal point of the
//   client's number format, no thousand separators), DATE when each is a
//   date in the client's date format, LOGICAL when each is one of T, F, Y,
//   N, TRUE, FALSE, YES, NO (any case), else CHARACTER. Width: the longest
//   text (at least 1); CHARACTER at most 255 (longer texts are cut then:
//   `cut` says so), LONG at least 11, FLOAT at least 20 and at most 35 with
//   the most decimals seen.
//
// Reads the client's formats from the engine's current context block, so
// the engine library must be loaded (host programs link it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sniff {

struct Options {
  // 0: detect. A separator given also settles fixed against delimited.
  char separator = 0;
  // 0: detect; '\x01' (kNoDelimiter): fields are never delimited.
  char delimiter = 0;
  // -1 detect, 0 no header line, 1 the first line is a header.
  int header = -1;
  // -1 detect, 0 the flat dialect, 1 the CSV dialect.
  int csv = -1;
  // Records looked at for types and widths; 0: all of them.
  uint64_t sampleLimit = 0;
};

inline constexpr char kNoDelimiter = '\x01';

struct Field {
  std::string name;       // from the header line, cut to 31 and made unique; else FIELD<n>
  std::string type;       // schema type word: Char, Long, Float, Date, Bool
  uint16_t width = 0;     // characters (fixed-width files: the column's width)
  uint16_t decimals = 0;  // FLOAT only
  uint16_t offset = 0;    // fixed-width files only
  bool cut = false;       // some text was longer than 255 characters
};

struct Result {
  std::string lineEnd;  // "LF", "CRLF" or "CR" (of the first line end; "CRLF" for none)
  bool byteOrderMark = false;
  bool fixed = false;    // fixed-width: no separator found, all lines one length
  char separator = 0;    // delimited only
  char delimiter = 0;    // 0: none
  bool csv = false;      // the CSV dialect
  bool header = false;   // the first line holds the field names
  uint64_t records = 0;  // records below the header
  bool mixedLineEnds = false;
  std::vector<Field> fields;
};

// Sniffs the file at `path`. 0 on success; otherwise a result code (the
// engine's file codes for a missing or unreadable file, kSniffEmpty for a
// file without a line of data, kSniffBinary for one holding NUL bytes) and
// a sentence in `error`.
uint16_t SniffFile(const std::string& path, const Options& options, Result* out, std::string* error);

// The schema text for `result`, in a section named `section` (the table's
// base name), with CR LF line ends as every profile file the driver reads.
std::string SchemaText(const Result& result, const std::string& section);

// Writes SchemaText beside the data file (its extension replaced by "sch",
// the section its upper-case base name). Refuses an existing schema with
// kSchemaExists unless `overwrite`; 0 on success.
uint16_t WriteSchemaFile(const std::string& dataPath, const Result& result, bool overwrite,
                         std::string* error);

}  // namespace sniff
