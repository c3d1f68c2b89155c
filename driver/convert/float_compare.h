// The exported comparisons of numeric field texts: FLOATCOMPARE, which the
// driver hands out for FLOAT and MONEY fields, and FILTFLOATCOMPARE, the
// same comparison with blank values equal to zero, exported for the host.
// Both have the field comparison shape: two texts of `length` characters
// (no NUL), −1 / 0 / 1 as text1 is smaller, equal or larger. Both may
// change the texts: a "+" they scan becomes a blank in the caller's memory.
#pragma once

#include <cstdint>

#include "orm/abi.h"

extern "C" {

// A blank text (last character a blank, or first character "*") sorts
// before zero and otherwise compares as zero.
ORM_EXPORT int16_t FLOATCOMPARE(uint32_t context, char* text1, char* text2, uint16_t length);
// A blank text compares as zero.
ORM_EXPORT int16_t FILTFLOATCOMPARE(uint32_t context, char* text1, char* text2, uint16_t length);
}
