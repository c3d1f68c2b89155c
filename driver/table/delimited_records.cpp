// Reading fields of delimited records, the spans of a split record, and
// the rebuild of a line field by field (the put is delimited_put.cpp).
//
// A field starts after the separator that ends the field before it. It is
// delimited when its first character is the delimiter. In the flat
// dialect a separator then ends it only right after a delimiter, so
// separators inside the text stay in it; a CR, LF or NUL ends the field and
// the record, and doubled delimiters inside a text are not reduced. A text
// that would not read back the same is refused on writing.
//
// In the CSV dialect a delimited field runs to the delimiter that is not
// doubled; separators and line ends before it belong to the text, each
// doubled delimiter is one delimiter, and the blanks of a text are kept.
// Characters after the closing delimiter up to the separator belong to the
// text too. Texts are written delimited, delimiters doubled.
#include "table/delimited_records.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "convert/converters.h"
#include "convert/small_bytes.h"
#include "layout/field_plan.h"
#include "orm/result_codes.h"
#include "orm/type_codes.h"
#include "table/cursor_properties.h"
#include "table/delimited_text.h"
#include "table/field_scan.h"
#include "table/fixed_records.h"
#include "table/record_text.h"

namespace table {
namespace {

using orm::TableCursor;

constexpr uint16_t kLogicalMode = 2;

// The field starting at `at` in the flat dialect: its text without the
// enclosing delimiters (and, for names, without leading blanks).
FieldText FlatField(const TableCursor* cursor, const char* text, uint32_t at, uint32_t limit, char* out,
                    uint32_t room) {
  FieldText f;
  const uint32_t end = FieldEnd(cursor, text, at, limit);
  uint32_t s = at;
  uint32_t e = end;
  while (s < e && text[s] == ' ') ++s;
  if (cursor->delimiter != 0 && s < e && text[s] == cursor->delimiter) {
    ++s;
    f.quoted = true;
  }
  if (cursor->delimiter != 0 && e > s && text[e - 1] == cursor->delimiter) --e;
  f.length = e - s;
  if (out != nullptr) std::memcpy(out, text + s, std::min(e - s, room));
  f.more = StopsAtSeparator(cursor, text, end, limit);
  f.next = f.more ? end + 1 : end;
  return f;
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

// What a get needs of a resolved field, as the plan holds it.
PlanField FieldOf(const TableCursor* cursor, const ResolvedField& f) {
  PlanField p{};
  p.converter = const_cast<orm::FieldConverterPair*>(f.converter);
  p.tableField = f.tableField;
  p.offset = f.offset;
  p.width = f.physical->units1;
  p.length = f.physical->length;
  p.decimals = f.physical->units2;
  p.extra = ConverterExtra(cursor, *f.physical);
  p.valueSize = ValueSize(cursor, f);
  p.isText = f.physical->type == orm::kCharacter ? 1 : 0;
  p.narrowDate = ConverterFits(cursor, f) ? 0 : 1;
  return p;
}

// The spans of a split can stand for the cursor's records: a separator
// that is neither a line end nor the delimiter.
bool SpansServe(const TableCursor* cursor) {
  const char s = cursor->separator;
  return s != 0 && !IsLineEnd(s) && s != cursor->delimiter;
}

// Splits `text` into the spans of its fields, all of them in one pass, and
// keeps a copy of the bytes the spans were found in. False when the record
// does not fit the copy.
bool SplitRecord(TableCursor* cursor, FieldPlans* plans, const char* text, uint32_t limit) {
  if (limit > plans->copyCapacity) return false;
  uint16_t n = 0;
  uint32_t start = 0;
  uint32_t stop = 0;
  bool more = true;
  plans->spansCut = 0;
  while (more) {
    if (n == plans->spanCapacity) {
      plans->spansCut = 1;
      break;
    }
    if (cursor->csv) {
      const FieldText f = CsvField(cursor, text, start, limit, nullptr, 0);
      more = f.more;
      stop = more ? f.next - 1 : f.next;
    } else {
      stop = FieldEnd(cursor, text, start, limit);
      more = StopsAtSeparator(cursor, text, stop, limit);
    }
    plans->spans[n++] = {static_cast<uint16_t>(start), static_cast<uint16_t>(stop),
                         static_cast<uint16_t>(more)};
    start = stop + 1;
  }
  // Every byte a walk to the last span looks at: up to its stop.
  const uint32_t length = std::min(limit, stop + 1);
  std::memcpy(plans->copy, text, length);
  plans->copyLength = length;
  plans->spanLimit = limit;
  plans->spanDelimiter = cursor->delimiter;
  plans->spanSeparator = cursor->separator;
  plans->spanCsv = cursor->csv;
  plans->spanCount = n;
  plans->spansValid = 1;
  return true;
}

// Where a walk to field `field` of `text` ends, from the spans of the last
// split: the field's start, or, when the record ends first, where it ends
// (false in *present). `stop` receives the field's stop when it has one.
// False when the spans cannot answer for these bytes: the walk is then
// made.
[[gnu::noinline]] bool SpanStart(TableCursor* cursor, const char* text, uint16_t field, uint32_t limit,
                                 uint32_t* start, bool* present, uint32_t* stop) {
  FieldPlans* plans = cursor->fieldPlans;
  if (plans == nullptr || !SpansServe(cursor)) return false;
  if (!plans->spansValid || plans->spanLimit != limit || plans->spanDelimiter != cursor->delimiter ||
      plans->spanSeparator != cursor->separator || plans->spanCsv != cursor->csv) {
    if (!SplitRecord(cursor, plans, text, limit)) return false;
  }
  // The walk to field n and the field's own stop look at the bytes up to
  // that stop; the record ending before field n, at all of the copy.
  uint32_t compared;
  if (field <= plans->spanCount) {
    compared = std::min<uint32_t>(limit, plans->spans[field - 1].stop + 1u);
  } else {
    if (plans->spansCut) return false;
    compared = plans->copyLength;
  }
  if (std::memcmp(text, plans->copy, compared) != 0) {
    // Another record, or one the caller changed: split it afresh.
    if (!SplitRecord(cursor, plans, text, limit)) return false;
    return SpanStart(cursor, text, field, limit, start, present, stop);
  }
  if (field <= plans->spanCount) {
    const FieldSpan& s = plans->spans[field - 1];
    *start = s.start;
    *stop = s.stop;
    *present = true;
  } else {
    const FieldSpan& last = plans->spans[plans->spanCount - 1];
    *start = last.stop;
    *present = false;
  }
  return true;
}

// Where field `field` of `text` starts: from the get cache when it still
// holds, else from the spans or by a walk of the record. False when the
// record ends first; the field is then blank. `stop` receives the field's
// stop when the spans knew it (else stays limit + 1).
template <Way kWay>
[[gnu::always_inline]] inline bool FieldStart(TableCursor* cursor, char* text, uint16_t field, uint32_t limit,
                                              uint32_t* start, uint32_t* stop, uint16_t* blank) {
  bool present = true;
  if (GetCacheHolds(cursor, text, field, limit))
    *start = cursor->getOffset;
  else if (field < 2)
    *start = 0;
  else if (kWay == Way::kWalk || !SpanStart(cursor, text, field, limit, start, &present, stop))
    present = cursor->csv ? LocateCsvField<kWay>(cursor, text, field, limit, start)
                          : LocateField<kWay>(cursor, text, field, limit, start);
  cursor->getField = field;
  if (!present) {
    cursor->getOffset = static_cast<uint16_t>(*start);
    if (blank != nullptr) *blank = 1;
  }
  return present;
}

// Runs the field's converter over its `count` characters of text into
// `value`. A physical value is the field's text in its length: a longer
// text does not fit it.
[[gnu::always_inline]] inline uint16_t ParseFieldText(TableCursor* cursor, const PlanField& f,
                                                      const char* text, uint16_t count, void* value,
                                                      uint16_t* blank) {
  const uint16_t size = f.valueSize;
  if (cursor->translationMode == 0 && count > size) return orm::kBadPosition;
  if (PlanRefusesValue(f)) return orm::kValueTooWide;
  const uint16_t filled = std::min(count, size);
  // The value is blank-filled before the parse, unless the parse is known
  // to cover what the fill would, or to leave the value alone on failing.
  const orm::FieldConverterFn parse = f.converter->parse;
  const bool whole = parse == f.wholeParse;
  if (!whole) convert::bytes::Fill(static_cast<char*>(value), ' ', filled);
  const uint16_t code = parse(const_cast<char*>(text), value, count, f.extra);
  if (code != orm::kOk) {
    if (whole && !f.parseAlwaysWrites) convert::bytes::Fill(static_cast<char*>(value), ' ', filled);
    if (code != orm::kBlankField) return code;
  }
  if (code == orm::kBlankField && blank != nullptr) {
    convert::bytes::Fill(static_cast<char*>(value), ' ', filled);
    *blank = 1;
  }
  return orm::kOk;
}

// Reads field `field` of `text` in the CSV dialect: the field's text, its
// doubled delimiters reduced, is cut out into the cursor's field text
// buffer, so the record image stays as it is.
template <Way kWay>
[[gnu::noinline]] uint16_t CsvGetFieldIn(TableCursor* cursor, const PlanField& f, uint16_t field, char* text,
                                         uint32_t limit, void* value, uint16_t* blank) {
  const bool isText = f.isText;
  uint32_t start = 0;
  uint32_t stop = limit + 1;
  if (!FieldStart<kWay>(cursor, text, field, limit, &start, &stop, blank)) return orm::kOk;
  char* out = cursor->fieldText;
  const FieldText t = kWay == Way::kWalk
                          ? CsvFieldByBytes(cursor, text, start, limit, out, orm::kLongLineBuffer)
                          : CsvField(cursor, text, start, limit, out, orm::kLongLineBuffer);
  cursor->getOffset = static_cast<uint16_t>(t.next);
  uint32_t s = 0;
  uint32_t e = std::min<uint32_t>(t.length, orm::kLongLineBuffer);
  if (isText) {
    e = std::min<uint32_t>(e, f.length);
  } else {
    while (s < e && out[s] == ' ') ++s;
    while (e > s && out[e - 1] == ' ') --e;
  }
  const auto count = static_cast<uint16_t>(e - s);
  // A text is blank only when empty: its blanks are data.
  if (count == 0) {
    if (blank != nullptr) *blank = 1;
    return orm::kOk;
  }
  if (blank != nullptr) *blank = 0;
  if (value == nullptr) return orm::kOk;
  if (isText && f.converter->parse == convert::ParseText) {
    // The text parse would drop trailing blanks.
    const uint16_t size = f.valueSize;
    if (cursor->translationMode == 0 && count > size) return orm::kBadPosition;
    if (PlanRefusesValue(f)) return orm::kValueTooWide;
    const uint16_t kept = std::min<uint16_t>(count, size > 0 ? static_cast<uint16_t>(size - 1) : 0);
    std::memcpy(value, out + s, kept);
    static_cast<char*>(value)[kept] = '\0';
    return orm::kOk;
  }
  return ParseFieldText(cursor, f, out + s, count, value, blank);
}

// Reads field `field` (resolved as `f`) of `text` (at most `limit` bytes).
template <Way kWay>
[[gnu::always_inline]] inline uint16_t GetResolvedIn(TableCursor* cursor, const PlanField& f, uint16_t field,
                                                     char* text, uint32_t limit, void* value,
                                                     uint16_t* blank) {
  if (cursor->csv) return CsvGetFieldIn<kWay>(cursor, f, field, text, limit, value, blank);
  const bool isText = f.isText;
  const char delimiter = cursor->delimiter;

  uint32_t start = 0;
  uint32_t end = limit + 1;
  if (!FieldStart<kWay>(cursor, text, field, limit, &start, &end, blank)) return orm::kOk;
  if (end > limit) end = EndOf<kWay>(cursor, text, start, limit);
  cursor->getOffset = static_cast<uint16_t>(StopsAtSeparator(cursor, text, end, limit) ? end + 1 : end);

  // Cut the text out of the field: leading blanks of a text, the enclosing
  // delimiters, and what lies beyond the field's length or is trailing blank.
  uint32_t s = start;
  uint32_t e = end;
  if (isText)
    while (s < e && text[s] == ' ') ++s;
  if (delimiter != 0 && s < e && text[s] == delimiter) ++s;
  if (delimiter != 0 && e > s && text[e - 1] == delimiter) --e;
  if (isText)
    e = std::min<uint32_t>(e, s + f.length);
  else
    while (e > s && text[e - 1] == ' ') --e;
  const auto count = static_cast<uint16_t>(e - s);

  // An empty or all-blank field is blank, whatever its width. Other texts
  // than a CHARACTER field's end in a byte that is not blank.
  if (count == 0 || (isText && AllBlank(text + s, count))) {
    if (blank != nullptr) *blank = 1;
    return orm::kOk;
  }
  if (blank != nullptr) *blank = 0;
  if (value == nullptr) return orm::kOk;
  return ParseFieldText(cursor, f, text + s, count, value, blank);
}

// Whether the text a get reads is the record image (its length known to
// the plan) or a line of the length given.
enum class Extent { kGiven, kImage };

template <Way kWay = Way::kPlanned, Extent kExtent = Extent::kGiven>
[[gnu::always_inline]] inline uint16_t GetFieldIn(TableCursor* cursor, uint16_t field, char* text,
                                                  uint32_t limit, void* value, uint16_t* blank) {
  const PlanField* f = nullptr;
  PlanField resolved;
  const ModePlan* plan = kWay == Way::kWalk || cursor->rebuilding ? nullptr : ActivePlan(cursor);
  if (plan != nullptr) {
    f = PlannedField(plan, field);
    if (f == nullptr) return orm::kOutOfRange;
    if (kExtent == Extent::kImage) limit = plan->imageLength;
  } else {
    ResolvedField r;
    if (!ResolveForGet(cursor, field, &r)) return orm::kOutOfRange;
    resolved = FieldOf(cursor, r);
    f = &resolved;
    if (kExtent == Extent::kImage) limit = RecordImageLength(cursor);
  }
  return GetResolvedIn<kWay>(cursor, *f, field, text, limit, value, blank);
}

// The text of table field `field` of the line as a plain read parses it:
// the enclosing delimiters and trailing blanks cut off (in the CSV dialect
// also leading blanks, and doubled delimiters reduced into the field text
// buffer). False when the line has no such field or the text does not fit
// the buffer.
bool LineFieldText(TableCursor* cursor, uint16_t field, const char* line, uint32_t limit, const char** text,
                   uint32_t* length) {
  uint32_t start = 0;
  if (cursor->csv) {
    if (!LocateCsvField(cursor, line, field, limit, &start)) return false;
    const FieldText t = CsvField(cursor, line, start, limit, cursor->fieldText, orm::kLongLineBuffer);
    if (t.length > orm::kLongLineBuffer) return false;
    uint32_t s = 0;
    uint32_t e = t.length;
    while (s < e && cursor->fieldText[s] == ' ') ++s;
    while (e > s && cursor->fieldText[e - 1] == ' ') --e;
    *text = cursor->fieldText + s;
    *length = e - s;
    return true;
  }
  if (!LocateField(cursor, line, field, limit, &start)) return false;
  uint32_t s = start;
  uint32_t e = FieldEnd(cursor, line, start, limit);
  if (cursor->delimiter != 0 && s < e && line[s] == cursor->delimiter) ++s;
  if (cursor->delimiter != 0 && e > s && line[e - 1] == cursor->delimiter) --e;
  while (e > s && line[e - 1] == ' ') --e;
  *text = line + s;
  *length = e - s;
  return true;
}

// Writes a field's own text, as it stands, as field `field` of the
// delimited record being rebuilt (the fields before it written already),
// and ends the line after it. A text the line would not give back as it
// stands (one holding the separator, the delimiter or a line end) is
// refused with 0x2723.
uint16_t PutTextAsIs(TableCursor* cursor, uint16_t field, char* record, uint32_t limit, const char* text,
                     uint32_t length) {
  const char delimiter = cursor->delimiter;
  const char separator = cursor->separator;
  uint32_t p = 0;
  if (field > 1) {
    if (!PutCacheHolds(cursor, record, field, limit)) return orm::kValueTooWide;
    p = cursor->putOffset;
  }
  for (uint32_t i = 0; i < length; ++i) {
    const char c = text[i];
    if ((separator != 0 && c == separator) || (delimiter != 0 && c == delimiter) || IsLineEnd(c))
      return orm::kValueTooWide;
  }
  const bool enclose = delimiter != 0 && cursor->quoteAll;
  const uint32_t needed = (field > 1 ? 1u : 0u) + (enclose ? 2u : 0u) + length + 2u;
  if (p + needed > limit) return orm::kNotPossible;
  if (field > 1) record[p++] = separator;
  if (enclose) record[p++] = delimiter;
  std::memcpy(record + p, text, length);
  p += length;
  if (enclose) record[p++] = delimiter;
  return EndLineAfter(cursor, field, record, p);
}

// True when the value of field `f` in the scratch record, written as the
// field's text, reads back as the same value. A text may not: one that does
// not fit, a number with more decimals than the field keeps, a time with
// seconds the clock does not show. The value is kept as it was.
bool ValueReadsBack(TableCursor* cursor, const ResolvedField& f) {
  constexpr uint16_t kValueRoom = 16;
  const orm::FieldDesc& d = *f.physical;
  const uint16_t size = ValueSize(cursor, f);
  const uint16_t width = d.units1;
  if (size > kValueRoom || width > cursor->scratchSize) return true;
  alignas(8) char value[kValueRoom];
  alignas(8) char back[kValueRoom];
  char* scratch = cursor->scratchRecord;
  std::memcpy(value, scratch, size);
  std::memcpy(back, scratch, size);
  bool same = f.converter->format(value, scratch, width, d.units2) == orm::kOk;
  if (same) {
    uint16_t length = width;
    while (length > 0 && scratch[length - 1] == ' ') --length;
    same = f.converter->parse(scratch, back, length, ConverterExtra(cursor, d)) == orm::kOk &&
           std::memcmp(value, back, size) == 0;
  }
  std::memcpy(scratch, value, size);
  return same;
}

// Field `field` of the rebuilt record (table field `tableField`) whose value
// would not read back from the field's text: it is given the line's own
// text, which the plain read took the value from. 0x2723 when it cannot
// be; the field is then written as any other.
uint16_t PutLineText(TableCursor* cursor, uint16_t field, uint16_t tableField, void* output, const char* line,
                     uint16_t lineLength) {
  const char* text = nullptr;
  uint32_t length = 0;
  if (!LineFieldText(cursor, tableField, line, lineLength, &text, &length)) return orm::kValueTooWide;
  if (cursor->ops->putField == DelimitedPutField)
    return PutTextAsIs(cursor, field, static_cast<char*>(output), RecordImageLength(cursor), text, length);
  if (cursor->ops->putField == FilterImagePutField)
    return FilterImagePutText(cursor, field, output, text, length);
  return orm::kValueTooWide;
}

}  // namespace

FieldText NextField(const TableCursor* cursor, const char* text, uint32_t at, uint32_t limit, char* out,
                    uint32_t room) {
  return cursor->csv ? CsvField(cursor, text, at, limit, out, room)
                     : FlatField(cursor, text, at, limit, out, room);
}

uint16_t WriteHeaderLine(TableCursor* cursor, char* out, uint32_t room, uint16_t* length) {
  const std::string_view lineEnd = LineEndText(TableLineEnd(cursor));
  const char delimiter = cursor->delimiter;
  uint32_t p = 0;
  for (uint16_t i = 0; i < cursor->fieldCount; ++i) {
    const char* name = cursor->fieldDescs[i].name;
    const size_t n = strnlen(name, sizeof cursor->fieldDescs[i].name);
    if (p + 2 * n + 3 + lineEnd.size() > room) return orm::kNotPossible;
    if (i > 0) out[p++] = cursor->separator;
    if (delimiter != 0) out[p++] = delimiter;
    for (size_t k = 0; k < n; ++k) {
      if (cursor->csv && name[k] == delimiter) out[p++] = delimiter;
      out[p++] = name[k];
    }
    if (delimiter != 0) out[p++] = delimiter;
  }
  std::memcpy(out + p, lineEnd.data(), lineEnd.size());
  *length = static_cast<uint16_t>(p + lineEnd.size());
  return orm::kOk;
}

void ResetFieldCaches(TableCursor* cursor) {
  cursor->getField = 0;
  cursor->getOffset = 0;
  cursor->putField = 0;
  cursor->putOffset = 0;
  ForgetSpans(cursor);
}

uint16_t DelimitedGetField(TableCursor* cursor, uint16_t field, void* record, void* value, uint16_t* blank) {
  if (record == nullptr) return orm::kInvalidArgument;
  return GetFieldIn<Way::kPlanned, Extent::kImage>(cursor, field, static_cast<char*>(record), 0, value,
                                                   blank);
}

uint16_t DelimitedGetFieldByWalk(TableCursor* cursor, uint16_t field, void* record, void* value,
                                 uint16_t* blank) {
  if (record == nullptr) return orm::kInvalidArgument;
  return GetFieldIn<Way::kWalk>(cursor, field, static_cast<char*>(record), RecordImageLength(cursor), value,
                                blank);
}

namespace {

template <Way kWay>
uint16_t Rebuild(TableCursor* cursor, void* output, const char* line, uint16_t lineLength) {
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
    ResolvedField f{};
    const bool resolved = ResolveForGet(cursor, t, &f);
    if (resolved && ValueSize(cursor, f) > cursor->scratchSize) {
      code = orm::kNotPossible;
      break;
    }
    code = GetFieldIn<kWay>(cursor, t, const_cast<char*>(line), lineLength, scratch, &blank);
    // A text the converter cannot read fails the get of that field, not the
    // read of the record: it keeps the line's own text, as the plain read
    // has it.
    if (code == orm::kValueTooWide) {
      code = PutLineText(cursor, i, t, output, line, lineLength);
      continue;
    }
    if (code != orm::kOk) break;
    // The rebuilt record reads as the line does: a value its field's text
    // would not give back keeps the line's own text, where it can.
    if (!blank && resolved && f.physical->type != orm::kCharacter && !ValueReadsBack(cursor, f) &&
        PutLineText(cursor, i, t, output, line, lineLength) == orm::kOk)
      continue;
    const void* value = blank ? nullptr : scratch;
    if (kWay == Way::kWalk && cursor->ops->putField == DelimitedPutField)
      code = DelimitedPutFieldByWalk(cursor, i, output, value);
    else
      code = cursor->ops->putField(cursor, i, output, value);
  }

  cursor->rebuilding = 0;
  ResetFieldCaches(cursor);
  if (mode != kLogicalMode) cursor->ops->setProperty(cursor, kPropTranslationMode, mode, 0);
  return code;
}

}  // namespace

uint16_t RebuildRecord(TableCursor* cursor, void* output, const char* line, uint16_t lineLength) {
  return Rebuild<Way::kPlanned>(cursor, output, line, lineLength);
}

uint16_t RebuildRecordByWalk(TableCursor* cursor, void* output, const char* line, uint16_t lineLength) {
  return Rebuild<Way::kWalk>(cursor, output, line, lineLength);
}

}  // namespace table
