// Fields of fixed records: what get field hands its converter, blank fields
// and their flag, put field, short lines, field numbers and field maps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "orm/records.h"
#include "orm/type_codes.h"
#include "table_reading.h"

namespace {

using orm::CursorObject;
using testing_support::DriverFixture;
using testing_support::RecordSize;

// ID Number 6 at 0, NAME Char 5 at 6, AMOUNT Number 6 at 11, CODE Char 4 at 17.
const char* kSchema =
    "[ITEMS]\r\nFiletype=Fixed\r\nField1=ID,Number,06,00,00\r\nField2=NAME,Char,05,00,06\r\n"
    "Field3=AMOUNT,Number,06,00,11\r\nField4=CODE,Char,04,00,17\r\n";

class FixedRecords : public DriverFixture {
 protected:
  CursorObject* OpenItems(const std::string& data) {
    dir_.Write("items.sch", kSchema);
    dir_.Write("items.txt", data);
    return OpenOrFail("items.txt");
  }
  std::vector<char> Next(CursorObject* c) {
    std::vector<char> record(RecordSize(c));
    EXPECT_EQ(c->ops->nextRecord(c, 0, record.data(), nullptr), orm::kOk);
    return record;
  }
  // The field's value as get field delivers it in physical mode, with the
  // blank flag; `size` bytes of destination, pre-filled with '#'.
  std::string Get(CursorObject* c, std::vector<char>& record, uint16_t field, uint16_t* blank,
                  size_t size = 16) {
    std::vector<char> value(size, '#');
    uint16_t code = c->ops->getField(c, field, record.data(), value.data(), blank);
    EXPECT_EQ(code, orm::kOk) << "field " << field;
    return std::string(value.data(), value.size());
  }
};

TEST_F(FixedRecords, GetFieldInPhysicalMode) {
  CursorObject* c = OpenItems("   123ab     12  WXYZ\r\n");
  std::vector<char> record = Next(c);
  uint16_t blank = 9;
  // A number right-aligned in its width is passed whole; the right-justify
  // parse copies it into the canonical width (the field's length).
  EXPECT_EQ(Get(c, record, 1, &blank).substr(0, 6), "   123");
  EXPECT_EQ(blank, 0);
  // Trailing blanks are dropped before the converter sees the number.
  EXPECT_EQ(Get(c, record, 3, &blank).substr(0, 6), "    12");
  // A CHARACTER field keeps its full width.
  EXPECT_EQ(Get(c, record, 2, &blank).substr(0, 5), "ab   ");
  EXPECT_EQ(Get(c, record, 4, &blank).substr(0, 4), "WXYZ");
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(FixedRecords, BlankFields) {
  CursorObject* c = OpenItems("                 WXYZ\r\n");
  std::vector<char> record = Next(c);
  uint16_t blank = 0;
  // An all-blank number is blank without a call of its converter: nothing
  // is filled (its width is 0 once the blanks are dropped).
  EXPECT_EQ(Get(c, record, 1, &blank), std::string(16, '#'));
  EXPECT_EQ(blank, 1);
  // A blank CHARACTER field: its width blank-filled, the flag set.
  EXPECT_EQ(Get(c, record, 2, &blank).substr(0, 6), "     #");
  EXPECT_EQ(blank, 1);
  // Without a blank flag the result is still 0.
  std::vector<char> value(16, '#');
  EXPECT_EQ(c->ops->getField(c, 2, record.data(), value.data(), nullptr), orm::kOk);
  // The blank test alone: no destination, only the flag.
  blank = 0;
  EXPECT_EQ(c->ops->getField(c, 2, record.data(), nullptr, &blank), orm::kOk);
  EXPECT_EQ(blank, 1);
  EXPECT_EQ(c->ops->getField(c, 4, record.data(), nullptr, &blank), orm::kOk);
  EXPECT_EQ(blank, 0);
  EXPECT_EQ(c->ops->getField(c, 4, record.data(), nullptr, nullptr), orm::kInvalidArgument);
  EXPECT_EQ(c->ops->getField(c, 4, nullptr, value.data(), &blank), orm::kInvalidArgument);
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(FixedRecords, FieldNumbers) {
  CursorObject* c = OpenItems("     1abcde     2WXYZ\r\n");
  std::vector<char> record = Next(c);
  std::vector<char> value(16);
  uint16_t blank = 0;
  EXPECT_EQ(c->ops->getField(c, 0, record.data(), value.data(), &blank), orm::kOutOfRange);
  EXPECT_EQ(c->ops->getField(c, 5, record.data(), value.data(), &blank), orm::kOutOfRange);
  EXPECT_EQ(c->ops->putField(c, 5, record.data(), "x"), orm::kOutOfRange);
  EXPECT_EQ(c->ops->putField(c, 0, record.data(), "x"), orm::kOutOfRange);
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(FixedRecords, PutField) {
  CursorObject* c = OpenItems("     1abcde     2WXYZ\r\n");
  std::vector<char> record = Next(c);
  const std::string before(record.data(), record.size());
  // A null value blanks the field's length; the rest stays.
  ASSERT_EQ(c->ops->putField(c, 2, record.data(), nullptr), orm::kOk);
  EXPECT_EQ(std::string(record.data(), record.size()), "     1          2WXYZ\r\n");
  // The raw format copies the width in physical mode.
  ASSERT_EQ(c->ops->putField(c, 4, record.data(), "ABCD"), orm::kOk);
  EXPECT_EQ(std::string(record.data(), record.size()), "     1          2ABCD\r\n");
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(FixedRecords, ShortLineIsBlankPadded) {
  // The second line stops inside field 3: its CR LF lies in the field,
  // the fields after it are blank.
  CursorObject* c = OpenItems("     1abcde    12WXYZ\r\n     2ab   4\r\n");
  Next(c);
  std::vector<char> record = Next(c);
  EXPECT_EQ(std::string(record.data(), record.size()), "     2ab   4\r\n         ");
  uint16_t blank = 0;
  Get(c, record, 4, &blank);
  EXPECT_EQ(blank, 1);
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(FixedRecords, FieldMapGathersPieces) {
  CursorObject* c = OpenItems("   123abcde    42WXYZ\r\n");
  orm::FieldDesc map[2]{};
  std::strcpy(map[0].name, "AMOUNT");
  map[0].number = 3;
  std::strcpy(map[1].name, "ID");
  ASSERT_EQ(c->ops->setFieldMap(c, 2, map), orm::kOk);
  orm::CursorProperties props{};
  c->ops->getProperties(c, &props);
  EXPECT_EQ(props.fieldCount, 2);
  EXPECT_EQ(props.recordBufferSize, 14);  // 6 + 6 + 2
  orm::FieldDesc descs[2]{};
  c->ops->getFieldDescs(c, descs);
  EXPECT_STREQ(descs[0].name, "AMOUNT");
  EXPECT_EQ(descs[0].offset, 0);
  EXPECT_EQ(descs[1].offset, 6);
  EXPECT_EQ(descs[1].number, 2);
  std::vector<char> record = Next(c);
  EXPECT_EQ(std::string(record.data(), 12), "    42   123");
  uint16_t blank = 0;
  EXPECT_EQ(Get(c, record, 1, &blank).substr(0, 6), "    42");
  EXPECT_EQ(Get(c, record, 2, &blank).substr(0, 6), "   123");
  std::vector<char> value(16);
  EXPECT_EQ(c->ops->getField(c, 3, record.data(), value.data(), &blank), orm::kOutOfRange);
  // A second map needs the first one removed; a name that is no field fails.
  EXPECT_EQ(c->ops->setFieldMap(c, 2, map), orm::kNotPossible);
  ASSERT_EQ(c->ops->setFieldMap(c, 0, nullptr), orm::kOk);
  std::strcpy(map[1].name, "NOSUCH");
  EXPECT_EQ(c->ops->setFieldMap(c, 2, map), orm::kNotPossible);
  c->ops->getProperties(c, &props);
  EXPECT_EQ(props.fieldCount, 4);
  EXPECT_EQ(Close(c), orm::kOk);
}

}  // namespace
