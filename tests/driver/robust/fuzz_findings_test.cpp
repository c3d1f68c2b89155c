// Inputs the fuzz targets found, minimised, each with the behaviour that
// is right for it.
#include <gtest/gtest.h>

#include <string>

#include "driver_fixture.h"
#include "orm/records.h"
#include "orm/result_codes.h"
#include "orm/tables.h"

namespace {

using orm::CursorObject;

class FuzzFindings : public testing_support::DriverFixture {};

TEST_F(FuzzFindings, ASchemaThatCouldNotBeReadBackIsNotWritten) {
  // A delimited table whose separator a schema cannot hold: none (the "tt"
  // key takes the format alone, and the type name gives no separator), or a
  // blank, which the profile reader trims away.
  struct Case {
    const char* schema;
    const char* type;
  } cases[] = {
      {"[T]\r\ntt=gix\r\nField1=A,Bool,01,00,00\r\n", "FLATFILE"},
      {"[T]\r\ntt=delimited\r\nField1=A,Char,05,00,00\r\n", "FLATFILE-\"- "},
      {"[T]\r\ntt=delimited\r\nField1=A,Char,05,00,00\r\n", "FLATFILE- -,"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.type);
    dir_.Write("t.sch", t.schema);
    dir_.Write("t.txt", "a\r\n");
    CursorObject* c = OpenOrFail("t.txt", t.type);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ops->writeSchema(c, 0, 0, 1), orm::kSchemaIncomplete);
    EXPECT_EQ(Close(c), orm::kOk);
    EXPECT_EQ(dir_.Read("t.sch"), t.schema) << "the schema is left as it was";
  }
}

TEST_F(FuzzFindings, SchemaNumbersAreCheckedAsTheyAreRead) {
  // A number after tabs was read (tabs skipped, the value saturated) but
  // not checked (tabs not skipped), so its saturated value was written and
  // then refused; -32768 itself was refused although it is a 16-bit number.
  struct Case {
    const char* field;
    uint16_t open;
    const char* written;  // the field entry written back, or null
  } cases[] = {
      {"N,Float,\t\t08,\t-888888888828888,00", orm::kOutOfRange, nullptr},
      {"N,Float,\t08,\t02,00", orm::kOk, "N,Float,08,02,00"},
      {"N,Float,08,-32768,00", orm::kOk, "N,Float,08,-32768,00"},
      {"N,Float,08,-32769,00", orm::kOutOfRange, nullptr},
      {"N,Float,08,32767,00", orm::kOk, "N,Float,08,32767,00"},
      {"N,Float,08,32768,00", orm::kOutOfRange, nullptr},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.field);
    dir_.Write("t.sch", std::string("[T]\r\nFiletype=Fixed\r\nField1=") + t.field + "\r\n");
    dir_.Write("t.txt", "12345678\r\n");
    CursorObject* c = nullptr;
    ASSERT_EQ(Open("t.txt", &c), t.open);
    if (c == nullptr) continue;
    EXPECT_EQ(c->ops->writeSchema(c, 0, 0, 1), orm::kOk);
    EXPECT_EQ(Close(c), orm::kOk);
    EXPECT_NE(dir_.Read("t.sch").find(std::string("Field1=") + t.written + "\r\n"), std::string::npos);
    ASSERT_EQ(Open("t.txt", &c), orm::kOk) << "the written schema opens";
    EXPECT_EQ(Close(c), orm::kOk);
  }
}

TEST_F(FuzzFindings, ARecordOfBlankFieldsIsKeptAsARecord) {
  // Written as an empty line it was no record at the end of the table, and
  // the next insert dropped it as a stray line end.
  struct Case {
    const char* schema;
    const char* file;
  } cases[] = {
      {"[T]\r\nFiletype=Delimited\r\nSeparator=;\r\nField1=A,Char,05,00,00\r\nField2=B,Char,05,00,00\r\n",
       "a;b\r\n;\r\n;\r\n\x1A"},
      {"[T]\r\nFiletype=Delimited\r\nDialect=CSV\r\nDelimiter=\"\r\nSeparator=,\r\nLineEnd=LF\r\n"
       "Field1=A,Char,05,00,00\r\nField2=B,Char,05,00,00\r\n",
       "a;b\n,\n,\n"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.schema);
    dir_.Write("t.sch", t.schema);
    dir_.Write("t.txt",
               std::string("a;b") + (std::string(t.file).find("\r") != std::string::npos ? "\r\n" : "\n"));
    CursorObject* c = OpenOrFail("t.txt", "FLATFILE", 2);
    ASSERT_NE(c, nullptr);
    orm::CursorProperties props{};
    c->ops->getProperties(c, &props);
    std::string record(props.recordBufferSize + 1u, '\0');
    for (int i = 0; i < 2; ++i) {
      c->ops->initRecord(c, record.data());
      ASSERT_EQ(c->ops->putField(c, 1, record.data(), nullptr), orm::kOk);
      ASSERT_EQ(c->ops->insertRecord(c, 0, record.data(), 0, nullptr), orm::kOk);
    }
    c->ops->setToBeginning(c);
    int records = 0;
    while (c->ops->nextRecord(c, 0, record.data(), nullptr) == orm::kOk) ++records;
    EXPECT_EQ(records, 3);
    EXPECT_EQ(Close(c), orm::kOk);
    EXPECT_EQ(dir_.Read("t.txt"), t.file);
  }
}

}  // namespace
