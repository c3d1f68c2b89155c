// Fields of delimited records: reading them out of a line, writing them into
// a new line, the caches that continue where the last field ended, lines
// that do not fit the record image, and the rebuild under a schema's map.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "records_fixture.h"

namespace {

using orm::CursorObject;
using testing_support::RecordsFixture;

// ID Number 4, NAME Char 12, C Char 5, D Char 2, E Char 3, F Char 3.
const char* kPeople =
    "[T]\r\nFiletype=Delimited\r\nDelimiter='\r\nSeparator=,\r\nField1=ID,Number,04,00\r\n"
    "Field2=NAME,Char,12,00\r\nField3=C,Char,05,00\r\nField4=D,Char,02,00\r\nField5=E,Char,03,00\r\n"
    "Field6=F,Char,03,00\r\n";

class DelimitedFields : public RecordsFixture {
 protected:
  // Field n of the record as get field delivers it: the value's first
  // `size` bytes (pre-filled with '#'), or "<blank>".
  static std::string Get(CursorObject* c, std::vector<char>& record, uint16_t n, size_t size,
                         uint16_t expect = orm::kOk) {
    std::vector<char> value(64, '#');
    uint16_t blank = 9;
    EXPECT_EQ(c->ops->getField(c, n, record.data(), value.data(), &blank), expect) << "field " << n;
    if (blank == 1) return "<blank>";
    return std::string(value.data(), size);
  }
};

// Undelimited texts of every length up to 20, each ended by the
// separator, by a line end or by the end of the data, wherever they fall:
// every field reads back whole and nothing past its end.
TEST_F(DelimitedFields, LongUndelimitedFieldsEndWhereTheyEnd) {
  const char* schema =
      "[T]\r\nFiletype=Delimited\r\nSeparator=;\r\nField1=A,Char,20,00\r\nField2=B,Char,20,00\r\n"
      "Field3=C,Char,20,00\r\n";
  std::string data;
  std::vector<std::vector<std::string>> rows;
  const char* ends[] = {"\r\n", "\n", "\r"};
  for (size_t n = 0; n <= 20; ++n) {
    const std::string a = std::string("abcdefghijklmnopqrst").substr(0, n);
    const std::string b = std::string(20 - n, 'x') + "\x01";
    const std::string c(n, '\xE9');
    data += a + ";" + b.substr(0, b.size() - (n % 2)) + ";" + c + ends[n % 3];
    rows.push_back({a, b.substr(0, std::min<size_t>(20, b.size() - (n % 2))), c});
  }
  data += "tail;" + std::string(9, 'y');  // the last field ends with the data
  rows.push_back({"tail", std::string(9, 'y'), ""});
  CursorObject* c = OpenTable(data, schema, "FLATFILE", 2);
  for (const std::vector<std::string>& row : rows) {
    std::vector<char> record = Next(c);
    for (uint16_t f = 1; f <= 3; ++f) {
      const std::string& want = row[f - 1];
      EXPECT_EQ(Get(c, record, f, want.size() + 1), want.empty() ? "<blank>" : want + std::string(1, '\0'))
          << "row " << row[0] << " field " << f;
    }
  }
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(DelimitedFields, ReadsTheFieldsOfALine) {
  CursorObject* c = OpenTable("12,'Smith, John',,  ,x\r\n1,'a''b',' long text value '\r\n", kPeople);
  std::vector<char> record = Next(c);
  struct Row {
    uint16_t field;
    size_t size;
    const char* expected;
  };
  // In physical mode a number is right-justified into its length; a text
  // is its characters; empty and all-blank fields are blank; a field the
  // line lacks is blank too.
  const Row rows[] = {{1, 4, "  12"}, {2, 11, "Smith, John"}, {3, 5, "<blank>"}, {4, 2, "<blank>"},
                      {5, 1, "x"},    {6, 3, "<blank>"}};
  for (const Row& row : rows) EXPECT_EQ(Get(c, record, row.field, row.size), row.expected) << row.field;
  // Random access walks from the start and finds the same fields.
  for (auto it = std::rbegin(rows); it != std::rend(rows); ++it)
    EXPECT_EQ(Get(c, record, it->field, it->size), it->expected) << it->field;

  record = Next(c);
  // Doubled delimiters stay, only the enclosing ones go; a text longer
  // than the field's length is cut (blanks inside the delimiters stay).
  EXPECT_EQ(Get(c, record, 2, 5), "a''b#");
  EXPECT_EQ(Get(c, record, 3, 6), " long#");
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(DelimitedFields, NumbersDropTrailingBlanksAndMustFitTheirLength) {
  const char* schema =
      "[T]\r\nFiletype=Delimited\r\nSeparator=,\r\nField1=N,Number,06,00\r\nField2=M,Number,03,00\r\n";
  CursorObject* c = OpenTable("  42  ,12345\r\n", schema, "FLATFILE--,");
  std::vector<char> record = Next(c);
  EXPECT_EQ(Get(c, record, 1, 6), "    42");
  // A text longer than the value the engine receives is refused, and the
  // value is left alone.
  EXPECT_EQ(Get(c, record, 2, 3, orm::kBadPosition), "###");
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(DelimitedFields, CachesFollowTheRecordImage) {
  CursorObject* c = OpenTable("1,'abc',x\r\n'a long first',yz,w\r\n", kPeople);
  std::vector<char> first = Next(c);
  EXPECT_EQ(Get(c, first, 1, 4), "   1");
  EXPECT_EQ(Get(c, first, 2, 3), "abc");
  // The next record read: field 3 is found in it, not at the offset where
  // the old record's field 2 ended.
  std::vector<char> second = Next(c);
  EXPECT_EQ(Get(c, second, 3, 3), "w##");
  // Field 1 of one image, then field 2 of another held by the engine.
  EXPECT_EQ(Get(c, first, 1, 4), "   1");
  EXPECT_EQ(Get(c, second, 2, 2), "yz");
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(DelimitedFields, LinesThatDoNotFitTheRecordImage) {
  // Fields of 3 + 3 characters: the record image holds 6 + 2 + 3 x 2 bytes.
  const char* schema =
      "[T]\r\nFiletype=Delimited\r\nSeparator=,\r\nField1=A,Char,03,00\r\nField2=B,Char,03,00\r\n";
  const std::string longLine = "abc," + std::string(300, 'x') + "\r\n";
  CursorObject* c = OpenTable(longLine + "de,f", schema, "FLATFILE--,");
  ASSERT_EQ(testing_support::RecordSize(c), 14);
  std::vector<char> record = Next(c);
  EXPECT_EQ(Line(record), "abc,xxxxxxxx\r\n");
  EXPECT_EQ(Get(c, record, 1, 3), "abc");
  EXPECT_EQ(Get(c, record, 2, 3), "xxx");
  // The last line has no line end: the image gets one.
  record = Next(c);
  EXPECT_EQ(Line(record), "de,f\r\n");
  EXPECT_EQ(Get(c, record, 2, 1), "f");
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(DelimitedFields, WritesFieldsInOrder) {
  const char* schema =
      "[T]\r\nFiletype=Delimited\r\nDelimiter='\r\nSeparator=,\r\nField1=A,Char,05,00\r\n"
      "Field2=N,Number,06,00\r\nField3=B,Char,05,00\r\n";
  CursorObject* c = OpenTable("", schema);
  struct Row {
    uint16_t quoteAll;
    const char* a;
    const char* n;
    const char* b;
    const char* expected;
  };
  const Row rows[] = {
      {0, "ABC", "  7   ", nullptr, "'ABC',7,\r\n"},
      {1, "ABC", "  7   ", nullptr, "'ABC','7',\r\n"},
      {0, "", "    12", "a,b", ",12,'a,b'\r\n"},              // a blank first text starts with the separator
      {0, "     ", "      ", "xy", ",,'xy'\r\n"},             // all-blank values are empty fields
      {0, "toolongtext", nullptr, "q ", "'toolo',,'q'\r\n"},  // cut to the length, trailing blanks dropped
  };
  for (const Row& row : rows) {
    ASSERT_EQ(c->ops->setProperty(c, 0x03050000, row.quoteAll, 0), orm::kOk);
    std::vector<char> record = Blank(c);
    ASSERT_EQ(c->ops->putField(c, 1, record.data(), row.a), orm::kOk);
    ASSERT_EQ(c->ops->putField(c, 2, record.data(), row.n), orm::kOk);
    ASSERT_EQ(c->ops->putField(c, 3, record.data(), row.b), orm::kOk);
    EXPECT_EQ(Line(record), row.expected);
  }
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(DelimitedFields, WritesOutOfOrder) {
  const char* schema =
      "[T]\r\nFiletype=Delimited\r\nSeparator=;\r\nField1=A,Char,03,00\r\nField2=B,Char,03,00\r\n"
      "Field3=C,Char,03,00\r\n";
  CursorObject* c = OpenTable("", schema, "FLATFILE--;");
  std::vector<char> record = Blank(c);
  // Without the earlier fields and without a line end in the image there is
  // nowhere to put a field: refused, nothing written past the image.
  EXPECT_EQ(c->ops->putField(c, 3, record.data(), "zz"), orm::kNotPossible);
  for (uint16_t n = 1; n <= 3; ++n) ASSERT_EQ(c->ops->putField(c, n, record.data(), "v"), orm::kOk);
  EXPECT_EQ(Line(record), "v;v;v\r\n");
  // Writing field 2 again replaces it and ends the line after it.
  ASSERT_EQ(c->ops->putField(c, 2, record.data(), "w"), orm::kOk);
  EXPECT_EQ(Line(record), "v;w\r\n");
  // Field 1 of one image, then field 2 of another: the other's field 1 is
  // walked, not the first image's cache used.
  std::vector<char> other(record.size(), ' ');
  std::memcpy(other.data(), "long;x\r\n", 8);
  ASSERT_EQ(c->ops->putField(c, 1, record.data(), "t"), orm::kOk);
  ASSERT_EQ(c->ops->putField(c, 2, other.data(), "y"), orm::kOk);
  EXPECT_EQ(Line(other), "long;y\r\n");
  // A field beyond a short line: the missing ones are written empty.
  std::vector<char> shortLine(record.size(), ' ');
  std::memcpy(shortLine.data(), "a\r\n", 3);
  ASSERT_EQ(c->ops->putField(c, 3, shortLine.data(), "c"), orm::kOk);
  EXPECT_EQ(Line(shortLine), "a;;c\r\n");
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(DelimitedFields, TextWithTheSeparatorIsRefusedWithoutDelimiter) {
  // Written as it is, the separator would split the text when read back.
  const char* schema =
      "[T]\r\nFiletype=Delimited\r\nSeparator=,\r\nField1=A,Char,05,00\r\nField2=B,Char,05,00\r\n";
  CursorObject* c = OpenTable("", schema, "FLATFILE--,");
  std::vector<char> record = Blank(c);
  EXPECT_EQ(c->ops->putField(c, 1, record.data(), "a,b"), orm::kTextReadsBack);
  ASSERT_EQ(c->ops->putField(c, 1, record.data(), "a"), orm::kOk);
  ASSERT_EQ(c->ops->putField(c, 2, record.data(), "c"), orm::kOk);
  EXPECT_EQ(Line(record), "a,c\r\n");
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(DelimitedFields, SchemaMapRebuildsTheLine) {
  const char* schema =
      "[T]\r\nFiletype=Delimited\r\nDelimiter=\"\r\nSeparator=,\r\nField1=A,Char,04,00\r\n"
      "Field2=B,Char,06,00\r\nField3=C,Char,03,00\r\n";
  CursorObject* c = OpenTable("\"ann\",\"x, y\",7\r\nbob,,\r\n", schema);
  orm::FieldDesc map[2]{};
  std::strcpy(map[0].name, "C");
  std::strcpy(map[1].name, "B");
  ASSERT_EQ(c->ops->setFieldMap(c, 2, map), orm::kOk);
  std::vector<char> record = Next(c);
  // The image holds the mapped fields only, in the map's order.
  EXPECT_EQ(Line(record), "\"7\",\"x, y\"\r\n");
  EXPECT_EQ(Get(c, record, 1, 1), "7");
  EXPECT_EQ(Get(c, record, 2, 4), "x, y");
  record = Next(c);
  EXPECT_EQ(Line(record), ",\r\n");
  EXPECT_EQ(Get(c, record, 2, 1), "<blank>");
  // The rebuild leaves the cursor's translation mode as it was.
  uint16_t mode = 9;
  uint16_t length = 0;
  ASSERT_EQ(c->ops->getProperty(c, 0x00050005, &mode, 2, &length), orm::kOk);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(Close(c), orm::kOk);
}

}  // namespace
