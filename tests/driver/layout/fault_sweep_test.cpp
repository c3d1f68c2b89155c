// Allocation fault sweeps: the k-th allocation of a call fails, for k = 0,
// 1, 2, ... until the call succeeds. Every failure must report itself, give
// back every block the call took and leave the cursor as it was.
#include <gtest/gtest.h>

#include <string>

#include "layout_fixture.h"
#include "orm/result_codes.h"
#include "orm/type_codes.h"
#include "schema/schema_reader.h"
#include "layout/field_layout.h"

namespace {

using layout_test::Field;
using layout_test::LayoutTest;
using orm::FieldDesc;
using table::BuildFieldLayout;
using table::LayoutMode;

constexpr int32_t kGiveUp = 100;

// What a failed call must leave unchanged.
struct LayoutSnapshot {
  explicit LayoutSnapshot(const orm::TableCursor* c)
      : physical(c->ownPhysical),
        pieces(c->mapPieces),
        workBlock(c->workBlock),
        fieldDescs(c->fieldDescs),
        converters(c->converters),
        fieldCount(c->fieldCount),
        mapCount(c->mapCount),
        recordLength(c->recordLength),
        mapRecordLength(c->mapRecordLength) {}
  bool operator==(const LayoutSnapshot&) const = default;

  const FieldDesc* physical;
  const orm::MapPiece* pieces;
  const char* workBlock;
  const FieldDesc* fieldDescs;
  const orm::FieldConverterPair* converters;
  uint16_t fieldCount, mapCount, recordLength, mapRecordLength;
};

class FaultSweepTest : public LayoutTest {
 protected:
  // Sweeps `call` over a cursor that `prepare` sets up afresh each time.
  template <typename Prepare, typename Call>
  void Sweep(Prepare prepare, Call call) {
    int32_t k = 0;
    for (; k < kGiveUp; ++k) {
      SCOPED_TRACE(testing::Message() << "allocation " << k << " fails");
      orm::TableCursor* cursor = NewCursor();
      prepare(cursor);
      const LayoutSnapshot before(cursor);
      const int32_t live = EngHostLiveBlocks();
      EngHostFailAlloc(k);
      const uint16_t code = call(cursor);
      EngHostFailAlloc(-1);
      const bool done = code == orm::kOk;
      if (!done) {
        EXPECT_EQ(code, orm::kNoMemory);
        EXPECT_EQ(EngHostLiveBlocks(), live);
        EXPECT_TRUE(LayoutSnapshot(cursor) == before);
      }
      FreeCursor(cursor);
      ResetLanguage();
      if (done) break;
    }
    EXPECT_GT(k, 0);
    EXPECT_LT(k, kGiveUp);
  }
};

TEST_F(FaultSweepTest, ReadSchema) {
  const std::string table = WriteSchema(
      "T",
      "[T]\nFiletype=Delimited\nSeparator=,\nCharSet=latin1\nField1=A,Char,10\nField2=B,Number,5,0,10\n"
      "Field3=C,Date,8,0,15\n");
  const int32_t live = EngHostLiveBlocks();
  Sweep([](orm::TableCursor*) {},
        [&](orm::TableCursor* cursor) {
          uint16_t count = 0;
          uint16_t code = schema::ReadSchema(cursor, table.c_str(), &count);
          if (code == orm::kOk) {
            EXPECT_EQ(count, 3);
            EXPECT_EQ(cursor->fieldCount, 3);
          }
          return code;
        });
  EXPECT_EQ(EngHostLiveBlocks(), live);
}

// Over a cursor that already has a layout, which a failure must leave in use.
TEST_F(FaultSweepTest, DefineOverAnEarlierLayout) {
  const FieldDesc first[] = {Field("OLD", orm::kCharacter, 4, 0)};
  const FieldDesc fields[] = {Field("A", orm::kCharacter, 10, 0), Field("B", orm::kFloat, 8, 10, 2),
                              Field("C", orm::kDate, 8, 18)};
  Sweep(
      [&](orm::TableCursor* cursor) {
        ASSERT_EQ(BuildFieldLayout(LayoutMode::kDefine, first, 1, cursor), 0);
      },
      [&](orm::TableCursor* cursor) { return BuildFieldLayout(LayoutMode::kDefine, fields, 3, cursor); });
}

TEST_F(FaultSweepTest, MapWithoutSchema) {
  GiveSharedLayout(2);
  const FieldDesc map[] = {Field("X", orm::kCharacter, 4, 6), Field("Y", orm::kLong, 3, 1)};
  Sweep(
      [&](orm::TableCursor* cursor) {
        cursor->fieldCount = 2;
        cursor->recordLength = 12;
        cursor->fieldDescs = file_->fieldLayout;
        cursor->converters = file_->physicalConverters;
      },
      [&](orm::TableCursor* cursor) { return table::SetFieldMap(cursor, 2, map); });
}

// Naming one field three times makes the map outgrow the work block.
TEST_F(FaultSweepTest, MapWithSchema) {
  const FieldDesc fields[] = {Field("A", orm::kCharacter, 10, 0), Field("B", orm::kCharacter, 5, 10)};
  const FieldDesc map[] = {Field("B", 0, 0, 0), Field("A", 0, 0, 0), Field("A", 0, 0, 0),
                           Field("A", 0, 0, 0)};
  Sweep(
      [&](orm::TableCursor* cursor) {
        ASSERT_EQ(BuildFieldLayout(LayoutMode::kDefine, fields, 2, cursor), 0);
        cursor->layoutFromSchema = 1;
      },
      [&](orm::TableCursor* cursor) { return table::SetFieldMap(cursor, 4, map); });
}

}  // namespace
