// Comparisons of field texts that the driver hands to the engine for
// NUMERIC and LOGICAL fields (orm::FieldCompareFn shape; the context is not
// used). Both texts have `length` characters and no NUL.
#pragma once

#include <cstdint>

namespace convert {

extern "C" {
// Right-aligned integer texts: fewer digits is smaller, signs decide, a
// leading zero makes the comparison byte by byte. A "+" counts as a blank;
// the caller's texts never change. Blank texts go to the float comparison.
int16_t CompareNumericText(uint32_t context, char* text1, char* text2, uint16_t length);
// Only the first characters matter: T, t, Y, y are equal, and so are F, f,
// N, n.
int16_t CompareLogicalText(uint32_t context, char* text1, char* text2, uint16_t length);
}

}  // namespace convert
