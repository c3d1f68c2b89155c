// The field converters: each turns a field's text into a value (Parse) or a
// value into the field's text (Format), with the signature
// uint16_t (void* in, void* out, uint16_t width, uint16_t extra).
//
// Parse: field text in, value out (null: only the blank test), the text's
// width, and the decimals (or, for numbers in translation mode 0, the length
// of the right-justified text). 0x260C means blank or unreadable.
// Format: value in (null: a blank field), field text out, width, decimals;
// a Format writes text only, never a NUL inside the field.
#pragma once

#include <cstdint>

namespace convert {

extern "C" {
// CHARACTER in logical mode: width characters and a NUL, trailing blanks
// become NULs; blank when nothing but blanks was there.
uint16_t ParseText(void* text, void* value, uint16_t width, uint16_t extra);
// Copies up to the value's NUL or the width, pads with blanks.
uint16_t FormatText(void* value, void* text, uint16_t width, uint16_t extra);
// Translation mode 0: width bytes unchanged both ways; blank text is blank,
// a null value writes blanks.
uint16_t ParseRaw(void* text, void* value, uint16_t width, uint16_t extra);
uint16_t FormatRaw(void* value, void* text, uint16_t width, uint16_t extra);
// Right-justifies the width characters of the text into `extra` bytes.
uint16_t ParseRightJustify(void* text, void* value, uint16_t width, uint16_t extra);
// Refuses every conversion with 0x2A04: the end row of the type table, and
// the types whose converters are not built yet.
uint16_t ConvertUnsupported(void* in, void* out, uint16_t width, uint16_t extra);
}

}  // namespace convert
