// Result codes shared by the driver, the host libraries and the tools.
//
// Every entry point, internal operation and host service returns one of these
// 16-bit codes; 0 is success. ResultText gives the sentence a tool prints.
#pragma once

#include <cstdint>

namespace orm {

enum : uint16_t {
  kOk = 0,
  kBadPosition = 0x2103,        // inconsistent position or state
  kLibraryNotFound = 0x210A,    // a host library cannot be found or loaded
  kBeginOfTable = 0x2201,
  kEndOfTable = 0x2202,
  kRecordSkipped = 0x2204,      // passed up by a host service while reading
  kRecordRejected = 0x2206,     // rejected by the filters
  kSchemaIncomplete = 0x2208,
  kMalformed = 0x2302,          // malformed schema entry or line
  kReadFailed = 0x2401,
  kWriteFailed = 0x2402,
  kFileInUse = 0x2405,
  kNoMemory = 0x2501,
  kBlankField = 0x260C,
  kOutOfRange = 0x2701,
  kInvalidArgument = 0x2702,
  kNoConverter = 0x2710,
  kNumericTooWide = 0x2711,
  kValueTooWide = 0x2723,
  kOtherTable = 0x2724,
  kNoSchema = 0x2728,
  kAlwaysRefused = 0x2730,
  kFilterNotFound = 0x2742,
  kFilterEmpty = 0x2743,
  kMissingOrdinal = 0x274F,
  kNotRegularFile = 0x2803,
  kNotPossible = 0x2A04,
  kReadOnlyFile = 0x2A0B,
  kBufferTooSmall = 0x2E70,
  kNotSupported = 0x3001,
  kTranslationMode1 = 0x3002,
  kSchemaExists = 0x3301,
  kLineTooLong = 0x3302,        // a line longer than the 32768-byte line buffer
  kPathTooLong = 0x3303,        // a table path that does not fit 81 characters

  // The engine's own codes; the text file layer maps the three file codes.
  kEngFileNotFound = 0x2B02,
  kEngAccessDenied = 0x2B05,
  kEngBadHandle = 0x2B06,
  kEngNoMemory = 0x2B08,
  kEngBadArgument = 0x2B0A,
  kEngNameTooLong = 0x2B0D,
  kEngIoError = 0x2B1D,
  kEngNotAFile = 0x2B32,
  kEngUnknownLanguage = 0x2B40,
  kEngCacheFull = 0x2B50,  // every block of the cache is pinned
  kEngBadFilter = 0x2B60,  // malformed filter expression
};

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
