// The field plan of a cursor: for each field of its view, what a get or a
// put of that field needs (its table field, offset, widths, converter, the
// size of the engine's value, the converter's fourth argument), worked out
// once per view and translation mode instead of at every call; and the
// field spans of the last delimited record split.
//
// A plan is built on the first get or put that finds none for the cursor's
// current view and mode, and checked against the cursor's arrays and mode
// at every use. The layout and map operations drop it whenever they
// replace arrays or change the view, since a new array may come back at
// the address of a freed one. When the
// plan's block cannot be allocated the callers take the unplanned path,
// which gives the same results.
#pragma once

#include <cstdint>

#include "convert/converters.h"
#include "layout/table_cursor.h"

namespace table {

// One field of the view, resolved.
struct PlanField {
  orm::FieldConverterPair* converter;  // its converter pair in the current mode
  uint16_t tableField;                 // 1-based
  uint16_t offset;                     // in the record image
  uint16_t width;                      // units 1
  uint16_t length;                     // physical length
  uint16_t decimals;                   // units 2
  uint16_t extra;                      // the converter's fourth argument
  uint16_t valueSize;                  // bytes of the engine's value
  uint8_t isText;                      // CHARACTER
  uint8_t narrowDate;                  // refused if its parse is the canonical date one
  // The parse that, while it is still the converter's, needs no blank fill
  // of the value before it: it writes at least the value's first
  // `valueSize` bytes on every answer (`parseAlwaysWrites`), or on success
  // and none of them otherwise. Null for other parses.
  orm::FieldConverterFn wholeParse;
  uint8_t parseAlwaysWrites;
};

// The plan of one translation mode.
struct ModePlan {
  // What it was built from.
  const orm::FieldDesc* fieldDescs;
  const orm::FieldConverterPair* converters;
  const orm::FieldDesc* logical;
  uint16_t mapCount;
  uint16_t fieldCount;
  uint16_t mode;
  uint16_t built;
  PlanField* fields;  // `count` entries, view field n at n - 1
  uint16_t count;
  uint16_t imageLength;  // RecordImageLength when built: its inputs change only with the layout or map
};

// Where a field of a delimited record starts, the byte that stops it (its
// separator or the line end; the record's limit when none) and whether a
// separator stops it.
struct FieldSpan {
  uint16_t start;
  uint16_t stop;
  uint16_t more;
};

// The plan block of a cursor: both modes' plans and the spans of the last
// split, with the bytes of the record they were split from.
struct FieldPlans {
  ModePlan modes[2];  // translation mode 0, and the logical modes
  uint16_t capacity;  // fields each mode's plan holds
  uint16_t spanCapacity;
  uint32_t copyCapacity;
  FieldSpan* spans;
  char* copy;           // the record's bytes as split
  uint32_t copyLength;  // bytes of `copy` that count
  uint32_t spanLimit;   // the limit the record was split with
  uint16_t spanCount;   // fields found
  uint16_t spansValid;  // 1 while the spans stand for the last split
  uint16_t spansCut;    // the record had more fields than spanCapacity
  char spanDelimiter;   // the dialect the record was split in
  char spanSeparator;
  uint16_t spanCsv;
};

// The plan for the cursor's current view and mode: the one the last call
// used when it still stands for the cursor's arrays and mode, else the one
// FindModePlan finds or builds; null when it cannot be had (no memory).
// Inline for the check: every get and put goes through it. The arrays a
// plan names change only with the layout or the map, which drop the plans;
// every writer of the cursor's descriptors, converters or mode clears the
// active plan, so one that is set still stands for them.
ModePlan* FindModePlan(orm::TableCursor* cursor);
inline const orm::FieldDesc* PlanLogical(const orm::TableCursor* cursor) {
  return cursor->ownLogical != nullptr ? cursor->ownLogical : cursor->baseLogical;
}
inline ModePlan* ActivePlan(orm::TableCursor* cursor) {
  ModePlan* m = cursor->activePlan;
  if (m != nullptr) return m;
  return FindModePlan(cursor);
}

// The planned field n of the view; null when n is 0 or beyond the view.
inline const PlanField* PlannedField(const ModePlan* plan, uint16_t field) {
  const uint32_t i = static_cast<uint32_t>(field) - 1;
  if (i >= plan->count) return nullptr;
  const PlanField* f = &plan->fields[i];
  // A field of the plan is never null: the caller's test of the answer
  // then only tells the count's.
  if (f == nullptr) __builtin_unreachable();
  return f;
}

// True when the field's converter moves more than the caller's value holds
// (a re-formatted DATE narrower than its canonical text).
inline bool PlanRefusesValue(const PlanField& f) {
  return f.narrowDate && f.converter->parse == convert::ParseDateCanonical;
}

// Drops the cursor's plans and spans (the layout or map changed); the next
// get or put builds them again.
void DropFieldPlans(orm::TableCursor* cursor);

// Forgets the spans of the last split (the record changed).
inline void ForgetSpans(orm::TableCursor* cursor) {
  if (cursor->fieldPlans != nullptr) cursor->fieldPlans->spansValid = 0;
}

}  // namespace table
