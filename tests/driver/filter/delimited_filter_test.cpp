// Engine filter expressions on delimited tables, built from the field
// descriptors the cursor reports: each field's offset and width in them
// must be where the filter image holds that field, so that a filter on any
// field selects the rows whose field plainly matches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter_fixture.h"

namespace {

using filter_tests::Expression;
using orm::CursorObject;
using Texts = std::vector<std::string>;

class DelimitedFilters : public filter_tests::FilterFixture {
 protected:
  static std::vector<orm::FieldDesc> Descriptors(CursorObject* c, uint16_t count) {
    std::vector<orm::FieldDesc> descs(count);
    EXPECT_EQ(c->ops->getFieldDescs(c, descs.data()), orm::kOk);
    return descs;
  }
  // The rows an equality filter on `field` lets through, by the name
  // between the delimiters that begins each line.
  static Texts Matching(CursorObject* c, const orm::FieldDesc& field, const std::string& operand) {
    orm::FilterNode* handle = AddExpression(c, Expression(field.offset, field.length, 1, operand));
    Texts rows = Names(c);
    EXPECT_EQ(c->ops->dropFilter(c, handle), orm::kOk);
    return rows;
  }
  static Texts Names(CursorObject* c) {
    Texts names;
    for (const std::string& text : ReadAll(c)) names.push_back(text.substr(1, 3));
    return names;
  }
};

TEST_F(DelimitedFilters, EveryFieldIsWhereItsDescriptorSays) {
  const char* data =
      "\"ann\",\"Paris\",7,\"red\"\r\n"
      "\"bob\",\"Rome\",12,\"blue\"\r\n"
      "\"cid\",\"Oslo\",7,\"red\"\r\n"
      "\"dan\",\"Paris\",3,\"blue\"\r\n";
  const struct {
    const char* schema;  // none: the fields come from the first line
    const char* type;
  } tables[] = {
      // Offsets as a delimited schema usually has them, all 0.
      {"Filetype=Delimited\r\nDelimiter=\"\r\nSeparator=,\r\nField1=NAME,Char,5,0,0\r\n"
       "Field2=CITY,Char,8,0,0\r\nField3=QTY,Number,4,0,0\r\nField4=COLOR,Char,6,0,0\r\n",
       "FLATFILE"},
      // Offsets that say nothing of where the fields lie in the line.
      {"Filetype=Delimited\r\nDelimiter=\"\r\nSeparator=,\r\nField1=NAME,Char,5,0,40\r\n"
       "Field2=CITY,Char,8,0,3\r\nField3=QTY,Number,4,0,0\r\nField4=COLOR,Char,6,0,9\r\n",
       "FLATFILE"},
      {nullptr, "FLATFILE-\"-,"},
  };
  int number = 0;
  for (const auto& t : tables) {
    SCOPED_TRACE(t.schema != nullptr ? t.schema : t.type);
    const std::string name = "t" + std::to_string(++number);
    if (t.schema != nullptr) dir_.Write(name + ".sch", "[" + name + "]\r\n" + t.schema);
    dir_.Write(name + ".txt", data);
    CursorObject* c = OpenOrFail(name + ".txt", t.type);
    ASSERT_NE(c, nullptr);
    const std::vector<orm::FieldDesc> d = Descriptors(c, 4);
    EXPECT_EQ(Matching(c, d[0], "bob"), (Texts{"bob"}));
    EXPECT_EQ(Matching(c, d[1], "Paris"), (Texts{"ann", "dan"}));
    EXPECT_EQ(Matching(c, d[3], "red"), (Texts{"ann", "cid"}));
    if (t.schema != nullptr) {
      // A number's text is right-justified in its width.
      EXPECT_EQ(Matching(c, d[2], "   7"), (Texts{"ann", "cid"}));
    }
    // Two filters on different fields together.
    AddExpression(c, Expression(d[1].offset, d[1].length, 1, "Paris"));
    AddExpression(c, Expression(d[3].offset, d[3].length, 1, "blue"), 2);
    EXPECT_EQ(Names(c), (Texts{"dan"}));
    EXPECT_EQ(Close(c), orm::kOk);
  }
}

// A value its field's text would not give back (2.25 in a field of one
// decimal) is in the filter image as the line has it, so a filter on that
// text finds it.
TEST_F(DelimitedFilters, AValueTheFieldWouldRoundIsFilteredAsTheLineHasIt) {
  dir_.Write("t.sch",
             "[t]\r\nFiletype=Delimited\r\nDelimiter=\"\r\nSeparator=,\r\nField1=NAME,Char,5,0,0\r\n"
             "Field2=QTY,Float,4,1,0\r\n");
  dir_.Write("t.txt", "\"ann\",2.25\r\n\"bob\",2.5\r\n");
  CursorObject* c = OpenOrFail("t.txt", "FLATFILE");
  ASSERT_NE(c, nullptr);
  const std::vector<orm::FieldDesc> d = Descriptors(c, 2);
  EXPECT_EQ(Matching(c, d[1], "2.25"), (Texts{"ann"}));
  EXPECT_EQ(Matching(c, d[1], " 2.5"), (Texts{"bob"}));
  EXPECT_EQ(Close(c), orm::kOk);
}

// A CSV text may hold a line end; the filter image is never written, so
// such a record passes the filters and reads as it does without them.
TEST_F(DelimitedFilters, ACsvTextHoldingALineEndIsFiltered) {
  dir_.Write("t.sch",
             "[t]\r\nFiletype=Delimited\r\nDialect=CSV\r\nDelimiter=\"\r\nSeparator=,\r\n"
             "Field1=NAME,Char,5,0,0\r\nField2=NOTE,Char,12,0,0\r\n");
  dir_.Write("t.txt", "\"ann\",\"two\r\nlines\"\r\n\"bob\",\"one\"\r\n");
  CursorObject* c = OpenOrFail("t.txt", "FLATFILE");
  ASSERT_NE(c, nullptr);
  const std::vector<orm::FieldDesc> d = Descriptors(c, 2);
  EXPECT_EQ(Matching(c, d[0], "ann"), (Texts{"ann"}));
  EXPECT_EQ(Matching(c, d[1], "one"), (Texts{"bob"}));
  EXPECT_EQ(Close(c), orm::kOk);
}

}  // namespace
