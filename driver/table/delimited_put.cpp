// The put of delimited fields: each field written after the one before
// it, the line ended after it; texts checked so that they read back as
// written, in the CSV dialect enclosed with their delimiters doubled.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "convert/converters.h"
#include "convert/small_bytes.h"
#include "layout/field_plan.h"
#include "orm/result_codes.h"
#include "orm/type_codes.h"
#include "table/delimited_records.h"
#include "table/delimited_text.h"
#include "table/fixed_records.h"

namespace table {
namespace {

using orm::TableCursor;

// True when the value is a text whose every character is blank: a
// CHARACTER value up to its NUL, and in physical mode any field's text. In
// the CSV dialect a text's blanks are data: only an empty text is blank.
bool BlankValue(const TableCursor* cursor, const orm::FieldDesc& d, const char* value) {
  if (d.type == orm::kCharacter) {
    const auto length = static_cast<uint32_t>(strnlen(value, d.length));
    return cursor->csv ? length == 0 : AllBlank(value, length);
  }
  return cursor->translationMode == 0 && AllBlank(value, d.length);
}

// Whether a text of `length` characters can be written so that it reads
// back the same: kOk, or the code that refuses it.
uint16_t CheckText(const TableCursor* cursor, const char* text, uint16_t length) {
  const char delimiter = cursor->delimiter;
  const char separator = cursor->separator;
  const bool quoting = delimiter != 0 && (cursor->csv != 0);
  bool lineEnd = false;
  bool splits = false;
  for (uint16_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') lineEnd = true;
    if (separator == 0 || c != separator) continue;
    // Undelimited, a separator splits the text; in the flat dialect a
    // separator right after a delimiter (the opening one included) ends it.
    if (delimiter == 0 || (!quoting && (i == 0 || text[i - 1] == delimiter))) splits = true;
  }
  if (lineEnd && !quoting) return orm::kLineEndInText;
  return splits ? orm::kTextReadsBack : orm::kOk;
}

// Where field `field` is written: after the end of field n - 1, from the
// put cache when it holds, else by a walk of the text already in the
// record (bytewise on the walk path). `missing` receives how many fields
// before n the record lacks: they are written empty, and fields after
// n - 1 are replaced.
template <Way kWay>
uint32_t PutPlace(const TableCursor* cursor, uint16_t field, const char* record, uint32_t limit,
                  uint16_t* missing) {
  if (PutCacheHolds(cursor, record, field, limit)) return cursor->putOffset;
  if (field < 2) return 0;
  uint32_t at = 0;
  uint16_t k = 1;
  for (;;) {
    uint32_t end = 0;
    bool more = false;
    if (cursor->csv) {
      const FieldText t = kWay == Way::kWalk ? CsvFieldByBytes(cursor, record, at, limit, nullptr, 0)
                                             : CsvField(cursor, record, at, limit, nullptr, 0);
      end = t.more ? t.next - 1 : t.next;
      more = t.more;
    } else {
      end = EndOf<kWay>(cursor, record, at, limit);
      more = StopsAtSeparator(cursor, record, end, limit);
    }
    if (k == field - 1 || !more) {
      *missing = static_cast<uint16_t>(field - 1 - k);
      return end;
    }
    at = end + 1;
    ++k;
  }
}

// Ends the put of field `field`, whose text the converter wrote (`code`)
// as `length` characters at `p`, right after `enclose`'s opening delimiter:
// a refused text leaves the line ending where it ended before (at
// `before`), so that the put can be made again; else the text's `doubled`
// delimiters are written twice, its blanks cut as it reads back, the
// delimiter closed and the line ended after it.
uint16_t EndPut(TableCursor* cursor, uint16_t field, char* record, uint32_t before, uint32_t p,
                uint16_t length, uint32_t doubled, bool enclose, bool isText, uint16_t code) {
  const char delimiter = cursor->delimiter;
  if (code != orm::kOk) {
    record[before] = '\r';
    record[before + 1] = '\n';
    cursor->putField = static_cast<uint16_t>(field - 1);
    cursor->putOffset = static_cast<uint16_t>(before);
    return code;
  }
  uint32_t e = p + length;
  if (doubled != 0) {
    // Each delimiter of the text written twice, working from the end.
    uint32_t to = e + doubled;
    for (uint32_t from = e; from > p;) {
      const char c = record[--from];
      record[--to] = c;
      if (c == delimiter) record[--to] = c;
    }
    e += doubled;
  }
  if (!(cursor->csv && isText))
    while (e > p && record[e - 1] == ' ') --e;
  if (!isText) {
    uint32_t s = p;
    while (s < e && record[s] == ' ') ++s;
    if (s != p) std::memmove(record + p, record + s, e - s);
    e = p + (e - s);
  }
  p = e;
  if (enclose) record[p++] = delimiter;
  return EndLineAfter(cursor, field, record, p);
}

// Writes field `field` into `record` (at most `limit` bytes) and ends the
// line after it. A refused value leaves the record as it was before.
uint16_t PutFieldByWalk(TableCursor* cursor, uint16_t field, char* record, uint32_t limit,
                        const void* value) {
  ResolvedField f;
  if (!ResolveField(cursor, field, &f)) return orm::kOutOfRange;
  const orm::FieldDesc& d = *f.physical;
  const bool isText = d.type == orm::kCharacter;
  const char delimiter = cursor->delimiter;
  const auto* text = static_cast<const char*>(value);
  if (text != nullptr && !ConverterFits(cursor, f)) return orm::kValueTooWide;

  // Where field n - 1 ends.
  uint16_t missing = 0;
  uint32_t p = PutPlace<Way::kWalk>(cursor, field, record, limit, &missing);

  const bool empty = text == nullptr || BlankValue(cursor, d, text);
  bool enclose = false;
  uint16_t length = 0;
  uint32_t doubled = 0;  // delimiters of a CSV text, written twice
  if (!empty) {
    enclose = delimiter != 0 && (isText || cursor->quoteAll);
    length = isText ? static_cast<uint16_t>(strnlen(text, d.length)) : d.units1.get();
    if (isText) {
      const uint16_t code = CheckText(cursor, text, length);
      if (code != orm::kOk) return code;
      if (cursor->csv && enclose) doubled = static_cast<uint32_t>(std::count(text, text + length, delimiter));
    }
  }
  const uint32_t needed = missing + (field > 1 ? 1u : 0u) + (enclose ? 2u : 0u) + length + doubled + 2u;
  if (p + needed > limit) return orm::kNotPossible;

  const uint32_t before = p;
  for (uint16_t i = 0; i < missing; ++i) record[p++] = cursor->separator;
  if (field > 1) record[p++] = cursor->separator;
  if (!empty) {
    if (enclose) record[p++] = delimiter;
    uint16_t code = f.converter->format(const_cast<char*>(text), record + p, length, d.units2);
    // A number's text that holds the separator (a decimal comma in a comma
    // separated table) would split when read back undelimited.
    if (code == orm::kOk && !enclose && !isText && cursor->separator != 0 &&
        std::memchr(record + p, cursor->separator, length) != nullptr)
      code = orm::kTextReadsBack;
    return EndPut(cursor, field, record, before, p, length, doubled, enclose, isText, code);
  }
  return EndPut(cursor, field, record, before, p, 0, 0, false, isText, orm::kOk);
}

// True when one of the `count` bytes at `text` is `c`. Byte by byte: the
// bytes were just written, and a wider load over them would wait for the
// stores.
bool HasByte(const char* text, uint32_t count, char c) {
  for (uint32_t i = 0; i < count; ++i)
    if (text[i] == c) return true;
  return false;
}

// EndPut for a value other than a text, its converter's `length`
// characters written at `p` with kOk: the blanks around the text cut and
// the text moved to `p`, as EndPut does. The search for the separator,
// which an undelimited value must not hold, is made first, over the text
// between its blanks (over all of it when the separator is a blank); a
// value holding it is refused as there.
[[gnu::always_inline]] inline uint16_t EndValuePut(TableCursor* cursor, uint16_t field, char* record,
                                                   uint32_t before, uint32_t p, uint16_t length,
                                                   bool enclose) {
  const char separator = cursor->separator;
  char* const at = record + p;
  const char* e = at + length;
  while (e > at && e[-1] == ' ') --e;
  const char* s = at;
  while (s < e && *s == ' ') ++s;
  const auto n = static_cast<uint32_t>(e - s);
  if (!enclose && separator != 0 &&
      (separator == ' ' ? HasByte(at, length, separator) : HasByte(s, n, separator)))
    return EndPut(cursor, field, record, before, p, length, 0, enclose, false, orm::kTextReadsBack);
  if (s != at) convert::bytes::Copy(at, s, n);
  uint32_t end = p + n;
  if (enclose) record[end++] = cursor->delimiter;
  return EndLineAfter(cursor, field, record, end);
}

// The planned puts below are PutFieldByWalk taken apart by the kind of
// value, each part with only what it needs: after the field before, at
// `p` in a line of at most `limit` bytes, `missing` empty fields first.

// A null or blank value: the separators and the line end.
[[gnu::noinline]] uint16_t PutPlannedEmpty(TableCursor* cursor, uint16_t field, char* record, uint32_t limit,
                                           uint32_t p, uint16_t missing) {
  if (p + missing + (field > 1 ? 1u : 0u) + 2u > limit) return orm::kNotPossible;
  const char separator = cursor->separator;
  for (uint16_t i = 0; i < missing; ++i) record[p++] = separator;
  if (field > 1) record[p++] = separator;
  return EndLineAfter(cursor, field, record, p);
}

// A value other than a text: the converter writes the field's width.
[[gnu::noinline]] uint16_t PutPlannedValue(TableCursor* cursor, const PlanField& f, uint16_t field,
                                           char* record, uint32_t limit, uint32_t p, uint16_t missing,
                                           const char* value) {
  if (cursor->translationMode == 0 && AllBlank(value, f.length))
    return PutPlannedEmpty(cursor, field, record, limit, p, missing);
  const uint16_t length = f.width;
  const char delimiter = cursor->delimiter;
  const bool enclose = delimiter != 0 && cursor->quoteAll;
  const uint32_t needed = missing + (field > 1 ? 1u : 0u) + (enclose ? 2u : 0u) + length + 2u;
  if (p + needed > limit) return orm::kNotPossible;
  const uint32_t before = p;
  const char separator = cursor->separator;
  for (uint16_t i = 0; i < missing; ++i) record[p++] = separator;
  if (field > 1) record[p++] = separator;
  if (enclose) record[p++] = delimiter;
  const uint16_t code = f.converter->format(const_cast<char*>(value), record + p, length, f.decimals);
  if (code == orm::kOk) return EndValuePut(cursor, field, record, before, p, length, enclose);
  return EndPut(cursor, field, record, before, p, length, 0, enclose, false, code);
}

// A text, measured once up to its NUL, searched once for what may refuse
// it, and enclosed in the delimiter.
[[gnu::noinline]] uint16_t PutPlannedText(TableCursor* cursor, const PlanField& f, uint16_t field,
                                          char* record, uint32_t limit, uint32_t p, uint16_t missing,
                                          const char* text) {
  const auto length = static_cast<uint16_t>(strnlen(text, f.length));
  if (cursor->csv ? length == 0 : AllBlank(text, length))
    return PutPlannedEmpty(cursor, field, record, limit, p, missing);
  const char delimiter = cursor->delimiter;
  const char separator = cursor->separator;
  const bool enclose = delimiter != 0;
  // Only a text holding a separator or a line end can be refused.
  if (FirstStop(text, 0, length, separator) != length) {
    const uint16_t code = CheckText(cursor, text, length);
    if (code != orm::kOk) return code;
  }
  // Delimiters of a CSV text, written twice.
  const uint32_t doubled =
      cursor->csv && enclose ? static_cast<uint32_t>(std::count(text, text + length, delimiter)) : 0;
  const uint32_t needed = missing + (field > 1 ? 1u : 0u) + (enclose ? 2u : 0u) + length + doubled + 2u;
  if (p + needed > limit) return orm::kNotPossible;
  const uint32_t before = p;
  for (uint16_t i = 0; i < missing; ++i) record[p++] = separator;
  if (field > 1) record[p++] = separator;
  if (enclose) record[p++] = delimiter;
  // The text's length is its width here: the plain text writer is given it.
  const uint16_t code = f.converter->format == convert::FormatText
                            ? convert::FormatTextOfLength(text, length, record + p, length)
                            : f.converter->format(const_cast<char*>(text), record + p, length, f.decimals);
  if (code != orm::kOk || doubled != 0)
    return EndPut(cursor, field, record, before, p, length, doubled, enclose, true, code);
  // EndPut of a text written whole without doubled delimiters: its
  // trailing blanks cut outside the CSV dialect, the delimiter closed.
  uint32_t e = p + length;
  if (!cursor->csv)
    while (e > p && record[e - 1] == ' ') --e;
  if (enclose) record[e++] = delimiter;
  return EndLineAfter(cursor, field, record, e);
}

// The put of field `field`, planned as `f`.
[[gnu::always_inline]] inline uint16_t PutPlannedIn(TableCursor* cursor, const PlanField& f, uint16_t field,
                                                    char* record, uint32_t limit, const void* value) {
  const auto* text = static_cast<const char*>(value);
  if (text != nullptr && PlanRefusesValue(f)) return orm::kValueTooWide;
  // Where field n - 1 ends, as PutFieldByWalk finds it.
  uint16_t missing = 0;
  const uint32_t p = PutPlace<Way::kPlanned>(cursor, field, record, limit, &missing);
  if (text == nullptr) return PutPlannedEmpty(cursor, field, record, limit, p, missing);
  if (f.isText) return PutPlannedText(cursor, f, field, record, limit, p, missing, text);
  return PutPlannedValue(cursor, f, field, record, limit, p, missing, text);
}

// Writes field `field` into `record` (at most `limit` bytes) through the
// plan, or without one as PutFieldByWalk does.
[[gnu::always_inline]] inline uint16_t PutFieldIn(TableCursor* cursor, uint16_t field, char* record,
                                                  uint32_t limit, const void* value) {
  if (const ModePlan* plan = ActivePlan(cursor)) {
    const PlanField* f = PlannedField(plan, field);
    if (f == nullptr) return orm::kOutOfRange;
    return PutPlannedIn(cursor, *f, field, record, limit, value);
  }
  return PutFieldByWalk(cursor, field, record, limit, value);
}

}  // namespace

uint16_t DelimitedPutField(TableCursor* cursor, uint16_t field, void* record, const void* value) {
  if (record == nullptr) return orm::kInvalidArgument;
  return PutFieldIn(cursor, field, static_cast<char*>(record), RecordImageLength(cursor), value);
}

uint16_t DelimitedPutFieldByWalk(TableCursor* cursor, uint16_t field, void* record, const void* value) {
  if (record == nullptr) return orm::kInvalidArgument;
  return PutFieldByWalk(cursor, field, static_cast<char*>(record), RecordImageLength(cursor), value);
}

}  // namespace table
