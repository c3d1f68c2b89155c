// Result codes shared by the driver, the host libraries and the tools.
//
// Every entry point, internal operation and host service returns one of these
// 16-bit codes; 0 is success. ResultText gives the sentence a tool prints.
#pragma once

#include <cstdint>

namespace orm {

inline constexpr uint16_t kOk = 0;
inline constexpr uint16_t kBadPosition = 0x2103;      // inconsistent position or state
inline constexpr uint16_t kLibraryNotFound = 0x210A;  // a host library cannot be found or loaded
inline constexpr uint16_t kBeginOfTable = 0x2201;
inline constexpr uint16_t kEndOfTable = 0x2202;
inline constexpr uint16_t kRecordSkipped = 0x2204;   // passed up by a host service while reading
inline constexpr uint16_t kRecordRejected = 0x2206;  // rejected by the filters
inline constexpr uint16_t kSchemaIncomplete = 0x2208;
inline constexpr uint16_t kMalformed = 0x2302;  // malformed schema entry or line
inline constexpr uint16_t kReadFailed = 0x2401;
inline constexpr uint16_t kWriteFailed = 0x2402;
inline constexpr uint16_t kFileInUse = 0x2405;
inline constexpr uint16_t kNoMemory = 0x2501;
inline constexpr uint16_t kBlankField = 0x260C;
inline constexpr uint16_t kOutOfRange = 0x2701;
inline constexpr uint16_t kInvalidArgument = 0x2702;
inline constexpr uint16_t kNoConverter = 0x2710;
inline constexpr uint16_t kNumericTooWide = 0x2711;
inline constexpr uint16_t kValueTooWide = 0x2723;
inline constexpr uint16_t kOtherTable = 0x2724;
inline constexpr uint16_t kNoSchema = 0x2728;
inline constexpr uint16_t kAlwaysRefused = 0x2730;
inline constexpr uint16_t kFilterNotFound = 0x2742;
inline constexpr uint16_t kFilterEmpty = 0x2743;
inline constexpr uint16_t kMissingOrdinal = 0x274F;
inline constexpr uint16_t kNotRegularFile = 0x2803;
inline constexpr uint16_t kNotPossible = 0x2A04;
inline constexpr uint16_t kReadOnlyFile = 0x2A0B;
inline constexpr uint16_t kBufferTooSmall = 0x2E70;
inline constexpr uint16_t kNotSupported = 0x3001;
inline constexpr uint16_t kTranslationMode1 = 0x3002;
inline constexpr uint16_t kSchemaExists = 0x3301;
inline constexpr uint16_t kLineTooLong = 0x3302;  // a line longer than the 32768-byte line buffer
inline constexpr uint16_t kPathTooLong = 0x3303;  // a table path that does not fit 81 characters
inline constexpr uint16_t kTableExists = 0x3304;  // create without overwrite over an existing data file
inline constexpr uint16_t kLineEndInText =
    0x3310;  // a text holding CR or LF where the dialect cannot carry it
inline constexpr uint16_t kTextReadsBack = 0x3311;      // a delimited text that would read back differently
inline constexpr uint16_t kSniffEmpty = 0x3318;         // the sniffer found no line of data
inline constexpr uint16_t kSniffBinary = 0x3319;        // the sniffer found NUL bytes: not a text file
inline constexpr uint16_t kSchemaNotReplaced = 0x3305;  // the old schema could not be removed
inline constexpr uint16_t kFileTooLarge = 0x3306;       // a position past 2 GB: no 32-bit offset
inline constexpr uint16_t kWriterElsewhere = 0x3320;    // the writer lock is held by another open of the file
inline constexpr uint16_t kNoSpace = 0x3321;            // the file system refuses to grow the file
inline constexpr uint16_t kFileShrunk = 0x3322;         // the data file is shorter than the driver knew
inline constexpr uint16_t kFileReplaced = 0x3323;       // the data file was deleted or replaced while open

// The engine's own codes; the text file layer maps the three file codes.
inline constexpr uint16_t kEngFileNotFound = 0x2B02;
inline constexpr uint16_t kEngAccessDenied = 0x2B05;
inline constexpr uint16_t kEngBadHandle = 0x2B06;
inline constexpr uint16_t kEngNoMemory = 0x2B08;
inline constexpr uint16_t kEngBadArgument = 0x2B0A;
inline constexpr uint16_t kEngNameTooLong = 0x2B0D;
inline constexpr uint16_t kEngIoError = 0x2B1D;
inline constexpr uint16_t kEngNotAFile = 0x2B32;
inline constexpr uint16_t kEngUnknownLanguage = 0x2B40;
inline constexpr uint16_t kEngCacheFull = 0x2B50;  // every block of the cache is pinned
inline constexpr uint16_t kEngBadFilter = 0x2B60;  // malformed filter expression

struct ResultEntry {
  uint16_t code;
  const char* text;
};

inline constexpr ResultEntry kResultTable[] = {
    {kOk, "success"},
    {kBadPosition, "inconsistent position or state"},
    {kLibraryNotFound, "a host library cannot be found or loaded"},
    {kBeginOfTable, "beginning of table"},
    {kEndOfTable, "end of table"},
    {kRecordSkipped, "record skipped"},
    {kRecordRejected, "record rejected by the filters"},
    {kSchemaIncomplete, "schema incomplete"},
    {kMalformed, "malformed schema entry or line"},
    {kReadFailed, "reading the data file failed"},
    {kWriteFailed, "writing failed"},
    {kFileInUse, "the data file is in use or access was refused"},
    {kNoMemory, "out of memory"},
    {kBlankField, "field text blank or unreadable"},
    {kOutOfRange, "number out of range"},
    {kInvalidArgument, "invalid argument"},
    {kNoConverter, "field type without converter"},
    {kNumericTooWide, "numeric field wider than 35 characters"},
    {kValueTooWide, "value does not fit its field"},
    {kOtherTable, "position copy between cursors of different tables"},
    {kNoSchema, "no schema, or data file missing"},
    {kAlwaysRefused, "operation always refused"},
    {kFilterNotFound, "filter not found"},
    {kFilterEmpty, "filter with neither expression nor callback"},
    {kMissingOrdinal, "a host library lacks the export ordinal of a service"},
    {kNotRegularFile, "the data file is not a regular file"},
    {kNotPossible, "operation not possible for this table or cursor"},
    {kReadOnlyFile, "the data file can only be read"},
    {kBufferTooSmall, "buffer too small"},
    {kNotSupported, "not supported"},
    {kTranslationMode1, "read records in translation mode 1"},
    {kSchemaExists, "the schema file already exists"},
    {kLineTooLong, "a line is longer than 32768 bytes"},
    {kPathTooLong, "the table path is longer than 81 characters"},
    {kTableExists, "the data file already exists"},
    {kLineEndInText, "a text holds a line end, which this table's dialect cannot write"},
    {kTextReadsBack, "a text would read back differently in this delimited table (use the CSV dialect)"},
    {kSniffEmpty, "the file holds no line of data"},
    {kSniffBinary, "the file holds NUL bytes: it is not a text file"},
    {kSchemaNotReplaced, "the schema file cannot be replaced: access was refused"},
    {kFileTooLarge, "the file is too large for 32-bit positions"},
    {kWriterElsewhere, "another process has the table open for writing"},
    {kNoSpace, "the file system has no room for the data"},
    {kFileShrunk, "the data file was cut short by another program while open"},
    {kFileReplaced, "the data file was deleted or replaced by another program while open"},
    {kEngFileNotFound, "file not found"},
    {kEngAccessDenied, "access denied"},
    {kEngBadHandle, "no such file handle, cache, pin or resource"},
    {kEngNoMemory, "the engine is out of memory"},
    {kEngBadArgument, "invalid argument to an engine service"},
    {kEngNameTooLong, "a path does not fit 81 characters"},
    {kEngIoError, "the file system reported an error"},
    {kEngNotAFile, "not a regular file"},
    {kEngUnknownLanguage, "unknown language driver"},
    {kEngCacheFull, "every block of the cache is pinned"},
    {kEngBadFilter, "malformed filter expression"},
};

constexpr const char* ResultText(uint16_t code) {
  for (const auto& e : kResultTable)
    if (e.code == code) return e.text;
  return "unknown result";
}

}  // namespace orm
