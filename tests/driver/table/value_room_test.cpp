// The room a field's value has: get and put field never move more bytes
// than the caller's value holds, whatever the field's width, and a line
// rebuilt field by field (field map, filters) never outgrows the scratch
// record it passes through. Values are read into buffers of exactly the
// length the cursor reports, followed by guard bytes that must stay intact.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "records_fixture.h"

namespace {

using orm::CursorObject;
using testing_support::RecordsFixture;

constexpr uint16_t kLogical = 2;
constexpr char kGuard = '\xA5';
constexpr size_t kGuardBytes = 16;

class ValueRoom : public RecordsFixture {
 protected:
  static orm::FieldDesc Descriptor(CursorObject* c, uint16_t field) {
    std::vector<orm::FieldDesc> descs(16);
    EXPECT_EQ(c->ops->getFieldDescs(c, descs.data()), orm::kOk);
    return descs[field - 1];
  }
  // A value buffer of the reported length, then the guard.
  static std::vector<char> ValueBuffer(uint16_t length) {
    std::vector<char> value(length + kGuardBytes, kGuard);
    std::memset(value.data(), 0, length);
    return value;
  }
  static bool GuardIntact(const std::vector<char>& value, uint16_t length) {
    for (size_t i = length; i < value.size(); ++i)
      if (value[i] != kGuard) return false;
    return true;
  }
};

// TIME and TIMESTAMP fields narrower than their 4- and 8-byte values, fixed
// and delimited (a delimited field may have no width at all).
TEST_F(ValueRoom, NarrowTimeFieldsGetRoomForTheWholeValue) {
  const struct {
    const char* schema;
    const char* data;
    uint16_t valueSize;
  } cases[] = {
      {"[T]\r\nFiletype=Fixed\r\nField1=T,Time,3,0,0\r\n", "11:\r\n", 4},
      {"[T]\r\nFiletype=Fixed\r\nField1=T,Time,1,0,0\r\n", "9\r\n", 4},
      {"[T]\r\nFiletype=Fixed\r\nField1=S,TimeStamp,7,0,0\r\n", "3/2/95 \r\n", 8},
      {"[T]\r\nFiletype=Delimited\r\nSeparator=,\r\nField1=O,Time\r\n", "11:55\r\n", 4},
      {"[T]\r\nFiletype=Delimited\r\nSeparator=,\r\nField1=O,T\r\n", "3/2/95 11:55\r\n", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.schema);
    CursorObject* cursor = OpenTable(c.data, c.schema, "FLATFILE", kLogical);
    ASSERT_NE(cursor, nullptr);
    const uint16_t length = Descriptor(cursor, 1).length;
    EXPECT_GE(length, c.valueSize);
    std::vector<char> record = Next(cursor);
    std::vector<char> value = ValueBuffer(length);
    uint16_t blank = 9;
    EXPECT_EQ(cursor->ops->getField(cursor, 1, record.data(), value.data(), &blank), orm::kOk);
    EXPECT_EQ(blank, 0);
    EXPECT_TRUE(GuardIntact(value, length));
    EXPECT_EQ(Close(cursor), orm::kOk);
  }
}

// The delimited rebuild reads each value into the scratch record: a FLOAT
// of width 1 has an 8-byte value, far more than its record image of a few
// bytes. Under a field map and under a filter the line reads whole.
TEST_F(ValueRoom, RebuiltLinesFitTheScratchRecord) {
  const char* schema = "[T]\r\nFiletype=Delimited\r\nSeparator=;\r\nField1=F,Float,1,0,0\r\n";
  {
    CursorObject* c = OpenTable("7\r\n", schema);
    orm::FieldDesc map[1]{};
    std::strcpy(map[0].name, "F");
    ASSERT_EQ(c->ops->setFieldMap(c, 1, map), orm::kOk);
    std::vector<char> record = Next(c);
    EXPECT_EQ(Line(record), "7\r\n");
    EXPECT_EQ(Close(c), orm::kOk);
  }
  {
    CursorObject* c = OpenTable("7\r\n8\r\n", schema);
    orm::FilterNode* handle = nullptr;
    auto accept = [](uint32_t, const void*, int32_t) -> int16_t { return 1; };
    ASSERT_EQ(c->ops->addFilter(c, 0, 0, 0, nullptr, accept, &handle), orm::kOk);
    EXPECT_EQ(Line(Next(c)), "7\r\n");
    EXPECT_EQ(Line(Next(c)), "8\r\n");
    EXPECT_EQ(Close(c), orm::kOk);
  }
}

// In translation mode 0 a re-formatted DATE travels as its 8-character
// canonical text, which the value of a narrower field cannot hold: put field
// refuses it like get field, without reading past the value or touching the
// record.
TEST_F(ValueRoom, NarrowCanonicalDatesAreRefusedBothWays) {
  const char* schema = "[T]\r\nFiletype=Fixed\r\nField1=D,Date,6,0,0\r\n";
  CursorObject* c = OpenTable("030295\r\n", schema);  // the client writes mm/dd/yy
  std::vector<char> record = Next(c);
  const std::vector<char> before = record;
  std::vector<char> value = ValueBuffer(6);
  EXPECT_EQ(c->ops->getField(c, 1, record.data(), value.data(), nullptr), orm::kValueTooWide);
  EXPECT_TRUE(GuardIntact(value, 6));
  // Exactly 6 bytes, so that a read past them is caught by the sanitizers.
  std::vector<char> canonical(6, '1');
  EXPECT_EQ(c->ops->putField(c, 1, record.data(), canonical.data()), orm::kValueTooWide);
  EXPECT_EQ(record, before);
  EXPECT_EQ(Close(c), orm::kOk);
}

}  // namespace
