// Cursor properties, field descriptors and the small per-field services.
#include "table/cursor_properties.h"

#include <cstring>

#include "binding/bound_services.h"
#include "charset/language.h"
#include "convert/field_compare.h"
#include "convert/float_compare.h"
#include "layout/field_layout.h"
#include "orm/result_codes.h"
#include "orm/type_codes.h"
#include "table/fixed_records.h"
#include "table/navigation.h"
#include "table/open_pipeline.h"
#include "textfile/text_file.h"

namespace table {
namespace {

using orm::TableCursor;

// A map count of zero means the cursor has no field map, so its view is the table's own fields in
// their own order.
uint16_t ViewCount(const TableCursor* cursor) {
  return cursor->mapCount != 0 ? cursor->mapCount : cursor->fieldCount;
}

// The list is walked to its end at each call, so the result follows filters added or removed in
// between.
uint16_t FilterCount(const TableCursor* cursor) {
  uint16_t n = 0;
  for (const orm::FilterNode* node = cursor->filterList; node != nullptr; node = node->next) ++n;
  return n;
}

// `name` must have room for 32 bytes. They are cleared first and the last is forced to NUL, so the
// result is terminated at 31 characters or fewer.
void LanguageName(const orm::TextFile* file, char* name) {
  std::memset(name, 0, 32);
  host::EngLangName(file->langDriver, name);
  name[31] = '\0';
}

// `needed` is both the size reported to the caller and the number of bytes copied out, so it must
// not exceed the size of `bytes`.
struct PropertyValue {
  uint16_t needed;
  uint8_t bytes[orm::kPathBuffer];
};

void SetWord(PropertyValue* v, uint16_t word) {
  v->needed = 2;
  orm::Store16(v->bytes, word);
}

// `needed` may be larger than the text: the buffer is cleared first, so the bytes after the text
// go out as zeros. A text too long for the buffer is cut to leave room for its NUL.
void SetText(PropertyValue* v, const char* text, uint16_t needed) {
  v->needed = needed;
  std::memset(v->bytes, 0, sizeof v->bytes);
  std::memcpy(v->bytes, text, strnlen(text, sizeof v->bytes - 1));
}

// The value of a property and the room it needs; false for an unknown id.
bool LookUp(const TableCursor* cursor, uint32_t id, PropertyValue* v) {
  const orm::TextFile* file = cursor->textFile;
  switch (id) {
    case kPropFieldTypeCount:
      SetWord(v, 11);
      return true;
    case kPropTableName:
      SetText(v, file->tableName, orm::kPathBuffer);
      return true;
    case kPropDriverName:
      SetText(v, kDriverTypeName, 32);
      return true;
    case kPropTableLevel:
      SetWord(v, file->tableLevel);
      return true;
    case kPropFullPath:
      SetText(v, file->path, orm::kPathBuffer);
      return true;
    case kPropTranslationMode:
      SetWord(v, cursor->translationMode);
      return true;
    case kPropZero6:
    case kPropZero7:
      SetWord(v, 0);
      return true;
    case kPropLanguage: {
      char name[32];
      LanguageName(file, name);
      SetText(v, name, 32);
      return true;
    }
    case kPropUserText:
      // This size follows the text, unlike the fixed sizes of the other texts: "abc" needs 4
      // bytes, its NUL included.
      SetText(v, cursor->userText, static_cast<uint16_t>(std::strlen(cursor->userText) + 1));
      return true;
    case kPropQuoteAll:
      SetWord(v, cursor->quoteAll);
      return true;
    case kPropUseSchema:
      SetWord(v, cursor->useSchema);
      return true;
    case kPropTextsCut:
      SetWord(v, cursor->textsCut);
      return true;
    default:
      return false;
  }
}

}  // namespace

uint16_t GetCursorProperties(TableCursor* cursor, orm::CursorProperties* out) {
  const orm::TextFile* file = cursor->textFile;
  // Members not set below read as zero.
  std::memset(out, 0, sizeof *out);
  std::memcpy(out->tableName, file->tableName, strnlen(file->tableName, sizeof file->tableName - 1));
  out->pathLength = static_cast<uint16_t>(std::strlen(file->path));
  std::strcpy(out->driverName, kDriverTypeName);
  out->fieldCount = ViewCount(cursor);
  // The block size is reported in physical mode (0) only.
  out->word164 = cursor->translationMode == 0 ? orm::kBlockSize : 0;
  out->recordBufferSize = RecordImageLength(cursor);
  out->openMode = cursor->openMode;
  out->shareMode = file->shareMode;
  // Irregular lines take precedence over the format flag: 0xFFFF for them, else 1 for fixed and 0
  // for delimited.
  out->fixedFormat = cursor->irregularLines ? 0xFFFF : (cursor->fixedFormat ? 1 : 0);
  out->translationMode = cursor->translationMode;
  out->word200 = 31;
  out->word202 = 15;
  out->tableLevel = file->tableLevel;
  LanguageName(file, out->langName);
  out->filterCount = FilterCount(cursor);
  out->temporary = file->temporary;
  return orm::kOk;
}

// `out` must have room for as many descriptors as the view has fields. Without a map the base
// descriptors are copied whole; with one they are picked, renumbered and placed again in view
// order.
uint16_t GetFieldDescriptors(TableCursor* cursor, orm::FieldDesc* out) {
  const bool logical = cursor->translationMode != 0;
  const uint16_t n = ViewCount(cursor);
  if (cursor->mapCount == 0) {
    std::memcpy(out, logical ? cursor->baseLogical : cursor->basePhysical, n * sizeof(orm::FieldDesc));
    // A delimited field has no place in the line: its offset is where the
    // filters' image of the record holds it, after the fields before it.
    if (!logical && !cursor->fixedFormat) {
      uint16_t offset = 0;
      for (uint16_t i = 0; i < n; ++i) {
        out[i].offset = offset;
        offset = static_cast<uint16_t>(offset + out[i].length);
      }
    }
    return orm::kOk;
  }
  const orm::FieldDesc* own = logical ? cursor->ownLogical : cursor->ownPhysical;
  // A cursor without descriptors of its own for this mode falls back to the base ones, and the
  // map's numbers index either array.
  if (own == nullptr) own = logical ? cursor->baseLogical : cursor->basePhysical;
  uint16_t offset = 0;
  for (uint16_t i = 0; i < n; ++i) {
    // Map numbers count from 1. With a map of {3, 1}, the first entry is table field 3 at offset
    // 0, numbered 1; the second is table field 1, numbered 2, at an offset equal to field 3's
    // length.
    out[i] = own[cursor->mapFieldNumbers[i] - 1];
    out[i].offset = offset;
    out[i].number = static_cast<uint16_t>(i + 1);
    offset = static_cast<uint16_t>(offset + out[i].length);
  }
  return orm::kOk;
}

uint16_t GetCursorProperty(TableCursor* cursor, uint32_t id, void* buffer, uint16_t size, uint16_t* length) {
  PropertyValue value{};
  if (!LookUp(cursor, id, &value)) return orm::kNotSupported;
  // The size is stored before the room is checked, so a caller can pass size 0, get
  // kBufferTooSmall and still learn how much to provide. An unknown id leaves `length` untouched.
  if (length != nullptr) *length = value.needed;
  if (size < value.needed) return orm::kBufferTooSmall;
  if (buffer != nullptr) std::memcpy(buffer, value.bytes, value.needed);
  return orm::kOk;
}

// `value` is a number or a pointer to text, depending on the property. A nonzero `word` is
// accepted without changing anything.
uint16_t SetCursorProperty(TableCursor* cursor, uint32_t id, uintptr_t value, uint16_t word) {
  if (word != 0) return orm::kOk;
  const auto low = static_cast<uint16_t>(value & 0xFFFF);
  switch (id) {
    case kPropTranslationMode:
      if (low == 1) return orm::kNotSupported;
      cursor->translationMode = low;
      // The mode is stored first because the selection is given nothing but the cursor.
      SelectConverters(cursor);
      return orm::kOk;
    case kPropLanguage:
      // The language belongs to the text file, not to the cursor, so it is not changed while the
      // file has more than one use.
      if (cursor->textFile->useCount > 1) return orm::kNotSupported;
      return charset::SetTextFileLanguage(cursor->textFile, reinterpret_cast<const char*>(value));
    case kPropUserText: {
      const auto* text = reinterpret_cast<const char*>(value);
      // A null text succeeds and keeps the stored one; a text over 31 characters is refused before
      // the stored one is touched.
      if (text == nullptr) return orm::kOk;
      if (std::strlen(text) > 31) return orm::kInvalidArgument;
      std::strcpy(cursor->userText, text);
      return orm::kOk;
    }
    case kPropQuoteAll:
      cursor->quoteAll = low;
      return orm::kOk;
    case kPropUseSchema:
      cursor->useSchema = low;
      return orm::kOk;
    case orm::kCursorPropertyFlush:
      return textfile::TextFileFlush(cursor->textFile);
    default:
      return orm::kNotSupported;
  }
}

// Takes the first line's length as typical: 1000 bytes of data and a length of 48 give 20 records.
// Only an empty file or a zero length gives 0 without dividing, and a failed read leaves `count`
// unset.
uint16_t EstimateRecordCount(TableCursor* cursor, uint32_t* count) {
  orm::TextFile* file = cursor->textFile;
  if (file->dataSize == 0) {
    *count = 0;
    return orm::kOk;
  }
  uint16_t length = 0;
  uint16_t code = ReadLine(file, 0, &length);
  if (code != orm::kOk) return code;
  *count = length == 0 ? 0 : file->dataSize / length;
  return orm::kOk;
}

uint16_t TestBlankFieldText(TableCursor* cursor, uint16_t field, const char* text, uint16_t* blank) {
  ResolvedField f;
  if (!ResolveField(cursor, field, &f)) return orm::kOutOfRange;
  uint16_t length = f.physical->length;
  // Blank is the answer until a character other than a space is found, so a null text counts as
  // blank.
  if (blank != nullptr) *blank = 1;
  if (text == nullptr) return orm::kOk;
  // A delimited text ends at its NUL or line feed, while a fixed one is tested over its whole
  // width. With width 5, two spaces and a NUL are blank when delimited, but in a fixed field the
  // NUL itself makes the text not blank.
  if (!cursor->fixedFormat) {
    uint16_t n = 0;
    while (n < length && text[n] != '\0' && text[n] != '\n') ++n;
    length = n;
  }
  for (uint16_t i = 0; i < length; ++i)
    if (text[i] != ' ') {
      if (blank != nullptr) *blank = 0;
      break;
    }
  return orm::kOk;
}

// No call succeeds; the checks only decide which code is returned, the null pointer being tested
// before the field number.
uint16_t RefusedFieldOperation(TableCursor* cursor, uint16_t field, void* pointer) {
  if (pointer == nullptr) return orm::kInvalidArgument;
  if (field > ViewCount(cursor)) return orm::kOutOfRange;
  return orm::kNotSupported;
}

uint16_t AlwaysUnsupported(TableCursor*, uint32_t, uint16_t, uint16_t, uint16_t, uint16_t) {
  return orm::kNotSupported;
}

// The physical type picks the function, even in logical mode; `kind` matters only for types that
// fall to the text comparison.
uint16_t FieldComparisonFunction(TableCursor* cursor, uint16_t field, uint16_t kind, orm::FieldCompareFn* out,
                                 uint16_t* flag) {
  ResolvedField f;
  if (!ResolveField(cursor, field, &f)) return orm::kOutOfRange;
  switch (f.physical->type) {
    case orm::kKorbaLock:
      // This type has no comparison, and `out` and `flag` are left as they were.
      return orm::kNotPossible;
    case orm::kNumeric:
      *out = convert::CompareNumericText;
      break;
    case orm::kFloat:
    case orm::kMoney:
      *out = FLOATCOMPARE;
      break;
    case orm::kLogical:
      *out = convert::CompareLogicalText;
      break;
    default:
      *out = charset::TextComparison(kind);
      break;
  }
  if (flag != nullptr) *flag = 0;
  return orm::kOk;
}

}  // namespace table
