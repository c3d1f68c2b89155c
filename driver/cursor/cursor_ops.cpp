// The cursor entry table.
//
// A forwarding entry calls the entry of the same operation in the table
// cursor's own table, with the table cursor first and the remaining
// arguments unchanged, and returns its result; without a table cursor it
// answers 0x2103. The entries that act on the CursorObject itself (clone,
// close, self pointer, use count, language handle) and the argument checks
// of the refused entries are here too.
#include "cursor/cursor_ops.h"

#include "binding/bound_services.h"
#include "layout/table_cursor.h"
#include "orm/result_codes.h"
#include "table/cursor_properties.h"
#include "table/navigation.h"

namespace cursor {
namespace {

using orm::CursorObject;
using orm::TableCursor;
using orm::TableCursorOps;

// The primary template is declared and left undefined, so naming anything other than a
// TableCursorOps member of the shape below fails to compile.
template <auto Member>
struct Forward;

// The argument types A... are deduced from the member's own type, so Call takes what the operation
// takes, with CursorObject* in place of TableCursor*. When an operation's signature changes, its
// Call changes too, and a slot of kCursorOps that no longer fits is a compile error.
template <typename... A, uint16_t (*TableCursorOps::*Member)(TableCursor*, A...)>
struct Forward<Member> {
  static uint16_t Call(CursorObject* cursor, A... args) {
    TableCursor* table = cursor->tableCursor;
    if (table == nullptr) return orm::kBadPosition;
    // Member is fixed at compile time, but the function it selects is read from this table
    // cursor's ops at each call, so cursors with different tables reach their own operations.
    return (table->ops->*Member)(table, args...);
  }
};

uint16_t Unsupported(CursorObject*) {
  return orm::kNotSupported;
}
// Reports success and does nothing; the caller cannot tell it from an operation that was carried
// out.
uint16_t ReturnsZero(CursorObject*) {
  return orm::kOk;
}
uint16_t ReturnsNotPossible(CursorObject*) {
  return orm::kNotPossible;
}
uint16_t ReturnsAlwaysRefused(CursorObject*) {
  return orm::kAlwaysRefused;
}

// Without a table cursor nothing is written: the caller's record stays as
// it was.
uint16_t GetProperties(CursorObject* cursor, orm::CursorProperties* out) {
  // A null record asks for nothing and succeeds, even without a table cursor, because this test
  // comes first.
  if (out == nullptr) return orm::kOk;
  // Forward makes the same test, but its code alone would not stop the assignments below from
  // writing to the caller's record.
  if (cursor->tableCursor == nullptr) return orm::kBadPosition;
  uint16_t code = Forward<&TableCursorOps::getProperties>::Call(cursor, out);
  // These four are set after the forwarded call so that they stand over whatever the operation put
  // there. They are written whatever code it returned, and that code is still the result.
  out->word168 = 0;
  out->word184 = 0;
  out->bookmarkSize = sizeof(orm::Bookmark);
  out->word178 = 1;
  return code;
}

// A null out succeeds without reaching the table cursor; the operation itself is called only with
// somewhere to write.
uint16_t GetFieldDescs(CursorObject* cursor, orm::FieldDesc* out) {
  if (out == nullptr) return orm::kOk;
  return Forward<&TableCursorOps::getFieldDescs>::Call(cursor, out);
}

// The operation has no counterpart to wordOut, so the entry answers it here with 0, and only on
// success; after a failure the caller's word is unchanged.
uint16_t InsertRecord(CursorObject* cursor, uint16_t word, void* record, uint16_t word2, uint16_t* wordOut) {
  uint16_t code = Forward<&TableCursorOps::insertRecord>::Call(cursor, word, record, word2);
  if (code == orm::kOk && wordOut != nullptr) *wordOut = 0;
  return code;
}

// Here the record comes before the two words, whereas InsertRecord has one word ahead of it. The
// output word follows the same rule as there.
uint16_t ModifyRecord(CursorObject* cursor, void* record, uint16_t word, uint16_t word2, uint16_t* wordOut) {
  uint16_t code = Forward<&TableCursorOps::modifyRecord>::Call(cursor, record, word, word2);
  if (code == orm::kOk && wordOut != nullptr) *wordOut = 0;
  return code;
}

// Builds a second CursorObject around a clone of the table cursor. *out is nulled before anything
// can fail, so after an error past the null check the caller holds a null pointer and not a stale
// one.
uint16_t Clone(CursorObject* cursor, void*, CursorObject** out) {
  if (out == nullptr) return orm::kInvalidArgument;
  *out = nullptr;
  TableCursor* table = cursor->tableCursor;
  if (table == nullptr) return orm::kBadPosition;
  auto* clone = static_cast<CursorObject*>(host::EngAlloc(1, sizeof(CursorObject)));
  if (clone == nullptr) return orm::kNoMemory;
  // ops must point at the table inside the new object; pointing it at the source's table would
  // leave it dangling once the source is closed. The table's contents are copied in further down.
  clone->ops = &clone->table;
  TableCursor* clonedTable = nullptr;
  uint16_t code = table->ops->clone(table, nullptr, &clonedTable);
  if (code != orm::kOk) {
    // No caller has seen the new object yet, so it is freed here and the operation's code is
    // passed on.
    host::EngFree(clone);
    return code;
  }
  // The new table cursor stands for the new object, not for its source,
  // which may be closed first.
  clonedTable->outerCursor = clone;
  clone->tableCursor = clonedTable;
  clone->database = cursor->database;
  // The entries are copied from the source object, not from kCursorOps, so the clone answers with
  // the same functions as its source does at this moment.
  clone->table = cursor->table;
  *out = clone;
  return orm::kOk;
}

uint16_t Entry23(CursorObject*, uint16_t, uint16_t second, uint16_t third, void* pointer1, orm::Bytes6,
                 void* pointer2, uint16_t) {
  // A zero third is refused only when second is nonzero: 0 and 0 with both pointers set gives
  // kNotSupported, while 4 and 0 gives kInvalidArgument.
  if ((second != 0 && third == 0) || pointer1 == nullptr || pointer2 == nullptr) return orm::kInvalidArgument;
  return orm::kNotSupported;
}

// The number comes from the table cursor's estimateCount operation, so what it means is decided
// there.
uint16_t RecordCount(CursorObject* cursor, uint32_t* count) {
  if (count == nullptr) return orm::kOk;
  return Forward<&TableCursorOps::estimateCount>::Call(cursor, count);
}

// Releases the engine block, then the table cursor, then the object. The object goes last because
// it is read to reach the table cursor, whose outerCursor may still point to it. It is freed
// whatever the close operation returns, also when there is no table cursor and the code is
// kBadPosition, so the caller must not use the cursor again after any result.
uint16_t Close(CursorObject* cursor) {
  host::EngFree(cursor->engineBlock);
  cursor->engineBlock = nullptr;
  uint16_t code = Forward<&TableCursorOps::close>::Call(cursor);
  host::EngFree(cursor);
  return code;
}

uint16_t GetField(CursorObject* cursor, uint16_t field, void* record, void* value, uint16_t* blank) {
  // Either value or blank may be null, but not both, since the call would then have nowhere to put
  // an answer. The operation receives both as they are and must accept one null.
  if (record == nullptr || (value == nullptr && blank == nullptr)) return orm::kInvalidArgument;
  return Forward<&TableCursorOps::getField>::Call(cursor, field, record, value, blank);
}

uint16_t PutField(CursorObject* cursor, uint16_t field, void* record, const void* value) {
  if (record == nullptr) return orm::kInvalidArgument;
  return Forward<&TableCursorOps::putField>::Call(cursor, field, record, value);
}

uint16_t Entry31(CursorObject*, uint16_t, void* a, void* b, void* c) {
  return a == nullptr || b == nullptr || c == nullptr ? orm::kInvalidArgument : orm::kNotSupported;
}

// Returns the object's own address, with no new reference or copy: closing the cursor ends the
// returned pointer too.
uint16_t SelfPointer(CursorObject* cursor, CursorObject** out) {
  if (out != nullptr) *out = cursor;
  return orm::kOk;
}

// The first pointer is tested before the second, so two nulls give kInvalidArgument; a null second
// alone counts as nothing to do.
uint16_t Entry33(CursorObject*, void* first, orm::Bytes6, void* second) {
  if (first == nullptr) return orm::kInvalidArgument;
  return second == nullptr ? orm::kOk : orm::kNotSupported;
}

// Each count is both input and output: the caller passes how many moves to try and gets back the
// number CountMoves reports. Either pointer may be null to skip that direction, and the codes of
// CountMoves are not passed on.
uint16_t ProbeCounts(CursorObject* cursor, uint16_t* backward, uint16_t* forward) {
  if (backward == nullptr && forward == nullptr) return orm::kInvalidArgument;
  TableCursor* table = cursor->tableCursor;
  if (table == nullptr) return orm::kBadPosition;
  uint16_t moved = 0;
  if (backward != nullptr) {
    // The count is widened to 32 bits before it is negated, so even 65535 becomes -65535, which 16
    // signed bits could not hold.
    table::CountMoves(table, -static_cast<int32_t>(*backward), nullptr, &moved);
    *backward = moved;
  }
  if (forward != nullptr) {
    table::CountMoves(table, *forward, nullptr, &moved);
    *forward = moved;
  }
  return orm::kOk;
}

// This goes straight to the engine with the table cursor's engineResource and not through its
// operations table, hence the null test made here.
uint16_t ResourceUse(CursorObject* cursor, uint16_t a, uint32_t b, uint16_t c, uint16_t d, void* e) {
  if (e == nullptr) return orm::kInvalidArgument;
  TableCursor* table = cursor->tableCursor;
  if (table == nullptr) return orm::kBadPosition;
  return host::EngCursorResUse(table->engineResource, a, b, c, d, e);
}

uint16_t ReadRecords(CursorObject* cursor, uint32_t* count, void* buffer, uint16_t word, uint32_t flag) {
  // Zero records succeed before the buffer is looked at: a count of 0 with a null buffer gives
  // kOk, a count of 5 with a null buffer kInvalidArgument.
  if (count == nullptr || *count == 0) return orm::kOk;
  if (buffer == nullptr) return orm::kInvalidArgument;
  return Forward<&TableCursorOps::readRecords>::Call(cursor, count, buffer, word, flag);
}

// Follows the order of tests in ReadRecords. The index is passed on unchecked, so null reaches the
// operation.
uint16_t WriteRecords(CursorObject* cursor, uint32_t* count, const void* records, const uint16_t* index) {
  if (count == nullptr || *count == 0) return orm::kOk;
  if (records == nullptr) return orm::kInvalidArgument;
  return Forward<&TableCursorOps::writeRecords>::Call(cursor, count, records, index);
}

uint16_t CompareFunction(CursorObject* cursor, uint16_t field, uint16_t kind, orm::FieldCompareFn* out,
                         uint16_t* flag) {
  if (out == nullptr) return orm::kOk;
  // Field number 0 is refused here; the upper end of the range is not tested before
  // FieldComparisonFunction is called.
  if (field == 0) return orm::kInvalidArgument;
  TableCursor* table = cursor->tableCursor;
  if (table == nullptr) return orm::kBadPosition;
  return table::FieldComparisonFunction(table, field, kind, out, flag);
}

uint16_t Entry42(CursorObject*, void*, uint16_t first, uint16_t second) {
  // Valid arguments are a nonzero first and a second of 0 or 1, and even those get kNotSupported:
  // 3 and 1 is unsupported, 3 and 2 is invalid.
  return (second == 0 || second == 1) && first != 0 ? orm::kNotSupported : orm::kInvalidArgument;
}

uint16_t Entry43(CursorObject*, uint16_t, uint16_t, uint16_t third, void* pointer) {
  // A zero third is an error even when the pointer is null, which would otherwise succeed.
  if (third == 0) return orm::kInvalidArgument;
  return pointer == nullptr ? orm::kOk : orm::kNotSupported;
}

uint16_t Entry44(CursorObject*, orm::Bytes10, void* a, void* b, orm::Bytes4) {
  return a == nullptr || b == nullptr ? orm::kOk : orm::kNotSupported;
}

uint16_t Entry45(CursorObject*, orm::Bytes14, void* pointer) {
  return pointer == nullptr ? orm::kInvalidArgument : orm::kNotSupported;
}

// Only stores the status in the table cursor, replacing one already there; nothing is done with it
// in this call.
uint16_t SetPendingStatus(CursorObject* cursor, uint16_t status) {
  TableCursor* table = cursor->tableCursor;
  if (table == nullptr) return orm::kBadPosition;
  table->pendingStatus = status;
  return orm::kOk;
}

// Runs currentRecord with a zero and two null pointers, so the return code is the whole answer.
uint16_t OnRecord(CursorObject* cursor) {
  return Forward<&TableCursorOps::currentRecord>::Call(cursor, 0, nullptr, nullptr);
}

uint16_t Entry64(CursorObject*, void* pointer) {
  return pointer == nullptr ? orm::kOk : orm::kNotSupported;
}

// The number belongs to the table cursor's textFile, not to this CursorObject. That pointer is
// followed without a test, so an attached table cursor must have it set, as LangHandle also
// requires.
uint16_t UseCount(CursorObject* cursor, uint16_t* count) {
  if (count == nullptr) return orm::kOk;
  TableCursor* table = cursor->tableCursor;
  if (table == nullptr) return orm::kBadPosition;
  *count = table->textFile->useCount;
  return orm::kOk;
}

uint16_t LangHandle(CursorObject* cursor, uint32_t* handle) {
  if (handle == nullptr) return orm::kOk;
  TableCursor* table = cursor->tableCursor;
  if (table == nullptr) return orm::kBadPosition;
  *handle = table->textFile->langDriver;
  return orm::kOk;
}

// The same operation as InsertRecord with both words 0 and no output word.
uint16_t AppendRecord(CursorObject* cursor, void* record) {
  return Forward<&TableCursorOps::insertRecord>::Call(cursor, 0, record, 0);
}

uint16_t MappedCursor(CursorObject* cursor, uint16_t count, const orm::FieldDesc* fields,
                      CursorObject** out) {
  // No new cursor is made: the caller gets this same object back, so it must be closed once and
  // not twice. The pointer is set before the field map is, and so also when that fails.
  if (out != nullptr) *out = cursor;
  return Forward<&TableCursorOps::setFieldMap>::Call(cursor, count, fields);
}

// The short name keeps the refused slots of the table readable.
constexpr orm::CursorUnsupportedFn U = Unsupported;

}  // namespace

// The initializer is positional: a function's place is its entry number, so adding or dropping one
// line shifts every entry after it. OpenEntry copies the table by value into each object it opens.
const orm::CursorOpsTable kCursorOps = {
    GetProperties,                                     // 0
    GetFieldDescs,                                     // 1
    Forward<&TableCursorOps::nextRecord>::Call,        // 2
    Forward<&TableCursorOps::priorRecord>::Call,       // 3
    Forward<&TableCursorOps::currentRecord>::Call,     // 4
    Forward<&TableCursorOps::relativeRecord>::Call,    // 5
    Forward<&TableCursorOps::initRecord>::Call,        // 6
    InsertRecord,                                      // 7
    U,                                                 // 8
    ModifyRecord,                                      // 9
    Forward<&TableCursorOps::setToBeginning>::Call,    // 10
    Forward<&TableCursorOps::setToEnd>::Call,          // 11
    U,                                                 // 12
    Forward<&TableCursorOps::getBookmark>::Call,       // 13
    Forward<&TableCursorOps::setToBookmark>::Call,     // 14
    Forward<&TableCursorOps::compareBookmarks>::Call,  // 15
    Clone,                                             // 16
    U,
    U,
    U,
    U,
    U,
    U,        // 17 to 22
    Entry23,  // 23
    U,
    U,                                          // 24, 25
    RecordCount,                                // 26
    Close,                                      // 27
    GetField,                                   // 28
    PutField,                                   // 29
    Forward<&TableCursorOps::testBlank>::Call,  // 30
    Entry31,                                    // 31
    SelfPointer,                                // 32
    Entry33,                                    // 33
    ProbeCounts,                                // 34
    ReturnsZero,
    ReturnsZero,         // 35, 36
    ReturnsNotPossible,  // 37
    ResourceUse,         // 38
    ReadRecords,         // 39
    WriteRecords,        // 40
    CompareFunction,     // 41
    Entry42,             // 42
    Entry43,             // 43
    Entry44,             // 44
    Entry45,             // 45
    U,
    U,
    U,
    U,
    U,  // 46 to 50
    ReturnsZero,
    ReturnsZero,
    ReturnsZero,  // 51 to 53
    U,
    U,
    U,
    U,                 // 54 to 57
    SetPendingStatus,  // 58
    OnRecord,          // 59
    U,
    U,
    U,
    U,                     // 60 to 63
    Entry64,               // 64
    U,                     // 65
    ReturnsAlwaysRefused,  // 66
    UseCount,              // 67
    U,
    U,
    U,
    U,
    U,
    U,
    U,
    U,
    U,
    U,           // 68 to 77
    LangHandle,  // 78
    U,
    U,             // 79, 80
    AppendRecord,  // 81
    U,
    U,                                            // 82, 83
    Forward<&TableCursorOps::setFieldMap>::Call,  // 84
    U,
    U,                                                 // 85, 86
    ReturnsZero,                                       // 87
    Forward<&TableCursorOps::addFilter>::Call,         // 88
    Forward<&TableCursorOps::dropFilter>::Call,        // 89
    Forward<&TableCursorOps::activateFilter>::Call,    // 90
    Forward<&TableCursorOps::deactivateFilter>::Call,  // 91
    U,
    U,                                                      // 92, 93
    MappedCursor,                                           // 94
    Forward<&TableCursorOps::writeSchema>::Call,            // 95
    Forward<&TableCursorOps::getProperty>::Call,            // 96
    Forward<&TableCursorOps::setProperty>::Call,            // 97
    U,                                                      // 98
    Forward<&TableCursorOps::refusedFieldOperation>::Call,  // 99
    Forward<&TableCursorOps::alwaysUnsupported>::Call,      // 100
};

}  // namespace cursor
