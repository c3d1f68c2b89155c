// Language drivers of the data files and the text comparisons that use them.
//
// Every text file carries one language driver handle: the client's default
// one (which belongs to the engine and is never closed here) or one the
// driver opened by name (which the driver closes when it replaces it; the
// file's last release closes it otherwise). The three text comparisons hand
// the engine's comparison kinds to the language library, after dropping the
// texts' trailing spaces; they stage the texts in the driver's shared
// comparison scratch, so they rely on the engine calling one at a time.
#pragma once

#include <cstdint>

#include "orm/tables.h"
#include "textfile/text_file.h"

namespace charset {

// The name of the language driver a table gets when its schema names none.
inline constexpr const char* kDefaultLanguage = "ascii";

// Opens the language driver `name` for the file. A null name changes
// nothing. The new handle is opened first: only when that succeeds is the
// old handle closed (unless it is the client's default) and replaced, so a
// failed open leaves the file exactly as it was and returns the open's code.
uint16_t SetTextFileLanguage(orm::TextFile* file, const char* name);

extern "C" {
// The comparison kinds 0, 1 and 2 (CsCompareA, CsCompareC, CsCompareB). The
// context is the language driver handle; each text has `length` characters
// and no NUL of its own. Negative, 0 or positive.
int16_t CompareTextKind0(uint32_t context, char* text1, char* text2, uint16_t length);
int16_t CompareTextKind1(uint32_t context, char* text1, char* text2, uint16_t length);
int16_t CompareTextKind2(uint32_t context, char* text1, char* text2, uint16_t length);
}

// The comparison for the kind the engine asks for: 0 and 2 their own, any
// other kind that of kind 1.
orm::FieldCompareFn TextComparison(uint16_t kind);

}  // namespace charset
