// A one-pass reader for the plain decimal numbers of numeric fields.
//
// It reads what the C library's strtod reads, in the C locale, at the start
// of a text: an optional sign, digits with an optional ".", an optional
// exponent, stopping at the first character that does not belong. It
// answers only when it can give exactly strtod's double (at most 19
// significant digits, a value and a power of ten that are both exact
// doubles, so one correctly rounded multiplication or division gives the
// correctly rounded result); for anything else (no digits, hexadecimal,
// infinities, leading white space, long or extreme numbers) it declines and
// the caller takes the full reader.
#pragma once

#include <cstddef>

namespace convert {

// Reads the number at the start of `text` (at most `length` characters,
// stopping at a NUL); false when the full reader must decide.
bool ReadDecimal(const char* text, size_t length, double* value);

// Reads a text that is exactly an optional "-", digits, and optionally
// `point` and more digits, nothing before or after, as strtod reads it with
// "." in place of `point`; false for any other text, or when the exact
// double cannot be had this way.
bool ReadPlainNumber(const char* text, size_t length, char point, double* value);

}  // namespace convert
