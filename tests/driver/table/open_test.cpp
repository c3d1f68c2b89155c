// Opening tables through driver slot 6: layouts from schema files and from
// the first line, type names, the cursor's view of it, failures and the
// allocation fault sweep.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "fault_sweep.h"
#include "orm/records.h"
#include "orm/services.h"
#include "orm/type_codes.h"
#include "table_reading.h"

namespace {

using orm::CursorObject;
using testing_support::DriverFixture;

// Writes small text tables into the fixture's directory, opens them through the driver's ops and
// checks what the cursor then reports about layout, sizes and values. Properties and Fields are
// the shared readers: the field count from the first sizes the array that the second has filled. A
// failed open must leave the caller's cursor pointer null, and a successful one is closed by the
// test that made it. The two sweeps depend on that, because they compare the number of live host
// blocks with a count taken beforehand.
class OpenTable : public DriverFixture {
 protected:
  // A failed call is recorded but does not stop the test, so the caller then sees the zeroed
  // struct, with a field count of 0.
  orm::CursorProperties Properties(CursorObject* c) {
    orm::CursorProperties props{};
    EXPECT_EQ(c->ops->getProperties(c, &props), orm::kOk);
    return props;
  }
  std::vector<orm::FieldDesc> Fields(CursorObject* c) {
    // getFieldDescs receives a bare pointer and no capacity, so the vector must have its full size
    // before the call.
    std::vector<orm::FieldDesc> fields(Properties(c).fieldCount);
    c->ops->getFieldDescs(c, fields.data());
    return fields;
  }
};

// In these cases the record buffer is the sum of the field widths plus 2 for a fixed layout, and 3
// more per field for a delimited one. Three delimited fields of 255 give 765 + 2 + 9 = 776.
// Seventeen fields of 255 would take 4335 bytes, more than 4096, so each gets 4096 / 17 = 240 and
// the buffer is 4080 + 2 + 51 = 4133. A separator inside delimiters does not split, and one at the
// end of the line adds no field.
TEST_F(OpenTable, LayoutFromTheFirstLine) {
  struct Case {
    const char* name;
    std::string firstLine;
    const char* type;
    uint16_t fields;
    uint16_t width;
    uint16_t recordBuffer;
  } cases[] = {
      {"fixed", std::string(40, 'a') + "\r\n", "FLATFILE", 1, 40, 42},
      {"fixed, CR alone", "abcd\r", "FLATFILE", 1, 4, 6},
      {"empty file", "", "FLATFILE", 1, 255, 257},
      {"delimited with quotes", "a,\"b,c\",d\r\n", "FLATFILE-\"-,", 3, 255, 255 * 3 + 2 + 9},
      {"trailing separator", "a,b,\r\n", "FLATFILE-\"-,", 2, 255, 255 * 2 + 2 + 6},
      {"separator only", "a;b;c;d;e;f;g;h;i;j;k;l;m;n;o;p;q\r\n", "FLATFILE--;", 17, 4096 / 17,
       4096 / 17 * 17 + 2 + 51},
  };
  // The same file is rewritten on each turn, so the cursor has to be closed before the next case
  // starts.
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    dir_.Write("t.txt", t.firstLine);
    CursorObject* c = OpenOrFail("t.txt", t.type);
    ASSERT_NE(c, nullptr);
    std::vector<orm::FieldDesc> fields = Fields(c);
    ASSERT_EQ(fields.size(), t.fields);
    EXPECT_STREQ(fields[0].name, "FIELD1");
    EXPECT_STREQ(fields.back().name, ("FIELD" + std::to_string(t.fields)).c_str());
    EXPECT_EQ(fields[0].type, orm::kCharacter);
    EXPECT_EQ(fields[0].units1, t.width);
    // Fields lie back to back without gaps: the last of 17 fields of 240 starts at 16 * 240 =
    // 3840.
    EXPECT_EQ(fields.back().offset, (t.fields - 1) * t.width);
    EXPECT_EQ(Properties(c).recordBufferSize, t.recordBuffer);
    EXPECT_EQ(Close(c), orm::kOk);
  }
}

// The plain name gives a fixed layout. A delimiter, a separator or both after the dash make the
// table delimited, even though the line abc holds neither of them.
TEST_F(OpenTable, TypeNames) {
  struct Case {
    const char* type;
    uint16_t fixed;
  } cases[] = {{"FLATFILE", 1},   {"FLATFILE-\"-,", 0}, {"FLATFILE--;", 0},
               {"FLATFILE-'", 0}, {"FLATFILE---,", 0},  {"", 1}};
  dir_.Write("t.txt", "abc\r\n");
  for (const Case& t : cases) {
    SCOPED_TRACE(t.type);
    CursorObject* c = OpenOrFail("t.txt", t.type);
    EXPECT_EQ(Properties(c).fixedFormat, t.fixed);
    EXPECT_EQ(Close(c), orm::kOk);
  }
  CursorObject* c = nullptr;
  const std::string path = dir_.File("t.txt");
  // Called directly so that the type name reaches the driver as a null pointer, which opens the
  // table as fixed.
  ASSERT_EQ(
      driver_->ops->openTable(driver_, database_, path.c_str(), nullptr, nullptr, nullptr, 0, 0, 1, 0, 0, &c),
      orm::kOk);
  EXPECT_EQ(Properties(c).fixedFormat, 1);
  EXPECT_EQ(Close(c), orm::kOk);
}

// The schema lies beside the data file under the same base name. Widths 6 and 30 plus 2 for the
// line end make the record buffer of 38, and the last number of a field line is its offset, so
// NAME starts at 6.
TEST_F(OpenTable, LayoutFromTheSchema) {
  dir_.Write("orders.sch",
             "[ORDERS]\r\nFiletype=Fixed\r\nField1=CUSTNO,Number,06,00,00\r\nField2=NAME,Char,30,00,06\r\n");
  dir_.Write("orders.txt", "     7Smith\r\n");
  CursorObject* c = OpenOrFail("orders.txt");
  orm::CursorProperties props = Properties(c);
  EXPECT_STREQ(props.tableName, "ORDERS");
  EXPECT_STREQ(props.driverName, "FLATFILE");
  EXPECT_EQ(props.fieldCount, 2);
  EXPECT_EQ(props.recordBufferSize, 38);
  EXPECT_EQ(props.bookmarkSize, 8);
  EXPECT_EQ(props.word178, 1);
  EXPECT_EQ(props.tableLevel, 1);
  EXPECT_STREQ(props.langName, "ascii");
  std::vector<orm::FieldDesc> fields = Fields(c);
  EXPECT_STREQ(fields[1].name, "NAME");
  EXPECT_EQ(fields[0].type, orm::kNumeric);
  EXPECT_EQ(fields[1].offset, 6);
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(OpenTable, Failures) {
  // Starts as a non-null value, so the null check after the failed open proves that the driver
  // cleared it.
  CursorObject* c = reinterpret_cast<CursorObject*>(0x1);
  EXPECT_EQ(Open("missing.txt", &c), orm::kNoSchema);
  EXPECT_EQ(c, nullptr);
  dir_.Write("t.txt", "abc\r\n");
  EXPECT_EQ(driver_->ops->openTable(driver_, database_, dir_.File("t.txt").c_str(), "FLATFILE", nullptr,
                                    nullptr, 0, 0, 1, 1, 0, &c),
            orm::kInvalidArgument);  // translation mode 1
  // A path that does not fit 81 characters once "txt" is added.
  const std::string longName(90, 'n');
  // The name alone has 90 characters, so the length of the test directory does not matter.
  EXPECT_EQ(Open(longName, &c), orm::kPathTooLong);
  // A schema whose field is too wide.
  dir_.Write("wide.sch", "[WIDE]\r\nFiletype=Fixed\r\nField1=X,Float,36,02,00\r\n");
  dir_.Write("wide.txt", "\r\n");
  EXPECT_EQ(Open("wide.txt", &c), orm::kNumericTooWide);
  EXPECT_EQ(c, nullptr);
}

TEST_F(OpenTable, SecondCursorWithAnotherLayoutKeepsItsOwn) {
  // One cursor with the schema, one without: each reads its own layout and
  // neither disturbs the layout the other uses.
  dir_.Write("two.sch",
             "[TWO]\r\nFiletype=Fixed\r\nField1=A,Char,03,00,00\r\nField2=B,Char,03,00,03\r\n"
             "Field3=C,Char,03,00,06\r\n");
  dir_.Write("two.txt", "aaabbbccc\r\n");
  CursorObject* withoutSchema = nullptr;
  // The switch belongs to the database, not to a cursor, so it must be off for the first open and
  // on again before the second. The first cursor has to keep its layout after the switch changes.
  EngHostSetDatabaseProperty(database_, orm::kPropertyUseSchema, 0);
  ASSERT_EQ(Open("two.txt", &withoutSchema), orm::kOk);
  EngHostSetDatabaseProperty(database_, orm::kPropertyUseSchema, 1);
  CursorObject* withSchema = OpenOrFail("two.txt");
  ASSERT_NE(withSchema, nullptr);
  EXPECT_EQ(Properties(withoutSchema).fieldCount, 1);
  EXPECT_EQ(Properties(withSchema).fieldCount, 3);
  // Reads the last field of each layout. With the schema that is field 3, ccc; without it the
  // whole line is field 1, whose first three characters are aaa.
  for (CursorObject* c : {withSchema, withoutSchema}) {
    std::vector<char> record(testing_support::RecordSize(c));
    ASSERT_EQ(c->ops->nextRecord(c, 0, record.data(), nullptr), orm::kOk);
    std::vector<char> value(16, 0);
    uint16_t blank = 0;
    const uint16_t fields = Properties(c).fieldCount;
    ASSERT_EQ(c->ops->getField(c, fields, record.data(), value.data(), &blank), orm::kOk);
    EXPECT_EQ(std::string(value.data(), 3), fields == 3 ? "ccc" : "aaa");
  }
  EXPECT_EQ(Close(withSchema), orm::kOk);
  EXPECT_EQ(Close(withoutSchema), orm::kOk);
}

TEST_F(OpenTable, AllocationFaultSweep) {
  dir_.Write("s.sch", "[S]\r\nFiletype=Fixed\r\nField1=A,Char,03,00,00\r\nField2=N,Number,04,00,03\r\n");
  dir_.Write("s.txt", "abc  12\r\n");
  dir_.Write("f.txt", "first line\r\n");
  // One table has a schema and the other takes its layout from the first line, so the failures hit
  // both ways of building a layout.
  for (const char* name : {"s.txt", "f.txt"}) {
    SCOPED_TRACE(name);
    // Counted after the files are written and before the first open, so each failed attempt and
    // each close must come back to exactly this number.
    const int32_t live = EngHostLiveBlocks();
    CursorObject* opened = nullptr;
    testing_support::SweepAllocations([&] { return Open(name, &opened); },
                                      [&](uint16_t) {
                                        EXPECT_EQ(opened, nullptr);
                                        EXPECT_EQ(EngHostLiveBlocks(), live);
                                      },
                                      [&](int32_t) {
                                        EXPECT_EQ(Close(opened), orm::kOk);
                                        EXPECT_EQ(EngHostLiveBlocks(), live);
                                      });
    // Nothing stayed registered: a fresh open is the only user.
    CursorObject* c = OpenOrFail(name);
    uint16_t users = 0;
    c->ops->useCount(c, &users);
    EXPECT_EQ(users, 1);
    EXPECT_EQ(Close(c), orm::kOk);
  }
}

TEST_F(OpenTable, CloneFaultSweep) {
  dir_.Write("s.sch", "[S]\r\nFiletype=Fixed\r\nField1=A,Char,03,00,00\r\nField2=N,Number,04,00,03\r\n");
  dir_.Write("s.txt", "abc  12\r\n");
  CursorObject* source = OpenOrFail("s.txt");
  orm::FieldDesc map{};
  std::strcpy(map.name, "N");
  // The map is set before the blocks are counted, so its memory belongs to the baseline and only
  // what the clone allocates can change the count.
  ASSERT_EQ(source->ops->setFieldMap(source, 1, &map), orm::kOk);
  const int32_t live = EngHostLiveBlocks();
  CursorObject* clone = nullptr;
  testing_support::SweepAllocations([&] { return source->ops->clone(source, nullptr, &clone); },
                                    [&](uint16_t) {
                                      EXPECT_EQ(clone, nullptr);
                                      EXPECT_EQ(EngHostLiveBlocks(), live);
                                      // A failed clone must also give back its use of the table,
                                      // leaving the source as the only user.
                                      uint16_t users = 0;
                                      source->ops->useCount(source, &users);
                                      EXPECT_EQ(users, 1);
                                    },
                                    [&](int32_t) {
                                      orm::CursorProperties props{};
                                      clone->ops->getProperties(clone, &props);
                                      EXPECT_EQ(props.fieldCount, 1);  // the clone has the source's map
                                      EXPECT_EQ(Close(clone), orm::kOk);
                                    });
  EXPECT_EQ(Close(source), orm::kOk);
}

TEST_F(OpenTable, OtherUsersAndCharsetName) {
  dir_.Write("t.txt", "abc\r\n");
  const std::string path = dir_.File("t.txt");
  // Preset to a value that is not expected, so a 0 shows that the call really stored its answer.
  uint16_t others = 9;
  EXPECT_EQ(driver_->ops->otherUsers(driver_, database_, path.c_str(), &others), orm::kOk);
  EXPECT_EQ(others, 0);
  CursorObject* c = OpenOrFail("t.txt");
  EXPECT_EQ(driver_->ops->otherUsers(driver_, database_, path.c_str(), &others), orm::kOk);
  EXPECT_EQ(others, 1);
  others = 9;
  // A file that does not exist is no error here: the call succeeds and reports no users.
  EXPECT_EQ(driver_->ops->otherUsers(driver_, database_, dir_.File("none.txt").c_str(), &others), orm::kOk);
  EXPECT_EQ(others, 0);
  char name[32] = {};
  EXPECT_EQ(driver_->ops->charsetName(driver_, path.c_str(), name), orm::kOk);
  EXPECT_STREQ(name, "ascii");
  EXPECT_EQ(Close(c), orm::kOk);
}

}  // namespace

namespace {

// The bundled example table reads as the tool shows it, in both modes.
TEST_F(OpenTable, BundledExample) {
  // Mode 0 hands out the date as the eight characters in the file, mode 2 as a four-byte number.
  // Both must stand for the same day: 18151210 is year, month, day, while EngEncodeDate takes
  // month, day, year.
  const std::string path = std::string(ORM_EXAMPLES) + "/customers.txt";
  for (uint16_t mode : {0, 2}) {
    CursorObject* c = nullptr;
    ASSERT_EQ(driver_->ops->openTable(driver_, database_, path.c_str(), "FLATFILE", nullptr, nullptr, 0, 1, 1,
                                      mode, 0, &c),
              orm::kOk);
    std::vector<char> record(testing_support::RecordSize(c));
    int records = 0;
    c->ops->setToBeginning(c);
    while (c->ops->nextRecord(c, 0, record.data(), nullptr) == orm::kOk) ++records;
    EXPECT_EQ(records, 10);
    // The counting loop ran to the end of the table, so the cursor must go back before the first
    // record can be read.
    c->ops->setToBeginning(c);
    ASSERT_EQ(c->ops->nextRecord(c, 0, record.data(), nullptr), orm::kOk);
    char value[32] = {};
    uint16_t blank = 0;
    ASSERT_EQ(c->ops->getField(c, 6, record.data(), value, &blank), orm::kOk);
    if (mode == 0) {
      // Exactly eight characters are taken, so the check does not depend on a terminator after the
      // raw field bytes.
      EXPECT_EQ(std::string(value, 8), "18151210");
    } else {
      uint32_t date = 0;
      std::memcpy(&date, value, sizeof date);
      EXPECT_EQ(date, EngEncodeDate(12, 10, 1815));
    }
    EXPECT_EQ(Close(c), orm::kOk);
  }
}

}  // namespace
