// The cursor entry table's own checks and effects: the entries that refuse,
// answer fixed results, check their arguments, or act on the cursor object.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "orm/records.h"
#include "orm/services.h"
#include "table_reading.h"

namespace {

using orm::CursorObject;
using testing_support::DriverFixture;

using Plain = uint16_t (*)(CursorObject*);

// Each test starts with an open cursor on a two-line table. Close takes the cursor out of use, so
// a test that closes cursor_ itself has to null it, or TearDown would close it a second time.
class CursorEntries : public DriverFixture {
 protected:
  // The base fixture is set up first, and the file has to exist before it is opened. OwnEffects
  // relies on there being exactly two lines.
  void SetUp() override {
    DriverFixture::SetUp();
    dir_.Write("t.txt", "r1\r\nr2\r\n");
    cursor_ = OpenOrFail("t.txt");
  }
  // The cursor is closed before the base teardown runs, so that its memory is gone by the time the
  // fixture looks for leftover allocations. A null cursor_ means the test has already closed it.
  void TearDown() override {
    if (cursor_ != nullptr) {
      EXPECT_EQ(Close(cursor_), orm::kOk);
    }
    DriverFixture::TearDown();
  }
  // Entry n of the cursor's own table, called with no argument beyond the
  // cursor: only for entries that take none or ignore what they take.
  uint16_t CallPlain(int n) {
    // Treats the table as an array of equally sized function pointers, so n is the slot's position
    // counted from 0. Adding or removing an entry in the middle of the table would shift every
    // number used in FixedAnswers.
    auto slots = reinterpret_cast<const Plain*>(cursor_->ops);
    return slots[n](cursor_);
  }
  CursorObject* cursor_ = nullptr;
};

// The entries go by slot number through CallPlain, and the failure message names the slot because
// all the checks share one line.
TEST_F(CursorEntries, FixedAnswers) {
  struct Case {
    int entry;
    uint16_t result;
  } cases[] = {
      {8, orm::kNotSupported},  {12, orm::kNotSupported}, {17, orm::kNotSupported}, {22, orm::kNotSupported},
      {24, orm::kNotSupported}, {35, orm::kOk},           {36, orm::kOk},           {37, orm::kNotPossible},
      {46, orm::kNotSupported}, {51, orm::kOk},           {52, orm::kOk},           {53, orm::kOk},
      {57, orm::kNotSupported}, {63, orm::kNotSupported}, {65, orm::kNotSupported}, {66, orm::kAlwaysRefused},
      {68, orm::kNotSupported}, {77, orm::kNotSupported}, {87, orm::kOk},           {93, orm::kNotSupported},
      {98, orm::kNotSupported}};
  for (const Case& t : cases) EXPECT_EQ(CallPlain(t.entry), t.result) << "entry " << t.entry;
}

// Calls to the same entry differ in one or two arguments, which shows the order of the checks: a
// bad argument gives kInvalidArgument, and only arguments that pass get as far as kNotSupported.
// For some entries a null pointer means there is nothing to do and gives kOk.
TEST_F(CursorEntries, ArgumentChecks) {
  const orm::CursorOpsTable* ops = cursor_->ops;
  // Only the address matters, as a non-null pointer; the test never looks at the value.
  int anything = 0;
  orm::Bytes6 six{};
  EXPECT_EQ(ops->entry23(cursor_, 0, 1, 0, &anything, six, &anything, 0), orm::kInvalidArgument);
  EXPECT_EQ(ops->entry23(cursor_, 0, 0, 0, nullptr, six, &anything, 0), orm::kInvalidArgument);
  EXPECT_EQ(ops->entry23(cursor_, 0, 1, 1, &anything, six, &anything, 0), orm::kNotSupported);
  EXPECT_EQ(ops->entry31(cursor_, 0, &anything, nullptr, &anything), orm::kInvalidArgument);
  EXPECT_EQ(ops->entry31(cursor_, 0, &anything, &anything, &anything), orm::kNotSupported);
  EXPECT_EQ(ops->entry33(cursor_, nullptr, six, &anything), orm::kInvalidArgument);
  // Here the last pointer decides: null is accepted with kOk, while a null second argument on the
  // line above is an error.
  EXPECT_EQ(ops->entry33(cursor_, &anything, six, nullptr), orm::kOk);
  EXPECT_EQ(ops->entry33(cursor_, &anything, six, &anything), orm::kNotSupported);
  // The null pointer does not matter to this entry; the two numbers do. 1 and 1 reach the refusal,
  // while a 0 in the first or a 2 in the second is an invalid argument.
  EXPECT_EQ(ops->entry42(cursor_, nullptr, 1, 1), orm::kNotSupported);
  EXPECT_EQ(ops->entry42(cursor_, nullptr, 0, 1), orm::kInvalidArgument);
  EXPECT_EQ(ops->entry42(cursor_, nullptr, 1, 2), orm::kInvalidArgument);
  EXPECT_EQ(ops->entry43(cursor_, 1, 1, 0, &anything), orm::kInvalidArgument);
  EXPECT_EQ(ops->entry43(cursor_, 1, 1, 1, nullptr), orm::kOk);
  EXPECT_EQ(ops->entry43(cursor_, 1, 1, 1, &anything), orm::kNotSupported);
  EXPECT_EQ(ops->entry44(cursor_, orm::Bytes10{}, nullptr, &anything, orm::Bytes4{}), orm::kOk);
  EXPECT_EQ(ops->entry44(cursor_, orm::Bytes10{}, &anything, &anything, orm::Bytes4{}), orm::kNotSupported);
  EXPECT_EQ(ops->entry45(cursor_, orm::Bytes14{}, nullptr), orm::kInvalidArgument);
  EXPECT_EQ(ops->entry45(cursor_, orm::Bytes14{}, &anything), orm::kNotSupported);
  EXPECT_EQ(ops->entry64(cursor_, nullptr), orm::kOk);
  EXPECT_EQ(ops->entry64(cursor_, &anything), orm::kNotSupported);
  EXPECT_EQ(ops->resourceUse(cursor_, 0, 0, 0, 0, nullptr), orm::kInvalidArgument);
  EXPECT_EQ(ops->resourceUse(cursor_, 0, 0, 0, 0, &anything), orm::kOk);
  EXPECT_EQ(ops->entry99(cursor_, 1, nullptr), orm::kInvalidArgument);
  // The pointer is valid, so the 9 alone causes the range error; with 1 the same call gets through
  // to the refusal.
  EXPECT_EQ(ops->entry99(cursor_, 9, &anything), orm::kOutOfRange);
  EXPECT_EQ(ops->entry99(cursor_, 1, &anything), orm::kNotSupported);
  EXPECT_EQ(ops->entry100(cursor_, 0, 0, 0, 0, 0), orm::kNotSupported);
}

TEST_F(CursorEntries, NullOutputsAskForNothing) {
  const orm::CursorOpsTable* ops = cursor_->ops;
  EXPECT_EQ(ops->getProperties(cursor_, nullptr), orm::kOk);
  EXPECT_EQ(ops->getFieldDescs(cursor_, nullptr), orm::kOk);
  EXPECT_EQ(ops->recordCount(cursor_, nullptr), orm::kOk);
  EXPECT_EQ(ops->selfPointer(cursor_, nullptr), orm::kOk);
  EXPECT_EQ(ops->useCount(cursor_, nullptr), orm::kOk);
  EXPECT_EQ(ops->langHandle(cursor_, nullptr), orm::kOk);
  EXPECT_EQ(ops->compareFunction(cursor_, 0, 0, nullptr, nullptr), orm::kOk);
  orm::FieldCompareFn compare = nullptr;
  // The last argument is null in both calls. It becomes an error only once the caller really asks
  // for a function.
  EXPECT_EQ(ops->compareFunction(cursor_, 0, 0, &compare, nullptr), orm::kInvalidArgument);
  uint32_t count = 0;
  EXPECT_EQ(ops->readRecords(cursor_, &count, nullptr, 0, 0), orm::kOk);  // a count of 0
  EXPECT_EQ(ops->readRecords(cursor_, nullptr, nullptr, 0, 0), orm::kOk);
  // With a count of 1 there is something to transfer, so the null buffer that passed with a count
  // of 0 is now refused.
  count = 1;
  EXPECT_EQ(ops->readRecords(cursor_, &count, nullptr, 0, 0), orm::kInvalidArgument);
  EXPECT_EQ(ops->writeRecords(cursor_, &count, nullptr, nullptr), orm::kInvalidArgument);
}

TEST_F(CursorEntries, OwnEffects) {
  const orm::CursorOpsTable* ops = cursor_->ops;
  CursorObject* self = nullptr;
  EXPECT_EQ(ops->selfPointer(cursor_, &self), orm::kOk);
  EXPECT_EQ(self, cursor_);
  uint32_t handle = 0;
  EXPECT_EQ(ops->langHandle(cursor_, &handle), orm::kOk);
  EXPECT_NE(handle, 0u);
  orm::CursorProperties props{};
  // The filler is nonzero, so the fields expected to be 0 below prove that getProperties wrote
  // them.
  std::memset(&props, 0xEE, sizeof props);
  EXPECT_EQ(ops->getProperties(cursor_, &props), orm::kOk);
  EXPECT_EQ(props.word168, 0);
  EXPECT_EQ(props.bookmarkSize, 8);
  EXPECT_EQ(props.word178, 1);
  EXPECT_EQ(props.word184, 0);
  uint32_t records = 0;
  EXPECT_EQ(ops->recordCount(cursor_, &records), orm::kOk);
  // Counted before the insert further down, which adds a record.
  EXPECT_EQ(records, 2u);
  // Entry 94 reports the cursor itself as the mapped cursor, also when the
  // map fails.
  orm::FieldDesc map{};
  // A name meant to match no field, so that the mapping fails; the call's result is left unchecked
  // because only the returned pointer matters.
  std::strcpy(map.name, "NOSUCH");
  CursorObject* mapped = nullptr;
  ops->mappedCursor(cursor_, 1, &map, &mapped);
  EXPECT_EQ(mapped, cursor_);
  ASSERT_EQ(ops->setFieldMap(cursor_, 0, nullptr), orm::kOk);
  // A successful insert clears the word out; a failed one leaves it alone.
  uint16_t word = 7;
  std::vector<char> record(testing_support::RecordSize(cursor_), ' ');
  EXPECT_EQ(ops->insertRecord(cursor_, 0, record.data(), 0, &word), orm::kOk);
  EXPECT_EQ(word, 0);
  dir_.Write("d.txt", "a;b\r\n");
  CursorObject* delimited = OpenOrFail("d.txt", "FLATFILE--;");
  // An image of nothing but 'x' has no line end, so the insert cannot tell where the line stops
  // and refuses it.
  std::vector<char> noLineEnd(testing_support::RecordSize(delimited), 'x');
  // The successful insert left 0 here. Without a new nonzero value, a word left alone would look
  // the same as a cleared one.
  word = 7;
  EXPECT_EQ(delimited->ops->insertRecord(delimited, 0, noLineEnd.data(), 0, &word), orm::kInvalidArgument);
  EXPECT_EQ(word, 7);
  EXPECT_EQ(Close(delimited), orm::kOk);
}

TEST_F(CursorEntries, CloneCopiesTheCursorsOwnTable) {
  // The engine may change a cursor's table; a clone copies the changed one.
  cursor_->table.entry87 = [](CursorObject*) -> uint16_t { return 0x4242; };
  CursorObject* clone = nullptr;
  ASSERT_EQ(cursor_->ops->clone(cursor_, nullptr, &clone), orm::kOk);
  // The clone has to point at the table inside itself; a plain copy of the pointer would still
  // lead to the source's table.
  EXPECT_EQ(clone->ops, &clone->table);
  // Entry 87 normally answers kOk, as FixedAnswers shows, so 0x4242 can only come from the
  // replaced entry.
  EXPECT_EQ(clone->ops->entry87(clone), 0x4242);
  EXPECT_EQ(clone->database, cursor_->database);
  EXPECT_EQ(Close(clone), orm::kOk);
}

TEST_F(CursorEntries, CloseFreesTheEngineBlock) {
  // The cursor takes over the block, and Close has to release it along with the cursor.
  cursor_->engineBlock = EngAlloc(1, 64);
  EXPECT_EQ(Close(cursor_), orm::kOk);
  cursor_ = nullptr;  // the fixture checks that nothing is left allocated
}

}  // namespace

namespace {

// Without a table cursor the entries answer 0x2103 and write nothing: the
// properties record too stays exactly as the caller passed it.
TEST_F(CursorEntries, WithoutTableCursorNothingIsWritten) {
  // A member by member copy on the stack, sharing its pointers with cursor_. It is never closed,
  // since cursor_ still owns what they refer to and TearDown closes that one.
  orm::CursorObject bare = *cursor_;
  // The copied pointer still leads to the table inside cursor_, so it is moved to the copy's own.
  bare.ops = &bare.table;
  bare.tableCursor = nullptr;
  orm::CursorProperties props;
  std::memset(&props, 0xEE, sizeof props);
  const orm::CursorProperties before = props;
  EXPECT_EQ(bare.ops->getProperties(&bare, &props), orm::kBadPosition);
  EXPECT_EQ(std::memcmp(&props, &before, sizeof props), 0);
  std::vector<orm::FieldDesc> descs(2);
  std::memset(descs.data(), 0xEE, descs.size() * sizeof(orm::FieldDesc));
  EXPECT_EQ(bare.ops->getFieldDescs(&bare, descs.data()), orm::kBadPosition);
  // Two untouched filler bytes read as one 16-bit length, so the descriptor was not written.
  EXPECT_EQ(descs[0].length, 0xEEEE);
}

}  // namespace
