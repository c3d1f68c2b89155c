// Building and dropping a cursor's field plans.
#include "layout/field_plan.h"

#include <algorithm>

#include "binding/bound_services.h"
#include "orm/type_codes.h"

namespace table {
namespace {

using orm::TableCursor;

constexpr uint16_t kCanonicalDate = 8;
constexpr uint32_t kCopyPad = 16;  // a split reads whole 16-byte pieces of the copy

uint16_t ViewCount(const TableCursor* cursor) {
  return cursor->mapCount != 0 ? cursor->mapCount : cursor->fieldCount;
}

// A block for plans of `capacity` fields, spans of `spans` fields and a
// record copy of `copy` bytes.
FieldPlans* AllocPlans(uint16_t capacity, uint16_t spans, uint32_t copy) {
  const uint32_t planBytes = 2u * capacity * sizeof(PlanField);
  const uint32_t spanBytes = static_cast<uint32_t>(spans) * sizeof(FieldSpan);
  const uint32_t bytes = sizeof(FieldPlans) + planBytes + spanBytes + copy + kCopyPad;
  auto* plans = static_cast<FieldPlans*>(host::EngAlloc(1, bytes));
  if (plans == nullptr) return nullptr;
  auto* fields = reinterpret_cast<PlanField*>(plans + 1);
  plans->modes[0].fields = fields;
  plans->modes[1].fields = fields + capacity;
  plans->capacity = capacity;
  plans->spans = reinterpret_cast<FieldSpan*>(fields + 2 * capacity);
  plans->spanCapacity = spans;
  plans->copy = reinterpret_cast<char*>(plans->spans + spans);
  plans->copyCapacity = copy;
  return plans;
}

// `parse` when it needs no blank fill of a value of `size` bytes before
// it. The text and raw parses copy the text in its length (and a NUL)
// whatever they answer; the others store one value of their size on
// success and nothing otherwise.
orm::FieldConverterFn WholeParse(orm::FieldConverterFn parse, uint16_t size, uint8_t* alwaysWrites) {
  using namespace convert;
  *alwaysWrites = parse == ParseText || parse == ParseRaw ? 1 : 0;
  if (*alwaysWrites || parse == ParseRightJustify) return parse;
  if ((parse == ParseShort || parse == ParseLogical) && size <= 2) return parse;
  if ((parse == ParseLong || parse == ParseDate) && size <= 4) return parse;
  if (parse == ParseNumber && size <= 8) return parse;
  return nullptr;
}

void PlanOne(const TableCursor* cursor, uint16_t field, PlanField* out) {
  uint16_t t;
  uint16_t offset;
  if (cursor->mapCount != 0) {
    t = cursor->mapFieldNumbers[field - 1];
    offset = cursor->mapDescs[field - 1].offset;
  } else {
    t = field;
    offset = cursor->fieldDescs[field - 1].offset;
  }
  const orm::FieldDesc& d = cursor->fieldDescs[t - 1];
  const uint16_t mode = cursor->translationMode;
  const uint16_t type = d.type;
  out->converter = &cursor->converters[t - 1];
  out->tableField = t;
  out->offset = offset;
  out->width = d.units1;
  out->length = d.length;
  out->decimals = d.units2;
  const bool number =
      type == orm::kNumeric || type == orm::kFloat || type == orm::kLong || type == orm::kMoney;
  out->extra = mode == 0 && number ? d.length.get() : d.units2.get();
  const orm::FieldDesc* logical = PlanLogical(cursor);
  out->valueSize = mode == 0 || logical == nullptr ? d.length.get() : logical[t - 1].length.get();
  out->isText = type == orm::kCharacter ? 1 : 0;
  out->narrowDate = mode == 0 && d.length < kCanonicalDate ? 1 : 0;
  out->wholeParse = WholeParse(out->converter->parse, out->valueSize, &out->parseAlwaysWrites);
}

// The plan of the cursor's mode, when it was built for the cursor's view as
// it stands.
bool PlanHolds(const TableCursor* cursor, const ModePlan& m) {
  return m.built && m.fieldDescs == cursor->fieldDescs && m.converters == cursor->converters &&
         m.mapCount == cursor->mapCount && m.fieldCount == cursor->fieldCount &&
         m.mode == cursor->translationMode && m.logical == PlanLogical(cursor);
}

ModePlan* BuildModePlan(TableCursor* cursor) {
  if (cursor->fieldDescs == nullptr || cursor->converters == nullptr) return nullptr;
  const uint16_t count = ViewCount(cursor);
  if (count == 0 ||
      (cursor->mapCount != 0 && (cursor->mapFieldNumbers == nullptr || cursor->mapDescs == nullptr)))
    return nullptr;
  FieldPlans* plans = cursor->fieldPlans;
  // The spans cover every field a get may walk to: one of the view, or of
  // the table while a record is rebuilt; the copy the whole record image.
  const uint16_t spans = static_cast<uint16_t>(std::max(cursor->mapCount, cursor->fieldCount));
  const uint32_t copy = RecordImageLength(cursor);
  if (plans == nullptr || plans->capacity < count || plans->spanCapacity < spans ||
      plans->copyCapacity < copy) {
    FieldPlans* fresh = AllocPlans(count, spans, copy);
    if (fresh == nullptr) return nullptr;
    DropFieldPlans(cursor);
    cursor->fieldPlans = plans = fresh;
  }
  ModePlan& m = plans->modes[cursor->translationMode == 0 ? 0 : 1];
  m.built = 0;
  for (uint16_t n = 1; n <= count; ++n) PlanOne(cursor, n, &m.fields[n - 1]);
  m.count = count;
  m.imageLength = static_cast<uint16_t>(copy);
  m.fieldDescs = cursor->fieldDescs;
  m.converters = cursor->converters;
  m.logical = PlanLogical(cursor);
  m.mapCount = cursor->mapCount;
  m.fieldCount = cursor->fieldCount;
  m.mode = cursor->translationMode;
  m.built = 1;
  return &m;
}

}  // namespace

ModePlan* FindModePlan(TableCursor* cursor) {
  cursor->activePlan = nullptr;
  FieldPlans* plans = cursor->fieldPlans;
  ModePlan* m = nullptr;
  if (plans != nullptr && PlanHolds(cursor, plans->modes[cursor->translationMode == 0 ? 0 : 1]))
    m = &plans->modes[cursor->translationMode == 0 ? 0 : 1];
  else
    m = BuildModePlan(cursor);
  cursor->activePlan = m;
  return m;
}

void DropFieldPlans(TableCursor* cursor) {
  host::EngFree(cursor->fieldPlans);
  cursor->fieldPlans = nullptr;
  cursor->activePlan = nullptr;
}

}  // namespace table
