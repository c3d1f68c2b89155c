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

#include <cstddef>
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
// DATE, TIME and TIMESTAMP, following the client's date and time formats.
uint16_t ParseDate(void* text, void* value, uint16_t width, uint16_t extra);
uint16_t FormatDate(void* value, void* text, uint16_t width, uint16_t extra);
// Translation mode 0: the client's date text to and from the canonical
// 8-character yyyymmdd text.
uint16_t ParseDateCanonical(void* text, void* value, uint16_t width, uint16_t extra);
uint16_t FormatDateCanonical(void* value, void* text, uint16_t width, uint16_t extra);
uint16_t ParseTime(void* text, void* value, uint16_t width, uint16_t extra);
uint16_t FormatTime(void* value, void* text, uint16_t width, uint16_t extra);
uint16_t ParseTimestamp(void* text, void* value, uint16_t width, uint16_t extra);
uint16_t FormatTimestamp(void* value, void* text, uint16_t width, uint16_t extra);

// NUMERIC, LONG, FLOAT, MONEY and LOGICAL, following the client's number
// format and the currency flag.
uint16_t ParseShort(void* text, void* value, uint16_t width, uint16_t extra);
uint16_t FormatShort(void* value, void* text, uint16_t width, uint16_t extra);
uint16_t ParseLong(void* text, void* value, uint16_t width, uint16_t extra);
uint16_t FormatLong(void* value, void* text, uint16_t width, uint16_t extra);
uint16_t ParseNumber(void* text, void* value, uint16_t width, uint16_t extra);
uint16_t FormatFloat(void* value, void* text, uint16_t width, uint16_t extra);
uint16_t FormatMoney(void* value, void* text, uint16_t width, uint16_t extra);
uint16_t ParseLogical(void* text, void* value, uint16_t width, uint16_t extra);
uint16_t FormatLogical(void* value, void* text, uint16_t width, uint16_t extra);
// Translation mode 0 with a local decimal separator, and MONEY: the
// client's number text to and from the canonical right-justified text.
uint16_t ParseLocalNumber(void* text, void* value, uint16_t width, uint16_t extra);
uint16_t FormatLocalNumber(void* value, void* text, uint16_t width, uint16_t extra);
uint16_t FormatLocalMoney(void* value, void* text, uint16_t width, uint16_t extra);

// Refuses every conversion with 0x2A04: the end row of the type table,
// which also serves the lock-information type.
uint16_t ConvertUnsupported(void* in, void* out, uint16_t width, uint16_t extra);
}

// FormatText of a value whose length up to its NUL (at most the width) the
// caller has measured already.
uint16_t FormatTextOfLength(const char* value, size_t length, char* text, uint16_t width);

}  // namespace convert
