// The codecs between 64-bit floating values and the fixed-width text of a
// numeric field: right-aligned, "." as the decimal point, decimals reduced,
// whole numbers and then an exponent form tried before the field is filled
// with "*".
#pragma once

#include <cstdint>

namespace convert {

// Writes *value (null: blanks) into `width` characters with `decimals`
// decimals; 0x2723 when even the exponent form does not fit.
uint16_t FormatDoubleText(const double* value, char* text, uint16_t width, uint16_t decimals);
// The same without the one-pass writer of the common case: the path it
// must agree with, for tests.
uint16_t FormatDoubleTextInParts(const double* value, char* text, uint16_t width, uint16_t decimals);
// Reads `length` characters (a blank last character or a leading "*" is a
// blank field, 0x260C); with a null value only the test is made.
uint16_t ParseDoubleText(const char* text, double* value, uint16_t length, uint16_t decimals);

// For tests: numbers are read and written only the long way, the texts
// sorted out in a copy and read by the engine, every digit written coming
// from the engine, as before the one-pass readers and the writer's own
// digits.
extern bool gEngineNumbersOnly;

}  // namespace convert
