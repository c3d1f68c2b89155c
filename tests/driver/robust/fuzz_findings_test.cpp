// Inputs the fuzz targets found, minimised, each with the behaviour that
// is right for it.
#include <gtest/gtest.h>

#include <string>

#include "driver_fixture.h"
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

}  // namespace
