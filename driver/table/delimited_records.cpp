// Fields of delimited records, and the rebuild of a line field by field.
//
// A field starts after the separator that ends the field before it. It is
// delimited when its first character is the delimiter; a separator then
// ends it only right after a delimiter, so separators inside the text stay
// in it. A CR, LF or NUL ends the field and the record. Doubled delimiters
// inside a text are not reduced.
#include "table/delimited_records.h"

#include <algorithm>
#include <cstring>

#include "orm/result_codes.h"
#include "orm/type_codes.h"
#include "table/cursor_properties.h"
#include "table/fixed_records.h"

namespace table {
namespace {

using orm::TableCursor;

constexpr uint16_t kLogicalMode = 2;

bool IsLineEnd(char c) {
  return c == '\r' || c == '\n' || c == '\0';
}

// Where the field starting at `at` stops: at the separator that ends it, at
// a line end, or at `limit`.
uint32_t FieldEnd(const TableCursor* cursor, const char* text, uint32_t at, uint32_t limit) {
  const char delimiter = cursor->delimiter;
  const char separator = cursor->separator;
  const bool quoted = delimiter != 0 && at < limit && text[at] == delimiter;
  char previous = 0;
  for (uint32_t i = at; i < limit; ++i) {
    const char c = text[i];
    if (IsLineEnd(c)) return i;
    if (separator != 0 && c == separator && (!quoted || previous == delimiter)) return i;
    previous = c;
  }
  return limit;
}

bool StopsAtSeparator(const TableCursor* cursor, const char* text, uint32_t end, uint32_t limit) {
  return end < limit && cursor->separator != 0 && text[end] == cursor->separator;
}

// The start of field n (from 1), walking the n - 1 fields before it; false
// when the record ends first (`*at` is then where it ends).
bool LocateField(const TableCursor* cursor, const char* text, uint16_t n, uint32_t limit, uint32_t* at) {
  uint32_t start = 0;
  for (uint16_t k = 1; k < n; ++k) {
    const uint32_t end = FieldEnd(cursor, text, start, limit);
    if (!StopsAtSeparator(cursor, text, end, limit)) {
      *at = end;
      return false;
    }
    start = end + 1;
  }
  *at = start;
  return true;
}

// Field `field` resolved for get: while a record is rebuilt the number is a
// table field number, otherwise one of the cursor's view.
bool ResolveForGet(const TableCursor* cursor, uint16_t field, ResolvedField* out) {
  if (!cursor->rebuilding) return ResolveField(cursor, field, out);
  if (field == 0 || field > cursor->fieldCount) return false;
  out->tableField = field;
  out->offset = 0;
  out->physical = &cursor->fieldDescs[field - 1];
  out->converter = &cursor->converters[field - 1];
  return true;
}

// True when the get cache still describes `text`: it points just after a
// separator or at the end of the record.
bool GetCacheHolds(const TableCursor* cursor, const char* text, uint16_t field, uint32_t limit) {
  const uint32_t at = cursor->getOffset;
  if (field < 2 || cursor->getField != field - 1 || at == 0 || at > limit) return false;
  return text[at - 1] == cursor->separator || (at < limit && IsLineEnd(text[at]));
}

// True when the put cache still describes `record`: the line end the last
// put wrote is still there.
bool PutCacheHolds(const TableCursor* cursor, const char* record, uint16_t field, uint32_t limit) {
  const uint32_t at = cursor->putOffset;
  if (field < 2 || cursor->putField != field - 1 || at + 2 > limit) return false;
  return record[at] == '\r' && record[at + 1] == '\n';
}

bool AllBlank(const char* text, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    if (text[i] != ' ') return false;
  return true;
}

// Reads field `field` of `text` (at most `limit` bytes).
uint16_t GetFieldIn(TableCursor* cursor, uint16_t field, char* text, uint32_t limit, void* value,
                    uint16_t* blank) {
  ResolvedField f;
  if (!ResolveForGet(cursor, field, &f)) return orm::kOutOfRange;
  const orm::FieldDesc& d = *f.physical;
  const bool isText = d.type == orm::kCharacter;

  uint32_t start = 0;
  bool present = true;
  if (GetCacheHolds(cursor, text, field, limit))
    start = cursor->getOffset;
  else
    present = LocateField(cursor, text, field, limit, &start);
  cursor->getField = field;
  if (!present) {
    cursor->getOffset = static_cast<uint16_t>(start);
    if (blank != nullptr) *blank = 1;
    return orm::kOk;
  }
  const uint32_t end = FieldEnd(cursor, text, start, limit);
  cursor->getOffset = static_cast<uint16_t>(StopsAtSeparator(cursor, text, end, limit) ? end + 1 : end);

  // Cut the text out of the field: leading blanks of a text, the enclosing
  // delimiters, and what lies beyond the field's length or is trailing blank.
  uint32_t s = start;
  uint32_t e = end;
  if (isText)
    while (s < e && text[s] == ' ') ++s;
  if (cursor->delimiter != 0 && s < e && text[s] == cursor->delimiter) ++s;
  if (cursor->delimiter != 0 && e > s && text[e - 1] == cursor->delimiter) --e;
  if (isText)
    e = std::min<uint32_t>(e, s + d.length);
  else
    while (e > s && text[e - 1] == ' ') --e;
  const auto count = static_cast<uint16_t>(e - s);

  // An empty or all-blank field is blank, whatever its width.
  if (count == 0 || AllBlank(text + s, count)) {
    if (blank != nullptr) *blank = 1;
    return orm::kOk;
  }
  if (blank != nullptr) *blank = 0;
  if (value == nullptr) return orm::kOk;

  // A physical value is the field's text in its length: a longer text does
  // not fit it.
  const uint16_t size = ValueSize(cursor, f);
  if (cursor->translationMode == 0 && count > size) return orm::kBadPosition;
  if (!ConverterFits(cursor, f)) return orm::kValueTooWide;
  std::memset(value, ' ', std::min(count, size));
  const uint16_t code = f.converter->parse(text + s, value, count, ConverterExtra(cursor, d));
  if (code != orm::kOk && code != orm::kBlankField) return code;
  if (code == orm::kBlankField && blank != nullptr) {
    std::memset(value, ' ', std::min(count, size));
    *blank = 1;
  }
  return orm::kOk;
}

// True when the value is a text whose every character is blank: a
// CHARACTER value up to its NUL, and in physical mode any field's text.
bool BlankValue(const TableCursor* cursor, const orm::FieldDesc& d, const char* value) {
  if (d.type == orm::kCharacter) return AllBlank(value, static_cast<uint32_t>(strnlen(value, d.length)));
  return cursor->translationMode == 0 && AllBlank(value, d.length);
}

// Writes field `field` into `record` (at most `limit` bytes) and ends the
// line after it.
uint16_t PutFieldIn(TableCursor* cursor, uint16_t field, char* record, uint32_t limit, const void* value) {
  ResolvedField f;
  if (!ResolveField(cursor, field, &f)) return orm::kOutOfRange;
  const orm::FieldDesc& d = *f.physical;
  const bool isText = d.type == orm::kCharacter;
  const char delimiter = cursor->delimiter;
  const auto* text = static_cast<const char*>(value);
  if (text != nullptr && !ConverterFits(cursor, f)) return orm::kValueTooWide;

  // Where field n - 1 ends. Without the cache the text already in the record
  // is walked; fields missing before n are written empty, and fields after
  // n - 1 are replaced.
  uint32_t p = 0;
  uint16_t missing = 0;
  if (PutCacheHolds(cursor, record, field, limit)) {
    p = cursor->putOffset;
  } else if (field > 1) {
    uint32_t at = 0;
    uint16_t k = 1;
    for (;;) {
      const uint32_t end = FieldEnd(cursor, record, at, limit);
      if (k == field - 1 || !StopsAtSeparator(cursor, record, end, limit)) {
        p = end;
        break;
      }
      at = end + 1;
      ++k;
    }
    missing = static_cast<uint16_t>(field - 1 - k);
  }
  cursor->putField = field;

  const bool empty = text == nullptr || BlankValue(cursor, d, text);
  bool enclose = false;
  uint16_t length = 0;
  if (!empty) {
    enclose = delimiter != 0 && (isText || cursor->quoteAll);
    length = isText ? static_cast<uint16_t>(strnlen(text, d.length)) : d.units1.get();
  }
  const uint32_t needed = missing + (field > 1 ? 1u : 0u) + (enclose ? 2u : 0u) + length + 2u;
  if (p + needed > limit) return orm::kNotPossible;

  for (uint16_t i = 0; i < missing; ++i) record[p++] = cursor->separator;
  if (field > 1) record[p++] = cursor->separator;
  if (!empty) {
    if (enclose) record[p++] = delimiter;
    const uint16_t code = f.converter->format(const_cast<char*>(text), record + p, length, d.units2);
    if (code != orm::kOk) return code;
    uint32_t e = p + length;
    while (e > p && record[e - 1] == ' ') --e;
    if (!isText) {
      uint32_t s = p;
      while (s < e && record[s] == ' ') ++s;
      std::memmove(record + p, record + s, e - s);
      e = p + (e - s);
    }
    p = e;
    if (enclose) record[p++] = delimiter;
  }
  cursor->putOffset = static_cast<uint16_t>(p);
  record[p] = '\r';
  record[p + 1] = '\n';
  return orm::kOk;
}

}  // namespace

void ResetFieldCaches(TableCursor* cursor) {
  cursor->getField = 0;
  cursor->getOffset = 0;
  cursor->putField = 0;
  cursor->putOffset = 0;
}

uint16_t DelimitedGetField(TableCursor* cursor, uint16_t field, void* record, void* value, uint16_t* blank) {
  if (record == nullptr) return orm::kInvalidArgument;
  return GetFieldIn(cursor, field, static_cast<char*>(record), RecordImageLength(cursor), value, blank);
}

uint16_t DelimitedPutField(TableCursor* cursor, uint16_t field, void* record, const void* value) {
  if (record == nullptr) return orm::kInvalidArgument;
  return PutFieldIn(cursor, field, static_cast<char*>(record), RecordImageLength(cursor), value);
}

uint16_t RebuildRecord(TableCursor* cursor, void* output, const char* line, uint16_t lineLength) {
  char* scratch = cursor->scratchRecord;
  // The scratch record takes the record image and then each value in turn;
  // a layout whose values it cannot hold is refused rather than overrun.
  if (scratch == nullptr || RecordImageLength(cursor) > cursor->scratchSize) return orm::kNotPossible;
  const uint16_t mode = cursor->translationMode;
  if (mode != kLogicalMode) {
    uint16_t code = cursor->ops->setProperty(cursor, kPropTranslationMode, kLogicalMode, 0);
    if (code != orm::kOk) return code;
  }
  cursor->ops->initRecord(cursor, scratch);
  cursor->ops->initRecord(cursor, output);
  ResetFieldCaches(cursor);
  cursor->rebuilding = 1;

  const uint16_t n = cursor->mapCount != 0 ? cursor->mapCount : cursor->fieldCount;
  uint16_t code = orm::kOk;
  for (uint16_t i = 1; i <= n && code == orm::kOk; ++i) {
    const uint16_t t = cursor->mapCount != 0 ? cursor->mapFieldNumbers[i - 1] : i;
    uint16_t blank = 0;
    ResolvedField f;
    if (ResolveForGet(cursor, t, &f) && ValueSize(cursor, f) > cursor->scratchSize) {
      code = orm::kNotPossible;
      break;
    }
    code = GetFieldIn(cursor, t, const_cast<char*>(line), lineLength, scratch, &blank);
    if (code == orm::kOk) code = cursor->ops->putField(cursor, i, output, blank ? nullptr : scratch);
  }

  cursor->rebuilding = 0;
  ResetFieldCaches(cursor);
  if (mode != kLogicalMode) cursor->ops->setProperty(cursor, kPropTranslationMode, mode, 0);
  return code;
}

}  // namespace table
