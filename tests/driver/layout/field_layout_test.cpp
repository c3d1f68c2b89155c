// The layout builder in define and map mode, the converter choices of
// translation mode 0, field maps by name and FindFieldByName.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "convert/converters.h"
#include "layout/field_layout.h"
#include "layout_fixture.h"
#include "orm/result_codes.h"
#include "orm/type_codes.h"

namespace {

using layout_test::Field;
using layout_test::LayoutTest;
using orm::FieldDesc;
using table::BuildFieldLayout;
using table::LayoutMode;
using table::SetFieldMap;

// Builds layouts through the define mode of BuildFieldLayout on the fixture's cursor_ and reads
// the outcome straight from the cursor's fields. A second Define on the same cursor replaces the
// layout before it, so table-driven tests can reuse one cursor; a refused build leaves the earlier
// layout in place.
class FieldLayoutTest : public LayoutTest {
 protected:
  uint16_t Define(const std::vector<FieldDesc>& fields) {
    // The field count travels as 16 bits, so the size is narrowed here; the lists in these tests
    // hold at most nine fields.
    return BuildFieldLayout(LayoutMode::kDefine, fields.data(), static_cast<uint16_t>(fields.size()),
                            cursor_);
  }

  // The translation-mode-0 pair the builder gives one field.
  orm::FieldConverterPair PhysicalPair(const FieldDesc& field) {
    // An ASSERT macro returns without a value and so cannot stand in a function that returns one;
    // hence EXPECT.
    EXPECT_EQ(Define({field}), orm::kOk);
    // The pair is returned by value, so it stays usable after the next Define has replaced the
    // converter array.
    return cursor_->ownPhysicalConverters[0];
  }

  // Blank-fills the scratch record over the record image length: the
  // sanitizer sees any shortfall of the work block.
  void TouchScratchRecord() const {
    // ASSERT ends only this helper, not the calling test; it keeps the fill below from writing
    // through a null pointer.
    ASSERT_NE(cursor_->scratchRecord, nullptr);
    // The length is asked of the cursor at this moment, so a test that changes fixedFormat or the
    // map has to do so before it calls this helper.
    std::memset(cursor_->scratchRecord, ' ', table::RecordImageLength(cursor_));
  }
};

TEST_F(FieldLayoutTest, DefineModeBuildsTheWholeLayout) {
  // The fields leave a hole: A ends at 10 and B starts at 12. That makes offsets in the line
  // differ from offsets in the packed map, so a mix-up of the two shows.
  const std::vector<FieldDesc> fields = {Field("A", orm::kCharacter, 10, 0), Field("B", orm::kNumeric, 5, 12),
                                         Field("C", orm::kLong, 6, 17), Field("D", orm::kLogical, 1, 23)};
  ASSERT_EQ(Define(fields), orm::kOk);

  EXPECT_EQ(cursor_->fieldCount, 4);
  // D reaches furthest, to 23 + 1 = 24, and the record length is 2 more than that.
  EXPECT_EQ(cursor_->recordLength, 26);
  // Define mode fills the map arrays for the fields as well, but a count of 0 says that no field
  // map has been set.
  EXPECT_EQ(cursor_->mapCount, 0);
  EXPECT_EQ(cursor_->mapRecordLength, 0);
  // In translation mode 0 the descriptors and converters in use are the cursor's own physical
  // ones. They are the same arrays, not copies.
  EXPECT_EQ(cursor_->fieldDescs, cursor_->ownPhysical);
  EXPECT_EQ(cursor_->converters, cursor_->ownPhysicalConverters);
  ASSERT_NE(cursor_->workBlock, nullptr);
  // Work area and scratch record share one allocation: the scratch record starts kWorkArea bytes
  // into the block.
  EXPECT_EQ(cursor_->scratchRecord, cursor_->workBlock + orm::kWorkArea);
  EXPECT_EQ(fields[0].number, 0);  // the caller's descriptors stay as they were

  // Both offset columns are running sums. The logical lengths 11, 2, 4 and 2 give 0, 11, 13 and
  // 17; the widths in the line, 10, 5, 6 and 1, give map offsets 0, 10, 15 and 21, which closes
  // the hole before B. Text takes one byte more than its width in the logical layout.
  const struct {
    uint16_t logicalType, logicalLength, logicalOffset, mapOffset;
    orm::FieldConverterFn physicalParse;
  } expected[] = {
      {orm::kEngText, 11, 0, 0, convert::ParseRaw},
      {orm::kEngShort, 2, 11, 10, convert::ParseRightJustify},
      {orm::kEngLong, 4, 13, 15, convert::ParseRightJustify},
      {orm::kEngLogical, 2, 17, 21, convert::ParseRaw},
  };
  for (uint16_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const FieldDesc& physical = cursor_->ownPhysical[i];
    // Field numbers count from 1, array positions from 0. The builder assigns the numbers itself,
    // since the input descriptors carry 0.
    EXPECT_EQ(physical.number, i + 1);
    EXPECT_EQ(physical.type, fields[i].type);
    EXPECT_EQ(physical.units1, fields[i].length);
    EXPECT_EQ(physical.offset, fields[i].offset);
    EXPECT_EQ(cursor_->ownLogical[i].number, i + 1);
    EXPECT_EQ(cursor_->ownLogical[i].type, expected[i].logicalType);
    EXPECT_EQ(cursor_->ownLogical[i].length, expected[i].logicalLength);
    EXPECT_EQ(cursor_->ownLogical[i].offset, expected[i].logicalOffset);
    EXPECT_EQ(cursor_->ownPhysicalConverters[i].parse, expected[i].physicalParse);
    EXPECT_EQ(cursor_->ownPhysicalConverters[i].format, convert::FormatRaw);
    EXPECT_EQ(cursor_->mapPieces[i].length, fields[i].length);
    // A map piece keeps the field's place in the line, hole included, while the matching map
    // descriptor holds its packed place.
    EXPECT_EQ(cursor_->mapPieces[i].sourceOffset, fields[i].offset);
    EXPECT_EQ(cursor_->mapFieldNumbers[i], i + 1);
    EXPECT_EQ(cursor_->mapDescs[i].offset, expected[i].mapOffset);
  }
  EXPECT_EQ(cursor_->ownLogicalConverters[0].parse, convert::ParseText);
  EXPECT_EQ(cursor_->ownLogicalConverters[0].format, convert::FormatText);

  // The mode is read when the layout is built, so the fields are defined again before the logical
  // converters are expected to be in use.
  cursor_->translationMode = 2;
  ASSERT_EQ(Define(fields), orm::kOk);
  EXPECT_EQ(cursor_->converters, cursor_->ownLogicalConverters);
}

// A fixed line ends after the field that reaches furthest; a delimited line
// holds every field's text, whatever the offsets say.
TEST_F(FieldLayoutTest, RecordLength) {
  // Each expected length is 2 more than the field data. The gap row ends at 20 + 5 = 25 and gives
  // 27; both delimited rows sum 10 + 5 + 8 = 23 and give 25. The row out of order would come out
  // as 12 if the last field decided instead of the furthest one.
  const struct {
    const char* name;
    uint16_t fixed;
    std::vector<FieldDesc> fields;
    uint16_t recordLength;
  } rows[] = {
      {"fixed in order", 1, {Field("A", orm::kCharacter, 10, 0), Field("B", orm::kCharacter, 5, 10)}, 17},
      {"fixed with a gap", 1, {Field("A", orm::kCharacter, 10, 0), Field("B", orm::kCharacter, 5, 20)}, 27},
      {"fixed out of order", 1, {Field("A", orm::kCharacter, 5, 10), Field("B", orm::kCharacter, 10, 0)}, 17},
      {"delimited, offsets 0",
       0,
       {Field("A", orm::kCharacter, 10, 0), Field("B", orm::kCharacter, 5, 0),
        Field("C", orm::kCharacter, 8, 0)},
       25},
      {"delimited, offsets running",
       0,
       {Field("A", orm::kCharacter, 10, 0), Field("B", orm::kCharacter, 5, 10),
        Field("C", orm::kCharacter, 8, 15)},
       25},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The format has to be set before Define, because the record length is worked out there.
    cursor_->fixedFormat = row.fixed;
    ASSERT_EQ(Define(row.fields), orm::kOk);
    EXPECT_EQ(cursor_->recordLength, row.recordLength);
    TouchScratchRecord();
  }
}

TEST_F(FieldLayoutTest, TypesAndWidthsThatFailLeaveNothingBehind) {
  // Width 35 is the last one accepted for float, numeric and money, and 36 the first refused. Long
  // takes 36, so the limit does not hold for all numeric types. The last two rows are refused for
  // their type, with an ordinary width of 4.
  const struct {
    uint16_t type;
    uint16_t width;
    uint16_t result;
  } rows[] = {
      {orm::kFloat, 36, orm::kNumericTooWide},
      {orm::kNumeric, 36, orm::kNumericTooWide},
      {orm::kMoney, 36, orm::kNumericTooWide},
      {orm::kLong, 36, orm::kOk},
      {orm::kFloat, 35, orm::kOk},
      {orm::kNumeric, 35, orm::kOk},
      {orm::kMoney, 35, orm::kOk},
      {orm::kCharacter, 255, orm::kOk},
      {orm::kKorbaLock, 4, orm::kNotPossible},
      {0x30B, 4, orm::kNotPossible},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.type << " width " << std::dec << row.width);
    // Each row needs a cursor without a layout: on a used one a refused build would keep the old
    // arrays, and the null checks below would not hold.
    orm::TableCursor* cursor = NewCursor();
    const int32_t live = EngHostLiveBlocks();
    // The first field is valid, so a refusal comes from the second one and must also leave nothing
    // of the first.
    const FieldDesc fields[] = {Field("A", orm::kCharacter, 3, 0), Field("B", row.type, row.width, 3)};
    EXPECT_EQ(BuildFieldLayout(LayoutMode::kDefine, fields, 2, cursor), row.result);
    if (row.result != orm::kOk) {
      EXPECT_EQ(EngHostLiveBlocks(), live);
      EXPECT_EQ(cursor->ownPhysical, nullptr);
      EXPECT_EQ(cursor->mapPieces, nullptr);
      EXPECT_EQ(cursor->workBlock, nullptr);
      EXPECT_EQ(cursor->fieldCount, 0);
    }
    FreeCursor(cursor);
  }
}

TEST_F(FieldLayoutTest, FailedBuildKeepsThePreviousLayout) {
  ASSERT_EQ(Define({Field("A", orm::kCharacter, 10, 0)}), orm::kOk);
  const orm::FieldDesc* physical = cursor_->ownPhysical;
  const orm::MapPiece* pieces = cursor_->mapPieces;
  const char* workBlock = cursor_->workBlock;
  const int32_t live = EngHostLiveBlocks();
  // The new list repeats the valid field A and adds a float one digit too wide, so the build fails
  // although part of the list is good.
  EXPECT_EQ(Define({Field("A", orm::kCharacter, 10, 0), Field("B", orm::kFloat, 36, 10)}),
            orm::kNumericTooWide);
  EXPECT_EQ(EngHostLiveBlocks(), live);
  EXPECT_EQ(cursor_->ownPhysical, physical);
  EXPECT_EQ(cursor_->fieldDescs, physical);
  // The pointers in use must still lead to the cursor's own arrays, and the old length 10 + 2 = 12
  // must stand.
  EXPECT_EQ(cursor_->converters, cursor_->ownPhysicalConverters);
  EXPECT_EQ(cursor_->mapPieces, pieces);
  EXPECT_EQ(cursor_->workBlock, workBlock);
  EXPECT_EQ(cursor_->fieldCount, 1);
  EXPECT_EQ(cursor_->recordLength, 12);
}

TEST_F(FieldLayoutTest, DateConverterFollowsTheClientDateFormat) {
  // Only the first row is raw. The rows after it change the separator, the order or one of the
  // flags, and a single such difference is enough to need the canonical converters.
  const struct {
    const char* name;
    const char separator[4];
    uint8_t order, fourDigitYear, shortYear19xx, monthZero, dayZero;
    bool raw;
  } rows[] = {
      {"yyyymmdd", "", 2, 1, 1, 1, 1, true},
      {"yyyy/mm/dd", "/", 2, 1, 1, 1, 1, false},
      {"mmddyyyy", "", 0, 1, 1, 1, 1, false},
      {"ddmmyyyy", "", 1, 1, 1, 1, 1, false},
      {"short years 20xx", "", 2, 1, 0, 1, 1, false},
      {"no month zero", "", 2, 1, 1, 0, 1, false},
      {"no day zero", "", 2, 1, 1, 1, 0, false},
      // Two-digit years write the 1900s as yymmdd, which is not canonical.
      {"yymmdd", "", 2, 0, 1, 1, 1, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    uint8_t* date = Settings() + layout_test::kDateFormat;
    // All four bytes are copied, so the zeros behind a short separator wipe what the row before
    // left there. The same goes for the five settings below: each row writes them all.
    std::memcpy(date, row.separator, 4);
    date[4] = row.order;
    date[5] = row.fourDigitYear;
    date[6] = row.shortYear19xx;
    date[7] = row.monthZero;
    date[8] = row.dayZero;
    orm::FieldConverterPair pair = PhysicalPair(Field("D", orm::kDate, 8, 0));
    // Reading and writing are checked apart, since a pair with one raw half would change dates in
    // one direction only.
    EXPECT_EQ(pair.parse == convert::ParseRaw, row.raw);
    EXPECT_EQ(pair.format == convert::FormatRaw, row.raw);
    if (!row.raw) {
      EXPECT_EQ(pair.parse, convert::ParseDateCanonical);
      EXPECT_EQ(pair.format, convert::FormatDateCanonical);
    }
  }
}

TEST_F(FieldLayoutTest, FloatAndMoneyFollowTheDecimalSeparator) {
  // A comma takes right-justification away from float only; numeric and long keep it. Money does
  // not get it even with a point. A separator of NUL counts like the point.
  const struct {
    uint16_t type;
    char separator;
    bool rightJustify;
  } rows[] = {
      {orm::kFloat, '.', true},  {orm::kFloat, '\0', true},  {orm::kFloat, ',', false},
      {orm::kMoney, '.', false}, {orm::kNumeric, ',', true}, {orm::kLong, ',', true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.type << " '" << row.separator << "'");
    // The setting is written before the field is defined, because the builder picks the converters
    // at that time.
    Settings()[layout_test::kNumberFormat] = static_cast<uint8_t>(row.separator);
    orm::FieldConverterPair pair = PhysicalPair(Field("N", row.type, 10, 0));
    EXPECT_EQ(pair.parse == convert::ParseRightJustify, row.rightJustify);
    // Whatever the separator, none of these types may be passed through unconverted.
    EXPECT_NE(pair.parse, convert::ParseRaw);
  }
}

// A table without schema: the map's descriptors become fields over the line.
TEST_F(FieldLayoutTest, MapWithoutSchemaDefinesFieldsOverTheLine) {
  // The cursor is pointed at the file's shared arrays by hand, which puts it in the state of a
  // table that has no layout of its own.
  GiveSharedLayout(3);
  cursor_->fieldCount = 3;
  cursor_->recordLength = 32;
  cursor_->fieldDescs = file_->fieldLayout;
  cursor_->converters = file_->physicalConverters;
  // The fields lie in the line in the opposite order to the map, X at 6 and Y at 1, so source
  // offsets and packed offsets cannot be confused.
  const FieldDesc map[] = {Field("X", orm::kCharacter, 4, 6), Field("Y", orm::kNumeric, 3, 1)};
  ASSERT_EQ(SetFieldMap(cursor_, 2, map), orm::kOk);

  EXPECT_EQ(cursor_->mapCount, 2);
  // A map leaves the table's own field count and record length alone; only mapRecordLength
  // describes the mapped image, here 4 + 3 + 2 = 9.
  EXPECT_EQ(cursor_->fieldCount, 3);
  EXPECT_EQ(cursor_->recordLength, 32);
  EXPECT_EQ(cursor_->mapRecordLength, 9);
  EXPECT_EQ(cursor_->fieldDescs, cursor_->ownPhysical);
  EXPECT_EQ(cursor_->converters, cursor_->ownPhysicalConverters);
  EXPECT_EQ(cursor_->mapPieces[0].length, 4);
  EXPECT_EQ(cursor_->mapPieces[0].sourceOffset, 6);
  EXPECT_EQ(cursor_->mapPieces[1].length, 3);
  EXPECT_EQ(cursor_->mapPieces[1].sourceOffset, 1);
  // Without a schema the numbers are positions in the map, since there are no named table fields
  // to refer to.
  EXPECT_EQ(cursor_->mapFieldNumbers[1], 2);
  EXPECT_EQ(cursor_->mapDescs[1].offset, 4);
  EXPECT_EQ(cursor_->mapDescs[1].number, 2);
  EXPECT_EQ(cursor_->ownPhysicalConverters[1].parse, convert::ParseRightJustify);
  TouchScratchRecord();

  const orm::MapPiece* pieces = cursor_->mapPieces;
  const int32_t live = EngHostLiveBlocks();
  // A map cannot be set over another one, not even a valid shorter one. It has to be removed with
  // count 0 first, and the refusal leaves the old map in use.
  EXPECT_EQ(SetFieldMap(cursor_, 1, map), orm::kNotPossible);
  EXPECT_EQ(cursor_->mapPieces, pieces);
  EXPECT_EQ(cursor_->mapCount, 2);
  EXPECT_EQ(EngHostLiveBlocks(), live);

  // Changing the mode before the removal shows that the converters are chosen afresh: the cursor
  // falls back to the shared logical ones, not to the physical ones it started with.
  cursor_->translationMode = 2;
  ASSERT_EQ(SetFieldMap(cursor_, 0, nullptr), orm::kOk);
  EXPECT_EQ(cursor_->mapCount, 0);
  EXPECT_EQ(cursor_->mapPieces, nullptr);
  EXPECT_EQ(cursor_->ownPhysical, nullptr);
  EXPECT_EQ(cursor_->fieldDescs, file_->fieldLayout);
  EXPECT_EQ(cursor_->converters, file_->logicalConverters);
  // The work block still holds the table's own, longer record.
  cursor_->fixedFormat = 0;
  TouchScratchRecord();
}

TEST_F(FieldLayoutTest, CountZeroRemovesADefinedLayout) {
  GiveSharedLayout(1);
  ASSERT_EQ(Define({Field("A", orm::kCharacter, 10, 0)}), orm::kOk);
  // Count 0 in define mode drops the cursor's own arrays and returns it to the file's shared
  // layout; the null field pointer is allowed with it.
  ASSERT_EQ(BuildFieldLayout(LayoutMode::kDefine, nullptr, 0, cursor_), orm::kOk);
  EXPECT_EQ(cursor_->ownPhysical, nullptr);
  EXPECT_EQ(cursor_->mapDescs, nullptr);
  EXPECT_EQ(cursor_->fieldDescs, file_->fieldLayout);
  EXPECT_EQ(cursor_->converters, file_->physicalConverters);
}

// Gives each test a cursor with four named fields. With layoutFromSchema set, SetFieldMap looks
// its descriptors up by name and takes type, width and place from the table's fields; without the
// flag the descriptors themselves define the fields.
class SchemaMapTest : public FieldLayoutTest {
 protected:
  void SetUp() override {
    FieldLayoutTest::SetUp();
    // AMOUNT twice: a search finds field 1, only the hint finds field 3.
    ASSERT_EQ(Define({Field("AMOUNT", orm::kCharacter, 5, 0), Field("NAME", orm::kCharacter, 10, 5),
                      Field("AMOUNT", orm::kCharacter, 7, 15), Field("CODE", orm::kCharacter, 3, 22)}),
              orm::kOk);
    cursor_->layoutFromSchema = 1;
  }
};

TEST_F(SchemaMapTest, MapsByNameTakingTheHint) {
  // The last argument is the hint, carried in the descriptor's number. Lengths and offsets stay 0
  // because they come from the field found.
  const FieldDesc map[] = {Field("AMOUNT", 0, 0, 0, 0, 3), Field("NAME", 0, 0, 0, 0, 0)};
  ASSERT_EQ(SetFieldMap(cursor_, 2, map), orm::kOk);
  EXPECT_EQ(cursor_->mapCount, 2);
  // AMOUNT as field 3 is 7 wide and NAME 10, so the image is 7 + 10 + 2 = 19. Had the search won
  // over the hint, field 1 with width 5 would give 17.
  EXPECT_EQ(cursor_->mapRecordLength, 19);
  EXPECT_EQ(cursor_->mapFieldNumbers[0], 3);
  EXPECT_EQ(cursor_->mapFieldNumbers[1], 2);
  EXPECT_EQ(cursor_->mapPieces[0].length, 7);
  EXPECT_EQ(cursor_->mapPieces[0].sourceOffset, 15);
  EXPECT_EQ(cursor_->mapPieces[1].sourceOffset, 5);
  // With a schema the map descriptor carries the number of the table field, not its position in
  // the map.
  EXPECT_EQ(cursor_->mapDescs[0].number, 3);
  EXPECT_EQ(cursor_->mapDescs[0].offset, 0);
  EXPECT_EQ(cursor_->mapDescs[1].offset, 7);
  EXPECT_EQ(cursor_->fieldDescs, cursor_->ownPhysical);  // the table's layout stays in use

  EXPECT_EQ(SetFieldMap(cursor_, 1, map), orm::kNotPossible);
  EXPECT_EQ(cursor_->mapCount, 2);

  ASSERT_EQ(SetFieldMap(cursor_, 0, nullptr), orm::kOk);
  EXPECT_EQ(cursor_->mapCount, 0);
  // An empty map still counts the 2 bytes that are added to every record length.
  EXPECT_EQ(cursor_->mapRecordLength, 2);
  EXPECT_EQ(SetFieldMap(cursor_, 1, &map[1]), orm::kOk);
  EXPECT_EQ(cursor_->mapFieldNumbers[0], 2);
}

TEST_F(SchemaMapTest, UnknownNameLeavesNoMap) {
  // The good name comes first, so the refusal has to undo or hold back a map that was already
  // partly resolved.
  const FieldDesc map[] = {Field("NAME", 0, 0, 0), Field("NOSUCH", 0, 0, 0)};
  const orm::MapPiece* pieces = cursor_->mapPieces;
  const int32_t live = EngHostLiveBlocks();
  EXPECT_EQ(SetFieldMap(cursor_, 2, map), orm::kNotPossible);
  EXPECT_EQ(cursor_->mapCount, 0);
  // These are the pieces that Define built; a refused map must not replace them.
  EXPECT_EQ(cursor_->mapPieces, pieces);
  EXPECT_EQ(EngHostLiveBlocks(), live);
}

// A map may name one field many times; its record image then outgrows the
// table's and the scratch record must grow with it.
TEST_F(SchemaMapTest, RepeatedFieldsGrowTheScratchRecord) {
  const FieldDesc map[] = {Field("NAME", 0, 0, 0), Field("NAME", 0, 0, 0), Field("NAME", 0, 0, 0),
                           Field("NAME", 0, 0, 0)};
  ASSERT_EQ(SetFieldMap(cursor_, 4, map), orm::kOk);
  // Four times 10 plus 2 is 42, while the table's own record is only 25 + 2 = 27 long.
  EXPECT_EQ(cursor_->mapRecordLength, 42);
  cursor_->fixedFormat = 0;
  TouchScratchRecord();
}

// Many names at once find the fields one search at a time would: the first
// field of a name, letter case kept, the hint only where it names the field.
TEST_F(FieldLayoutTest, SchemaMapFindsEveryNameAsTheSearchDoes) {
  std::vector<FieldDesc> fields;
  for (const char* name : {"B", "A", "b", "A", "AB", "A", "C", "B"})
    fields.push_back(Field(name, orm::kCharacter, 1, static_cast<uint16_t>(fields.size())));
  FieldDesc wide = Field("", orm::kCharacter, 1, 8);
  std::memset(wide.name, 'W', sizeof wide.name);  // all 32 bytes, no NUL
  fields.push_back(wide);
  ASSERT_EQ(Define(fields), orm::kOk);
  cursor_->layoutFromSchema = 1;

  // A hint that names another field falls back to the search: A with hint 1 meets B and ends at 2.
  // Hint 8 is taken, but hint 9 equals the count and is ignored. An empty name takes the field its
  // hint points to. A single W does not match the name of 32.
  const struct {
    const char* name;
    uint16_t hint;
    uint16_t found;
  } rows[] = {
      {"A", 0, 2}, {"A", 4, 4}, {"A", 1, 2}, {"B", 0, 1}, {"B", 8, 8}, {"b", 0, 3}, {"AB", 0, 5},
      {"C", 0, 7}, {"", 6, 6},  {"C", 2, 7}, {"A", 9, 2}, {"W", 0, 0}, {"a", 0, 0}, {"D", 0, 0},
  };
  std::vector<FieldDesc> map;
  for (const auto& row : rows) map.push_back(Field(row.name, 0, 0, 0, 0, row.hint));
  map.push_back(wide);
  for (size_t i = 0; i < map.size(); ++i) {
    // The entry behind the rows is the full-width name, which is field 9.
    const uint16_t expected = i < std::size(rows) ? rows[i].found : 9;
    // The search on its own is checked first and then serves as the yardstick for the maps below.
    const uint16_t found = table::FindFieldByName(map[i].name, map[i].number, fields.data(), 9);
    ASSERT_EQ(found, expected) << i;
    if (found == 0) continue;
    // The map from the round before must go, or the next one would be refused. Removing when no
    // map is set succeeds too.
    ASSERT_EQ(SetFieldMap(cursor_, 0, nullptr), orm::kOk);
    ASSERT_EQ(SetFieldMap(cursor_, 1, &map[i]), orm::kOk) << i;
    EXPECT_EQ(cursor_->mapFieldNumbers[0], expected) << i;
  }
  // All of the names in one map: the same fields, and one unknown name
  // refuses the whole of it.
  std::vector<FieldDesc> known;
  std::vector<uint16_t> numbers;
  // W, a and D drop out here, which leaves 12 of the 15 names.
  for (size_t i = 0; i < map.size(); ++i) {
    const uint16_t number = table::FindFieldByName(map[i].name, map[i].number, fields.data(), 9);
    if (number == 0) continue;
    known.push_back(map[i]);
    numbers.push_back(number);
  }
  ASSERT_EQ(SetFieldMap(cursor_, 0, nullptr), orm::kOk);
  ASSERT_EQ(SetFieldMap(cursor_, static_cast<uint16_t>(known.size()), known.data()), orm::kOk);
  EXPECT_EQ(std::vector<uint16_t>(cursor_->mapFieldNumbers, cursor_->mapFieldNumbers + known.size()),
            numbers);
  ASSERT_EQ(SetFieldMap(cursor_, 0, nullptr), orm::kOk);
  EXPECT_EQ(SetFieldMap(cursor_, static_cast<uint16_t>(map.size()), map.data()), orm::kNotPossible);
  EXPECT_EQ(cursor_->mapCount, 0);
}

TEST(FindFieldByName, HintAndSearch) {
  const FieldDesc fields[] = {Field("A", 0, 0, 0), Field("B", 0, 0, 0), Field("A", 0, 0, 0),
                              Field("A", 0, 0, 0)};
  // The fields are A, B, A, A. Hint 2 meets B, so the search gives the first A, 1. An empty name
  // depends wholly on its hint: 2 is taken, while 4 and 0 are out of range and find nothing. AB
  // shows that a field name which is only a prefix does not match.
  const struct {
    const char* name;
    uint16_t hint;
    uint16_t found;
  } rows[] = {
      {"B", 0, 2}, {"A", 3, 3}, {"A", 2, 1}, {"A", 4, 1},  // the hint stops at count - 1
      {"A", 0, 1}, {"A", 9, 1}, {"", 2, 2},  {"", 4, 0},  {"", 0, 0}, {"Z", 1, 0}, {"a", 0, 0}, {"AB", 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << '"' << row.name << "\" hint " << row.hint);
    EXPECT_EQ(table::FindFieldByName(row.name, row.hint, fields, 4), row.found);
  }
  // With no fields even hint 1 is out of range, so the result is 0, the value for not found.
  EXPECT_EQ(table::FindFieldByName("A", 1, fields, 0), 0);
}

// Names fill all 32 bytes of a descriptor without a NUL: the comparison
// stays inside them.
TEST(FindFieldByName, FullWidthNames) {
  FieldDesc fields[2] = {};
  // The first name is just as wide but differs, so the search has to move on to the second field,
  // whose number counted from 1 is 2.
  std::memset(fields[0].name, 'X', sizeof fields[0].name);
  std::memset(fields[1].name, 'Y', sizeof fields[1].name);
  FieldDesc wanted{};
  std::memset(wanted.name, 'Y', sizeof wanted.name);
  EXPECT_EQ(table::FindFieldByName(wanted.name, 0, fields, 2), 2);
}

}  // namespace
