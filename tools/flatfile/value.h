// A field's value as the tool handles it: read from the engine's value of a
// logical field, written out as display text, CSV text or JSON, and parsed
// back from text into the engine's value.
#pragma once

#include <cstdint>
#include <string>

#include "orm/records.h"

namespace tool {

struct Value {
  enum Kind { kBlank, kText, kInteger, kReal, kDate, kTime, kTimestamp, kLogical, kError };
  Kind kind = kBlank;
  std::string text;  // kText; kError: the reason
  int64_t integer = 0;
  double real = 0;
  int decimals = 0;   // kReal: the field's decimals
  uint32_t date = 0;  // kDate, kTimestamp: the engine's day number
  uint32_t time = 0;  // kTime, kTimestamp: milliseconds since midnight
  uint16_t code = 0;  // kError: the driver's result
};

// How a text value's trailing blanks are taken: a fixed table pads its texts
// to the field's width, a delimited one holds them as written.
enum class TrailingBlanks { kDrop, kKeep };

// The value of an engine field (the logical descriptor) from its bytes.
Value FromEngine(const orm::FieldDesc& logical, int decimals, const char* bytes,
                 TrailingBlanks blanks = TrailingBlanks::kDrop);

// Text for people and for CSV: ISO 8601 dates and times, "." as decimal point,
// true/false, "" for blank.
std::string PlainText(const Value& value);
// JSON: numbers as numbers, dates as ISO text, blank as null.
std::string JsonText(const Value& value);
// A JSON string literal.
std::string JsonString(const std::string& text);
// Right-aligned in a column (numbers).
bool AlignsRight(const Value& value);

// Parses ISO or plain text into the engine value of a field of the logical
// type; false when the text is not in that form (the caller may then try the
// client's own format).
bool ParsePlain(const orm::FieldDesc& logical, const std::string& text, char* out);

// The driver reads a number's leading part and turns letters into blanks,
// and reads any logical that is not T or Y as false. These hold text to the
// forms the driver writes: a number in the client's number format (sign,
// digits, thousand separators, one decimal separator unless `whole`, a
// leading "$" or a trailing minus), a logical of one of T, F, Y, N.
bool StrictNumber(const std::string& text, bool whole);
bool StrictLogical(const std::string& text);

}  // namespace tool
