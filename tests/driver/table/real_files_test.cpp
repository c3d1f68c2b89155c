// Text files as they are found on Linux: LF line ends, the CSV dialect,
// header lines, tabs, byte-order marks and layouts from a scan of the data.
// Each fixture under data/ is read field by field and compared with what
// the file plainly holds; writes go through the driver and are read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fault_sweep.h"
#include "orm/client_context.h"
#include "orm/services.h"
#include "records_fixture.h"

namespace {

using orm::CursorObject;
using testing_support::RecordSize;
using Rows = std::vector<std::vector<std::string>>;

// Opens text tables, reads them record by record as strings and compares both the values and the
// bytes left in the file. Data comes from literals or from Fixture, which reads in binary so that
// line ends and end marks arrive unchanged, and gives an empty string if the file cannot be read.
// OpenLogical stores the data as t.txt and opens it; ReadRows walks the cursor either way and
// turns each record into strings through Values, so results compare directly with an expected
// Rows. Tests that write look at the file text only after Close. The last test works out its
// expectations with ImageEndByBytes, a plain byte scan independent of the driver.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(ORM_TEST_DATA) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// In this mode texts come back as terminated strings without the padding, and numbers are passed
// as binary values. Tests that open with 0 work on the raw bytes of the record instead.
constexpr uint16_t kLogical = 2;
// Property that tells how many texts the layout scan had to cut.
constexpr uint32_t kPropTextsCut = 0x03050002;

class RealFiles : public testing_support::RecordsFixture {
 protected:
  // Opens data (and a schema when given) as t.txt in logical mode.
  CursorObject* OpenLogical(const std::string& data, const std::string& schema, const char* type) {
    return OpenTable(data, schema, type, kLogical);
  }
  static uint16_t FieldCount(CursorObject* c) {
    orm::CursorProperties props{};
    c->ops->getProperties(c, &props);
    return props.fieldCount;
  }
  static std::vector<std::string> Names(CursorObject* c) {
    std::vector<orm::FieldDesc> descs(FieldCount(c));
    EXPECT_EQ(c->ops->getFieldDescs(c, descs.data()), orm::kOk);
    std::vector<std::string> names;
    for (const auto& d : descs) names.emplace_back(d.name);
    return names;
  }
  static std::vector<orm::FieldDesc> Descs(CursorObject* c) {
    std::vector<orm::FieldDesc> descs(FieldCount(c));
    EXPECT_EQ(c->ops->getFieldDescs(c, descs.data()), orm::kOk);
    return descs;
  }
  // The record's text fields as the engine gets them ("" when blank).
  static std::vector<std::string> Values(CursorObject* c, std::vector<char>& record) {
    std::vector<std::string> values;
    for (uint16_t n = 1; n <= FieldCount(c); ++n) {
      // Zero-filled and longer than the widest text field used here, 255, so the string built from
      // it ends inside the buffer.
      std::vector<char> value(400, '\0');
      uint16_t blank = 9;
      EXPECT_EQ(c->ops->getField(c, n, record.data(), value.data(), &blank), orm::kOk) << n;
      // A blank field and an empty text both become an empty string, so the expected rows cannot
      // tell them apart.
      values.push_back(blank == 1 ? "" : std::string(value.data()));
    }
    return values;
  }
  static Rows ReadRows(CursorObject* c, bool forward = true) {
    Rows rows;
    std::vector<char> record(RecordSize(c));
    // Both calls place the cursor outside the records, before the first or after the last, so the
    // first step of the loop lands on a record.
    forward ? c->ops->setToBeginning(c) : c->ops->setToEnd(c);
    for (;;) {
      const uint16_t code = forward ? c->ops->nextRecord(c, 0, record.data(), nullptr)
                                    : c->ops->priorRecord(c, 0, record.data(), nullptr);
      if (code != orm::kOk) {
        // Running out of records must be reported as the end that belongs to the direction;
        // another code would mean that the walk broke off early.
        EXPECT_EQ(code, forward ? orm::kEndOfTable : orm::kBeginOfTable);
        break;
      }
      rows.push_back(Values(c, record));
    }
    // A backward walk collects the last record first. Turning the list round lets both directions
    // be compared with the same expected rows.
    if (!forward) std::reverse(rows.begin(), rows.end());
    return rows;
  }
  // Builds a record with put field and inserts it.
  static uint16_t InsertValues(CursorObject* c, const std::vector<const char*>& values) {
    std::vector<char> record = Blank(c);
    // Values are matched to fields by position, counting from 1. The first refused value ends the
    // build and its code is returned, so nothing is inserted; fields without a value stay blank.
    for (size_t i = 0; i < values.size(); ++i) {
      const uint16_t code = c->ops->putField(c, static_cast<uint16_t>(i + 1), record.data(), values[i]);
      if (code != orm::kOk) return code;
    }
    return c->ops->insertRecord(c, 0, record.data(), 0, nullptr);
  }
};

// The id is a Char field too, so it can be compared as text, and 40 characters hold the longest
// text without a cut.
const char* kQuotingSchema =
    "[T]\r\nFiletype=Delimited\r\nDialect=CSV\r\nHeader=Yes\r\nDelimiter=\"\r\nSeparator=,\r\n"
    "Field1=id,Char,11,00\r\nField2=text,Char,40,00\r\nField3=note,Char,10,00\r\n";

// Records 4 and 8 hold a line end inside their text, one LF and one CR LF, and both must survive
// unchanged. The ten records therefore cover twelve lines, which makes counting lines instead of
// records show up as a wrong row.
const Rows kQuotingRows = {{"1", "plain", "a"},      {"2", "ha \"ha\" ha", "b"},   {"3", "a, b", "c"},
                           {"4", "two\nlines", "d"}, {"5", "  padded  ", "e"},     {"6", "", "f"},
                           {"7", "x\"", "g"},        {"8", "crlf\r\ninside", "h"}, {"9", "unquoted text", ""},
                           {"10", "aftertail", "i"}};

TEST_F(RealFiles, CsvQuotingReadsAsWritten) {
  CursorObject* c = OpenLogical(Fixture("quoting.csv"), kQuotingSchema, "FLATFILE");
  EXPECT_EQ(ReadRows(c, true), kQuotingRows);
  // Backwards, records spanning lines are found whole.
  EXPECT_EQ(ReadRows(c, false), kQuotingRows);
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(RealFiles, CsvMovesAndBookmarksStayOnRecords) {
  CursorObject* c = OpenLogical(Fixture("quoting.csv"), kQuotingSchema, "FLATFILE");
  std::vector<char> record(RecordSize(c));
  // The moves are traced by record number: 4 from before the first record reaches 4, 4 more reach
  // 8, and 3 back reach 5. Returning to the bookmark gives 4 again.
  ASSERT_EQ(c->ops->relativeRecord(c, 4, 0, record.data(), nullptr, 0, 0), orm::kOk);
  EXPECT_EQ(Values(c, record)[1], "two\nlines");
  orm::Bookmark mark{};
  ASSERT_EQ(c->ops->getBookmark(c, &mark), orm::kOk);
  ASSERT_EQ(c->ops->relativeRecord(c, 4, 0, record.data(), nullptr, 0, 0), orm::kOk);
  EXPECT_EQ(Values(c, record)[1], "crlf\r\ninside");
  ASSERT_EQ(c->ops->relativeRecord(c, -3, 0, record.data(), nullptr, 0, 0), orm::kOk);
  EXPECT_EQ(Values(c, record)[1], "  padded  ");
  ASSERT_EQ(c->ops->setToBookmark(c, &mark), orm::kOk);
  // Going to the bookmark only places the cursor; the record has to be fetched in a second call.
  ASSERT_EQ(c->ops->currentRecord(c, 0, record.data(), nullptr), orm::kOk);
  EXPECT_EQ(Values(c, record)[0], "4");
  // Relative moves count records, not lines: ten records in all.
  c->ops->setToBeginning(c);
  EXPECT_EQ(c->ops->relativeRecord(c, 10, 0, record.data(), nullptr, 0, 0), orm::kOk);
  EXPECT_EQ(Values(c, record)[0], "10");
  // The move passes the last record, so no record buffer is needed.
  EXPECT_EQ(c->ops->relativeRecord(c, 1, 0, nullptr, nullptr, 0, 0), orm::kEndOfTable);
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(RealFiles, ForwardAndBackwardAgreeOnAnyText) {
  // Records of random pieces, quotes unbalanced ones among them, over more
  // than one block: whatever the records are, both directions find the same.
  const char* pieces[] = {"a", ",", "\"", "\"\"", "\n", "\r\n", "\r", " ", "xyz", "\",\""};
  // A fixed seed gives the same data on every run, so a failure can be repeated. The piece is
  // picked from the upper bits because the low bits of such a generator repeat after a short
  // cycle.
  uint32_t seed = 12345;
  std::string data;
  while (data.size() < 9000) {
    seed = seed * 1103515245u + 12345u;
    data += pieces[(seed >> 16) % std::size(pieces)];
  }
  data += "\n";
  // An odd count of delimiters leaves the last record open to the end.
  if (std::count(data.begin(), data.end(), '"') % 2 == 0) data += "\"\nlast\n";
  for (const char* dialect : {"CSV", "Flat"}) {
    SCOPED_TRACE(dialect);
    const std::string schema =
        std::string("[T]\r\nFiletype=Delimited\r\nDialect=") + dialect +
        "\r\nDelimiter=\"\r\nSeparator=,\r\nField1=A,Char,250,00\r\nField2=B,Char,250,00\r\n";
    CursorObject* c = OpenLogical(data, schema, "FLATFILE");
    const Rows forward = ReadRows(c, true);
    // Two empty lists would agree as well, so the test first makes sure that a fair number of
    // records was found.
    EXPECT_GT(forward.size(), 10u);
    EXPECT_EQ(ReadRows(c, false), forward);
    EXPECT_EQ(Close(c), orm::kOk);
  }
}

TEST_F(RealFiles, CsvWithoutSchemaFromTheTypeName) {
  // The type name carries what a schema would say: the delimiter, the separator and then the
  // options, each after a plus sign.
  CursorObject* c = OpenLogical(Fixture("quoting.csv"), "", "FLATFILE-\"-,+csv+header+scan");
  EXPECT_EQ(Names(c), (std::vector<std::string>{"id", "text", "note"}));
  EXPECT_EQ(ReadRows(c), kQuotingRows);
  // The widths are the longest texts of each field.
  const std::vector<orm::FieldDesc> descs = Descs(c);
  // Widths count the text without its delimiters: 10 is the longest id, and unquoted text has 13
  // characters. The header line does not count, or the third field would be 4 wide for the name
  // note instead of 1.
  EXPECT_EQ(descs[0].units1, 2);
  EXPECT_EQ(descs[1].units1, 13);
  EXPECT_EQ(descs[2].units1, 1);
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(RealFiles, CsvWritesDelimitersDoubledAndLineEndsInside) {
  const char* schema =
      "[T]\r\nFiletype=Delimited\r\nDialect=CSV\r\nLineEnd=LF\r\nDelimiter=\"\r\nSeparator=,\r\n"
      "Field1=A,Char,20,00\r\nField2=B,Char,20,00\r\n";
  CursorObject* c = OpenLogical("", schema, "FLATFILE");
  // The values cover what needs care in CSV: delimiters inside and at the end, a separator inside
  // and at the start, a line end, and blanks at both ends.
  const Rows written = {{"say \"hi\"", "x,y"}, {"two\nlines", "  blanks  "}, {",lead", "end\""}};
  for (const auto& row : written) ASSERT_EQ(InsertValues(c, {row[0].c_str(), row[1].c_str()}), orm::kOk);
  EXPECT_EQ(ReadRows(c), written);
  EXPECT_EQ(Close(c), orm::kOk);
  // LF line ends and no end mark: a plain text file other tools read.
  EXPECT_EQ(FileText(), "\"say \"\"hi\"\"\",\"x,y\"\n\"two\nlines\",\"  blanks  \"\n\",lead\",\"end\"\"\"\n");
}

TEST_F(RealFiles, LfTablesReadAndWriteWithLf) {
  const char* fixed = "[T]\r\nFiletype=Fixed\r\nField1=NAME,Char,05,00,00\r\nField2=C,Char,01,00,05\r\n";
  CursorObject* c = OpenTable(Fixture("lf.txt"), fixed, "FLATFILE", kLogical);
  EXPECT_EQ(ReadRows(c), (Rows{{"ann", "x"}, {"bob", "y"}, {"carol", "z"}}));
  EXPECT_EQ(ReadRows(c, false), (Rows{{"ann", "x"}, {"bob", "y"}, {"carol", "z"}}));
  // The engine's fixed image still ends in CR LF.
  c->ops->setToBeginning(c);
  std::vector<char> record = Next(c);
  // The image holds 5 + 1 field bytes and CR LF, 8 in all, although the line in the file has only
  // 7 bytes.
  EXPECT_EQ(std::string(record.data(), 8), "ann  x\r\n");
  // Modify keeps the line's LF; insert appends with LF and no end mark.
  ASSERT_EQ(c->ops->putField(c, 1, record.data(), "anna"), orm::kOk);
  // Modify replaces the record the cursor stands on, the one Next has just read, so no other move
  // may come between the two.
  ASSERT_EQ(c->ops->modifyRecord(c, record.data(), 0, 0, nullptr), orm::kOk);
  ASSERT_EQ(InsertValues(c, {"dave", "w"}), orm::kOk);
  EXPECT_EQ(Close(c), orm::kOk);
  EXPECT_EQ(FileText(), "anna x\nbob  y\ncarolz\ndave w\n");
}

TEST_F(RealFiles, RoundTripsKeepEachLineEnd) {
  // The same records written into a new table with each line end, read
  // back, and read again after the file's line ends are swapped.
  struct Case {
    // Without a LineEnd entry the new table gets CR LF and the end mark 0x1A, just as with CRLF;
    // with LF there is no end mark.
    const char* lineEnd;
    const char* expected;
  } cases[] = {{"LineEnd=LF\r\n", "\"a\",\"b\"\n\"c\",\"d\"\n"},
               {"", "\"a\",\"b\"\r\n\"c\",\"d\"\r\n\x1a"},
               {"LineEnd=CRLF\r\n", "\"a\",\"b\"\r\n\"c\",\"d\"\r\n\x1a"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lineEnd);
    const std::string schema = std::string("[T]\r\nFiletype=Delimited\r\nDialect=CSV\r\n") + k.lineEnd +
                               "Delimiter=\"\r\nSeparator=,\r\nField1=A,Char,5,00\r\nField2=B,Char,5,00\r\n";
    CursorObject* c = OpenLogical("", schema, "FLATFILE");
    ASSERT_EQ(InsertValues(c, {"a", "b"}), orm::kOk);
    ASSERT_EQ(InsertValues(c, {"c", "d"}), orm::kOk);
    EXPECT_EQ(ReadRows(c), (Rows{{"a", "b"}, {"c", "d"}}));
    ASSERT_EQ(Close(c), orm::kOk);
    const std::string text = FileText();
    EXPECT_EQ(text, k.expected);
    std::string other;
    // Builds the same records with the other line end. CR and the end mark are dropped, which
    // turns CR LF into LF; if the text has no CR at all, one is put before each LF.
    for (char ch : text) {
      if (ch == '\r' || ch == '\x1a') continue;
      if (ch == '\n' && text.find('\r') == std::string::npos) other += '\r';
      other += ch;
    }
    c = OpenLogical(other, schema, "FLATFILE");
    EXPECT_EQ(ReadRows(c), (Rows{{"a", "b"}, {"c", "d"}}));
    // An insert follows the line end the data already has.
    ASSERT_EQ(InsertValues(c, {"e", "f"}), orm::kOk);
    ASSERT_EQ(Close(c), orm::kOk);
    // The line end found in the data wins over the schema. A table declared with LF whose file now
    // holds CR LF gets its new record with CR LF and an end mark.
    const bool lf = other.find('\r') == std::string::npos;
    EXPECT_EQ(FileText(), other + (lf ? "\"e\",\"f\"\n" : "\"e\",\"f\"\r\n\x1a"));
  }
}

TEST_F(RealFiles, TsvWithHeaderWithoutSchema) {
  // Nothing stands between the two dashes, so the table has no delimiter and the tab is its
  // separator.
  CursorObject* c = OpenLogical(Fixture("header.tsv"), "", "FLATFILE--\t+header+scan");
  EXPECT_EQ(Names(c), (std::vector<std::string>{"name", "city", "count"}));
  EXPECT_EQ(ReadRows(c), (Rows{{"Ada Lovelace", "London", "3"}, {"Alan", "Manchester", "12"}}));
  EXPECT_EQ(ReadRows(c, false), (Rows{{"Ada Lovelace", "London", "3"}, {"Alan", "Manchester", "12"}}));
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(RealFiles, TabsInASchemaWithDialect) {
  // The doubled backslash puts a backslash and a t into the schema file, two characters that the
  // driver must take as one tab.
  const char* schema =
      "[T]\r\nFiletype=Delimited\r\nDialect=Flat\r\nHeader=Yes\r\nSeparator=\\t\r\n"
      "Field1=N,Char,20,00\r\nField2=C,Char,20,00\r\nField3=K,Char,5,00\r\n";
  CursorObject* c = OpenLogical(Fixture("header.tsv"), schema, "FLATFILE");
  EXPECT_EQ(ReadRows(c), (Rows{{"Ada Lovelace", "London", "3"}, {"Alan", "Manchester", "12"}}));
  // The header line is never a record and never overwritten.
  ASSERT_EQ(InsertValues(c, {"Grace", "Arlington", "7"}), orm::kOk);
  EXPECT_EQ(Close(c), orm::kOk);
  // The new line uses the tab and the LF of the file and goes after the last record, leaving the
  // header bytes as they were.
  EXPECT_EQ(FileText(), Fixture("header.tsv") + "Grace\tArlington\t7\n");
}

TEST_F(RealFiles, HeaderNamesAreCutAndMadeUnique) {
  const std::string longName(40, 'n');
  CursorObject* c = OpenLogical("a,a,," + longName + ",a_2\n1,2,3,4,5\n", "", "FLATFILE--,+header");
  // The second a would become a_2, but the fifth column already has that name, so it becomes a_3.
  // An empty name is replaced by FIELD and its position, and 40 characters are cut to 31.
  EXPECT_EQ(Names(c), (std::vector<std::string>{"a", "a_3", "FIELD3", longName.substr(0, 31), "a_2"}));
  EXPECT_EQ(ReadRows(c), (Rows{{"1", "2", "3", "4", "5"}}));
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(RealFiles, EmptyTableWithHeaderGetsItsHeaderLine) {
  const char* schema =
      "[T]\r\nFiletype=Delimited\r\nDialect=CSV\r\nHeader=Yes\r\nLineEnd=LF\r\nDelimiter=\"\r\n"
      "Separator=,\r\nField1=First,Char,5,00\r\nField2=Second,Char,5,00\r\n";
  CursorObject* c = OpenLogical("", schema, "FLATFILE");
  ASSERT_EQ(InsertValues(c, {"a", "b"}), orm::kOk);
  EXPECT_EQ(ReadRows(c), (Rows{{"a", "b"}}));
  EXPECT_EQ(Close(c), orm::kOk);
  // The header line is made from the field names of the schema and delimited like any CSV text.
  // ReadRows above returned only the inserted record, so the header is not counted as one.
  EXPECT_EQ(FileText(), "\"First\",\"Second\"\n\"a\",\"b\"\n");
}

TEST_F(RealFiles, ByteOrderMarkIsNoData) {
  CursorObject* c = OpenLogical(Fixture("bom.csv"), "", "FLATFILE--,+header");
  // The names are compared whole, so mark bytes left in front of code would fail here.
  EXPECT_EQ(Names(c), (std::vector<std::string>{"code", "label"}));
  EXPECT_EQ(ReadRows(c), (Rows{{"1", "one"}, {"2", "two"}}));
  ASSERT_EQ(Close(c), orm::kOk);
  // Without a header the mark is not glued to the first field either, and
  // writing keeps it.
  c = OpenLogical(Fixture("bom.csv"), "", "FLATFILE--,");
  // Without the header option the first line is an ordinary record, which puts the mark directly
  // before its first value.
  EXPECT_EQ(ReadRows(c), (Rows{{"code", "label"}, {"1", "one"}, {"2", "two"}}));
  EXPECT_EQ(ReadRows(c, false), (Rows{{"code", "label"}, {"1", "one"}, {"2", "two"}}));
  ASSERT_EQ(InsertValues(c, {"3", "three"}), orm::kOk);
  EXPECT_EQ(Close(c), orm::kOk);
  EXPECT_EQ(FileText(), Fixture("bom.csv") + "3,three\n");
}

TEST_F(RealFiles, ScanLayoutLosesNothing) {
  // The first-line layout takes two fields from the first line; a scan finds
  // four, each as wide as its longest text.
  CursorObject* c = OpenLogical(Fixture("short_first.csv"), "", "FLATFILE--,");
  // The first line, a,b, has two fields, so the values 333 and 4444 of the second line have no
  // field in this layout.
  EXPECT_EQ(FieldCount(c), 2);
  ASSERT_EQ(Close(c), orm::kOk);
  c = OpenLogical(Fixture("short_first.csv"), "", "FLATFILE--,+scan");
  EXPECT_EQ(ReadRows(c), (Rows{{"a", "b", "", ""},
                               {"1", "22", "333", "4444"},
                               {"longer text here", "x", "", ""},
                               {"5", "", "", ""}}));
  std::vector<uint16_t> widths;
  for (const auto& d : Descs(c)) widths.push_back(d.units1);
  // The widths come from longer text here with 16 characters, 22, 333 and 4444. Lines with fewer
  // fields read as blank in the rest.
  EXPECT_EQ(widths, (std::vector<uint16_t>{16, 2, 3, 4}));
  // Starts at 9 so that the expected 0 can only come from the driver.
  uint16_t cut = 9;
  uint16_t length = 0;
  ASSERT_EQ(c->ops->getProperty(c, kPropTextsCut, &cut, 2, &length), orm::kOk);
  EXPECT_EQ(cut, 0);
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(RealFiles, ScanCutsLongTextsWithAFlag) {
  const std::string longText(300, 'x');
  CursorObject* c = OpenLogical("a,b\n" + longText + ",1\n", "", "FLATFILE--,+scan");
  // A text field is at most 255 wide, so 45 of the 300 characters are lost and the property
  // reports one cut text.
  EXPECT_EQ(Descs(c)[0].units1, 255);
  uint16_t cut = 0;
  uint16_t length = 0;
  ASSERT_EQ(c->ops->getProperty(c, kPropTextsCut, &cut, 2, &length), orm::kOk);
  EXPECT_EQ(cut, 1);
  // The count is read only; flushing is a property of its own.
  EXPECT_EQ(c->ops->setProperty(c, kPropTextsCut, 0, 0), orm::kNotSupported);
  EXPECT_NE(orm::kCursorPropertyFlush, kPropTextsCut);
  EXPECT_EQ(ReadRows(c)[1][0], longText.substr(0, 255));
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(RealFiles, FlatDialectRefusesTextsThatReadBackDifferently) {
  const char* schema =
      "[T]\r\nFiletype=Delimited\r\nDelimiter=\"\r\nSeparator=,\r\nField1=A,Char,10,00\r\n"
      "Field2=B,Char,10,00\r\n";
  CursorObject* c = OpenLogical("", schema, "FLATFILE");
  // The first two texts are refused because, written between delimiters, they would put a
  // delimiter right before a separator, which reads as the end of the field. A separator alone, or
  // delimiters elsewhere in the text, read back unchanged and are accepted.
  struct Case {
    const char* text;
    uint16_t expected;
  } cases[] = {{",abc", orm::kTextReadsBack},
               {"a\",b", orm::kTextReadsBack},
               {"a\rb", orm::kLineEndInText},
               {"a\nb", orm::kLineEndInText},
               {"a,b", orm::kOk},
               {"say \"hi\"", orm::kOk},
               {"end\"", orm::kOk}};
  for (const Case& k : cases) {
    std::vector<char> record = Blank(c);
    EXPECT_EQ(c->ops->putField(c, 1, record.data(), k.text), k.expected) << k.text;
    // A refused text is never inserted, so only the last three cases appear in the rows below.
    if (k.expected != orm::kOk) continue;
    ASSERT_EQ(c->ops->putField(c, 2, record.data(), "z"), orm::kOk);
    ASSERT_EQ(c->ops->insertRecord(c, 0, record.data(), 0, nullptr), orm::kOk);
  }
  EXPECT_EQ(ReadRows(c), (Rows{{"a,b", "z"}, {"say \"hi\"", "z"}, {"end\"", "z"}}));
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(RealFiles, RefusedPutLeavesTheRecordUsable) {
  const char* schema =
      "[T]\r\nFiletype=Delimited\r\nSeparator=,\r\nField1=A,Char,05,00\r\nField2=N,Long,02,00\r\n"
      "Field3=C,Char,05,00\r\n";
  CursorObject* c = OpenLogical("", schema, "FLATFILE");
  std::vector<char> record = Blank(c);
  ASSERT_EQ(c->ops->putField(c, 1, record.data(), "ab"), orm::kOk);
  // Five digits cannot fit the field's width of 2. The put fails, and the next one with 7 must
  // succeed on the same record.
  const int32_t tooWide = 12345;
  EXPECT_EQ(c->ops->putField(c, 2, record.data(), &tooWide), orm::kValueTooWide);
  const int32_t fits = 7;
  ASSERT_EQ(c->ops->putField(c, 2, record.data(), &fits), orm::kOk);
  ASSERT_EQ(c->ops->putField(c, 3, record.data(), "cd"), orm::kOk);
  ASSERT_EQ(c->ops->insertRecord(c, 0, record.data(), 0, nullptr), orm::kOk);
  EXPECT_EQ(Close(c), orm::kOk);
  // The line shows that the refused number left no trace and that the first field, put before it,
  // was kept.
  EXPECT_EQ(FileText(), "ab,7,cd\r\n\x1a");
}

TEST_F(RealFiles, NumberHoldingTheSeparatorIsRefusedUndelimited) {
  auto* context = static_cast<char*>(EngCurrentContext());
  // With a comma as decimal separator 1.5 is written as 1,5, which would read back as two fields
  // in a table without delimiters. The thousand separator changes too, so that the two stay
  // different.
  context[orm::context::kNumberFormat + orm::context::kDecimalSeparator] = ',';
  context[orm::context::kNumberFormat + orm::context::kThousandSeparator] = '.';
  const char* schema =
      "[T]\r\nFiletype=Delimited\r\nSeparator=,\r\nField1=F,Float,06,01\r\nField2=C,Char,05,00\r\n";
  CursorObject* c = OpenLogical("", schema, "FLATFILE");
  std::vector<char> record = Blank(c);
  const double value = 1.5;
  EXPECT_EQ(c->ops->putField(c, 1, record.data(), &value), orm::kTextReadsBack);
  // A null value makes the field blank, which is why the line starts directly with the separator.
  ASSERT_EQ(c->ops->putField(c, 1, record.data(), nullptr), orm::kOk);
  ASSERT_EQ(c->ops->putField(c, 2, record.data(), "x"), orm::kOk);
  EXPECT_EQ(Line(record), ",x\r\n");
  EXPECT_EQ(Close(c), orm::kOk);
  // Puts back both separators, since the context is not part of the cursor and closing the table
  // does not reset it.
  context[orm::context::kNumberFormat + orm::context::kDecimalSeparator] = '.';
  context[orm::context::kNumberFormat + orm::context::kThousandSeparator] = ',';
}

TEST_F(RealFiles, LineEndsInFixedRecordsAreRefused) {
  const char* fixed = "[T]\r\nFiletype=Fixed\r\nField1=A,Char,04,00,00\r\n";
  CursorObject* c = OpenLogical("abcd\r\n", fixed, "FLATFILE");
  std::vector<char> record = Blank(c);
  EXPECT_EQ(c->ops->putField(c, 1, record.data(), "a\nb"), orm::kLineEndInText);
  // Writes past putField straight into the image, so that insertRecord has to find the CR by
  // itself.
  std::memcpy(record.data(), "a\rbc", 4);
  EXPECT_EQ(c->ops->insertRecord(c, 0, record.data(), 0, nullptr), orm::kLineEndInText);
  EXPECT_EQ(Close(c), orm::kOk);
  EXPECT_EQ(FileText(), "abcd\r\n");
}

TEST_F(RealFiles, AppendsEndTheLastLineFirst) {
  // A delimited last line without line end, and a stray LF after a last
  // CR LF line: the new record is a line of its own, read back whole.
  const char* schema = "[T]\r\nFiletype=Delimited\r\nSeparator=,\r\nField1=A,Char,05,00\r\n";
  // Before the new record goes in, the open last line gets the line end the file already uses, and
  // a stray LF at the end is dropped. Otherwise new would be glued to two or follow an empty line.
  struct Case {
    const char* data;
    const char* expected;
  } cases[] = {{"one\r\ntwo", "one\r\ntwo\r\nnew\r\n\x1a"},
               {"one\r\ntwo\r\n\n", "one\r\ntwo\r\nnew\r\n\x1a"},
               {"one\ntwo", "one\ntwo\nnew\n"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.data);
    CursorObject* c = OpenLogical(k.data, schema, "FLATFILE");
    ASSERT_EQ(InsertValues(c, {"new"}), orm::kOk);
    EXPECT_EQ(ReadRows(c), (Rows{{"one"}, {"two"}, {"new"}}));
    EXPECT_EQ(Close(c), orm::kOk);
    EXPECT_EQ(FileText(), k.expected);
  }
}

TEST_F(RealFiles, WriteRecordsEndTheLastLineAndFollowTheTablesLineEnd) {
  const char* fixed = "[T]\r\nFiletype=Fixed\r\nField1=A,Char,03,00,00\r\n";
  // A record holding a line end is refused whole, before anything changes.
  CursorObject* c = OpenTable("one\ntwo", fixed, "FLATFILE", 0);
  // The first record is good and only the second holds an LF. The count of 0 and the unchanged
  // file show that the batch is checked as a whole before the first byte is written.
  const char broken[] = "abc\r\na\nb\r\n";
  uint32_t count = 2;
  EXPECT_EQ(c->ops->writeRecords(c, &count, broken, nullptr), orm::kLineEndInText);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(Close(c), orm::kOk);
  EXPECT_EQ(FileText(), "one\ntwo");

  c = OpenOrFail("t.txt", "FLATFILE", 0);
  // The caller's records end in CR LF, but the file uses LF and gets LF. The unfinished line two
  // is ended first.
  const char records[] = "abc\r\ndef\r\n";
  count = 2;
  ASSERT_EQ(c->ops->writeRecords(c, &count, records, nullptr), orm::kOk);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(Close(c), orm::kOk);
  EXPECT_EQ(FileText(), "one\ntwo\nabc\ndef\n");
}

TEST_F(RealFiles, RawReadRecordsSplitsLfAndCsvRecords) {
  CursorObject* c = OpenTable(Fixture("quoting.csv"), kQuotingSchema, "FLATFILE", 0);
  const uint16_t size = RecordSize(c);
  // Room for four records of full size, although the lines read here are shorter.
  std::vector<char> buffer(size * 4u + 1);
  uint32_t count = 4;
  c->ops->setToBeginning(c);
  ASSERT_EQ(c->ops->readRecords(c, &count, buffer.data(), 0, 0), orm::kOk);
  EXPECT_EQ(count, 4u);
  // The header is skipped; the fourth record holds a line end inside.
  EXPECT_EQ(std::string(buffer.data(), 15), "1,\"plain\",a\r\n2,");
  count = 1;
  ASSERT_EQ(c->ops->readRecords(c, &count, buffer.data(), 0, 0), orm::kOk);
  // The next call goes on at record 5, so the fourth record was taken as one although it covers
  // two lines.
  EXPECT_EQ(std::string(buffer.data(), 7), "5,\"  pa");
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(RealFiles, WrittenSchemaKeepsDialectHeaderTabAndLineEnd) {
  CursorObject* c = OpenLogical(Fixture("header.tsv"), "", "FLATFILE-\"-\t+csv+header+scan");
  ASSERT_EQ(c->ops->writeSchema(c, 0, 0, 0), orm::kOk);
  ASSERT_EQ(Close(c), orm::kOk);
  const std::string schema = dir_.Read("t.sch");
  // The tab must be written as a backslash and a t, the same form that a schema is read with.
  for (const char* key : {"Dialect=CSV\r\n", "Header=Yes\r\n", "LineEnd=LF\r\n", "Separator=\\t\r\n"})
    EXPECT_NE(schema.find(key), std::string::npos) << key;
  // The type name now carries no options, so dialect, header, separator and widths can only come
  // from the written schema.
  c = OpenLogical(Fixture("header.tsv"), schema, "FLATFILE");
  EXPECT_EQ(Names(c), (std::vector<std::string>{"name", "city", "count"}));
  EXPECT_EQ(ReadRows(c), (Rows{{"Ada Lovelace", "London", "3"}, {"Alan", "Manchester", "12"}}));
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(RealFiles, CsvUnderAMapAndAFilterRebuildsWholeTexts) {
  CursorObject* c = OpenLogical(Fixture("quoting.csv"), kQuotingSchema, "FLATFILE");
  // Field numbers follow the map from here on: field 1 is text, field 2 is id, and note can no
  // longer be reached. Only the names need to be filled in.
  orm::FieldDesc map[2]{};
  std::strcpy(map[0].name, "text");
  std::strcpy(map[1].name, "id");
  ASSERT_EQ(c->ops->setFieldMap(c, 2, map), orm::kOk);
  Rows rows = ReadRows(c);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"ha \"ha\" ha", "2"}));
  EXPECT_EQ(rows[3], (std::vector<std::string>{"two\nlines", "4"}));
  EXPECT_EQ(rows[7], (std::vector<std::string>{"crlf\r\ninside", "8"}));
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(RealFiles, FixedTableWithHeaderLine) {
  const char* fixed =
      "[T]\r\nFiletype=Fixed\r\nHeader=Yes\r\nLineEnd=LF\r\nField1=NAME,Char,05,00,00\r\n"
      "Field2=C,Char,01,00,05\r\n";
  CursorObject* c = OpenTable("NAME C\nann  x\nbob  y\n", fixed, "FLATFILE", kLogical);
  EXPECT_EQ(ReadRows(c), (Rows{{"ann", "x"}, {"bob", "y"}}));
  // Going backwards, the walk must stop before the header line, which is as wide as a record and
  // could pass for one.
  EXPECT_EQ(ReadRows(c, false), (Rows{{"ann", "x"}, {"bob", "y"}}));
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(RealFiles, CsvRecordLongerThanItsImageKeepsItsLaterFields) {
  const char* schema =
      "[T]\r\nFiletype=Delimited\r\nDialect=CSV\r\nDelimiter=\"\r\nSeparator=,\r\n"
      "Field1=A,Char,3,00\r\nField2=B,Char,3,00\r\n";
  // The first text is far wider than its field of 3. It is cut to xxx, but the reader must still
  // follow the line to its real end to find the second field, whose doubled delimiter counts as
  // one character.
  const std::string longText(40, 'x');
  CursorObject* c = OpenLogical("\"" + longText + "\",\"b\"\"c\"\r\nab,cd\r\n", schema, "FLATFILE");
  EXPECT_EQ(ReadRows(c), (Rows{{"xxx", "b\"c"}, {"ab", "cd"}}));
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(RealFiles, OpenWithScanAndHeaderFaultSweep) {
  dir_.Write("t.txt", Fixture("quoting.csv"));
  CursorObject* opened = nullptr;
  const int32_t live = EngHostLiveBlocks();
  testing_support::SweepAllocations(
      [&] { return Open("t.txt", &opened, "FLATFILE-\"-,+csv+header+scan", kLogical); },
      [&](uint16_t code) {
        // An allocation can fail in the driver or in the engine, and each has its own code for it.
        // Any other code would mean that the cause was lost on the way.
        EXPECT_TRUE(code == orm::kNoMemory || code == orm::kEngNoMemory) << code;
        EXPECT_EQ(opened, nullptr);
        EXPECT_EQ(EngHostLiveBlocks(), live);
      },
      [&](int32_t) {
        EXPECT_EQ(Names(opened), (std::vector<std::string>{"id", "text", "note"}));
        EXPECT_EQ(Close(opened), orm::kOk);
        EXPECT_EQ(EngHostLiveBlocks(), live);
      });
}

// Where a record image's line ends, by the plain rule: the first CR LF, LF
// (or, in a table of CR lines, CR) outside delimited fields; a CR alone
// elsewhere is a line end inside the text.
struct ImageEnd {
  // Also 0 for an empty line, so only whole tells whether a line end was found.
  size_t text = 0;
  size_t whole = 0;  // 0: no line end
  bool stray = false;
};
// Scans at most limit bytes. For a, CR, LF the result is text 1 and whole 3.
ImageEnd ImageEndByBytes(const char* image, size_t limit, bool quoting, bool crEnds) {
  ImageEnd out;
  bool inside = false;
  for (size_t i = 0; i < limit; ++i) {
    const char c = image[i];
    // A doubled delimiter switches the state twice and so leaves it as it was; no special case is
    // needed.
    if (quoting && c == '"') inside = !inside;
    if (inside || (c != '\n' && c != '\r')) continue;
    // A CR that is not followed by LF within the limit ends the line only in a table of CR lines.
    // Elsewhere it is noted and the search goes on, so a stray CR and a line end can both be
    // reported.
    if (c == '\r' && (i + 1 >= limit || image[i + 1] != '\n') && !crEnds) {
      out.stray = true;
      continue;
    }
    out.text = i;
    // CR LF counts as one line end of two bytes, even in a table of CR lines.
    out.whole = c == '\r' && i + 1 < limit && image[i + 1] == '\n' ? i + 2 : i + 1;
    return out;
  }
  return out;
}

// Every image of up to six bytes of text, separators, delimiters and line
// ends, inserted one by one and then written in one batch of all the lines
// that are accepted, in both dialects and under each line end: the codes
// and the bytes written follow the plain rule.
// In a table of CR lines, lines ending in CR alone are written as they
// are, none taking the first byte of the next.
TEST_F(RealFiles, WriteRecordsOfCrLines) {
  CursorObject* c = OpenTable("x\r", "", "FLATFILE-\"-,", 0);
  uint32_t count = 3;
  ASSERT_EQ(c->ops->writeRecords(c, &count, "a\rb,c\rd\r", nullptr), orm::kOk);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(Close(c), orm::kOk);
  EXPECT_EQ(FileText(), "x\ra\rb,c\rd\r\x1a");
}

TEST_F(RealFiles, RecordImagesEndWhereTheirLineEnds) {
  std::vector<std::string> images{""};
  // Each round appends the five characters to every image of the round before, the range from to
  // to. It ends with length 6, after 1 + 5 + 25 + 125 + 625 + 3125 + 15625 = 19531 images.
  for (size_t from = 0; images.back().size() < 6;) {
    const size_t to = images.size();
    for (size_t i = from; i < to; ++i)
      for (char c : {'a', ',', '"', '\r', '\n'}) images.push_back(images[i] + c);
    from = to;
  }
  for (const bool csv : {false, true}) {
    for (const std::string lineEnd : {"\r\n", "\n", "\r"}) {
      SCOPED_TRACE(std::string(csv ? "csv " : "flat ") + (lineEnd == "\n"   ? "LF"
                                                          : lineEnd == "\r" ? "CR"
                                                                            : "CRLF"));
      const std::string schema =
          std::string("[T]\r\nFiletype=Delimited\r\n") + (csv ? "Dialect=CSV\r\n" : "") +
          "Delimiter=\"\r\nSeparator=,\r\nField1=A,Char,20,00\r\nField2=B,Char,20,00\r\n";
      // The table starts with one line, because the line end in the data decides how new records
      // are written.
      CursorObject* c = OpenTable("x" + lineEnd, schema);
      const bool crEnds = lineEnd == "\r";
      std::string expected = "x" + lineEnd;
      std::string batch;  // the accepted lines, each as the image holds it
      std::vector<char> record(RecordSize(c));
      for (const std::string& image : images) {
        // The rest of the image is blanks, which are neither delimiters nor line ends, so the
        // outcome depends on the copied bytes alone.
        std::fill(record.begin(), record.end(), ' ');
        std::memcpy(record.data(), image.data(), image.size());
        const ImageEnd end = ImageEndByBytes(record.data(), record.size() - 1, csv, crEnds);
        // A missing line end outranks a stray CR: an image with a lone CR and nothing after it
        // that ends the line is an invalid argument, not a line end in the text.
        const uint16_t want = end.whole == 0 ? orm::kInvalidArgument
                              : end.stray    ? orm::kLineEndInText
                                             : orm::kOk;
        ASSERT_EQ(c->ops->insertRecord(c, 0, record.data(), 0, nullptr), want)
            << testing::PrintToString(image);
        if (want != orm::kOk) continue;
        // The file gets the text before the line end and then the table's own line end; bytes
        // after it are ignored. An empty line is written as a single separator, two blank fields.
        expected += (end.text == 0 ? std::string(",") : image.substr(0, end.text)) + lineEnd;
        if (end.text != 0 && end.whole <= image.size()) batch += image.substr(0, end.whole);
      }
      // Repeated, so that the batch takes more than one transfer.
      ASSERT_FALSE(batch.empty());
      // Grows past 65535 bytes. The copy keeps the original, since appending the batch to itself
      // would double it on each turn.
      for (const std::string once = batch; batch.size() <= 0xFFFF;) batch += once;
      uint32_t lines = 0;
      bool sameEnds = true;
      std::string written;
      for (size_t at = 0; at < batch.size(); ++lines) {
        // Splits the joined batch again with the same limit as for a single record, shortened near
        // the end to the bytes that are left. This gives the record count that writeRecords needs.
        const ImageEnd end = ImageEndByBytes(
            batch.data() + at, std::min<size_t>(record.size() - 1, batch.size() - at), csv, crEnds);
        ASSERT_NE(end.whole, 0u);
        ASSERT_FALSE(end.stray);
        sameEnds = sameEnds && batch.compare(at + end.text, end.whole - end.text, lineEnd) == 0;
        // Each line is expected with the table's line end, whatever it came with: a line ending in
        // LF is written with CR LF in a CR LF table.
        written += batch.substr(at, end.text) + lineEnd;
        at += end.whole;
      }
      uint32_t count = lines;
      ASSERT_EQ(c->ops->writeRecords(c, &count, batch.data(), nullptr), orm::kOk);
      EXPECT_EQ(count, lines);
      expected += sameEnds ? batch : written;
      EXPECT_EQ(Close(c), orm::kOk);
      // Tables with CR LF or CR lines are closed with the end mark, those with LF lines are not.
      EXPECT_EQ(FileText(), expected + (lineEnd == "\n" ? "" : "\x1a"));
    }
  }
}

}  // namespace
