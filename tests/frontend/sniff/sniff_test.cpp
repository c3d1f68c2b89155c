// The sniffer on the real-world fixtures: what it finds, the schema it
// writes, and the table that schema opens, read through the driver field by
// field as the file plainly holds it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "orm/client_context.h"
#include "orm/services.h"
#include "sniff.h"

namespace {

using orm::CursorObject;
using Rows = std::vector<std::vector<std::string>>;

// Each accepted sample is written into the fixture's directory, sniffed there, and checked first
// as a sniff::Result. ReadWithSchema then turns that result into a schema file, opens the table
// through the driver and returns its records as text rows to compare with literals. So a wrong
// width, type or separator shows twice, in the description and in the rows. SniffOk has to come
// first for a name, since it puts the data file where the schema and the cursor expect it. The
// last test covers refused input and the protection of an existing schema.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(ORM_TABLE_DATA) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Sniff : public testing_support::DriverFixture {
 protected:
  // The checks here are EXPECTs, so a failed sniff is reported and the test still goes on with
  // whatever the result holds.
  sniff::Result SniffOk(const std::string& name, const std::string& data,
                        const sniff::Options& options = {}) {
    dir_.Write(name, data);
    sniff::Result result;
    std::string error;
    EXPECT_EQ(sniff::SniffFile(dir_.File(name), options, &result, &error), orm::kOk) << error;
    return result;
  }
  // Joins name, type and width, as in "id:Long:11". Offsets and decimals are left out, so tests
  // that depend on them look at r.fields directly.
  static std::vector<std::string> Describe(const sniff::Result& r) {
    std::vector<std::string> out;
    for (const auto& f : r.fields) out.push_back(f.name + ":" + f.type + ":" + std::to_string(f.width));
    return out;
  }
  // Writes the schema beside the file, opens the table with it and reads
  // every field of every record as text.
  Rows ReadWithSchema(const std::string& name, const sniff::Result& result) {
    std::string error;
    // Overwrite is false, so a name can be read back only once in a test: a second call would meet
    // the schema written by the first and get kSchemaExists.
    EXPECT_EQ(sniff::WriteSchemaFile(dir_.File(name), result, false, &error), orm::kOk) << error;
    CursorObject* c = nullptr;
    EXPECT_EQ(Open(name, &c, "FLATFILE", 0), orm::kOk);
    Rows rows;
    // A failed open has been reported above; returning no rows avoids using a null cursor.
    if (c == nullptr) return rows;
    orm::CursorProperties props{};
    c->ops->getProperties(c, &props);
    std::vector<char> record(props.recordBufferSize);
    // Any result but kOk ends the loop, so a record that cannot be read shows up as missing rows
    // in the caller's comparison.
    while (c->ops->nextRecord(c, 0, record.data(), nullptr) == orm::kOk) {
      std::vector<std::string> row;
      // The driver counts fields from 1 and result.fields from 0, hence the n - 1 below.
      for (uint16_t n = 1; n <= props.fieldCount; ++n) {
        std::vector<char> value(400, '\0');
        uint16_t blank = 0;
        EXPECT_EQ(c->ops->getField(c, n, record.data(), value.data(), &blank), orm::kOk);
        // A blank field and an empty text both become "", so the expected rows cannot tell them
        // apart.
        std::string text = blank ? "" : std::string(value.data());
        // Physical mode right-justifies numbers into their width.
        if (result.fields[n - 1].type != "Char") text.erase(0, text.find_first_not_of(' '));
        row.push_back(text);
      }
      rows.push_back(row);
    }
    EXPECT_EQ(Close(c), orm::kOk);
    return rows;
  }
};

TEST_F(Sniff, QuotingCsv) {
  const sniff::Result r = SniffOk("q.csv", Fixture("quoting.csv"));
  EXPECT_EQ(r.separator, ',');
  EXPECT_EQ(r.delimiter, '"');
  EXPECT_TRUE(r.csv);
  EXPECT_TRUE(r.header);
  // The line end is that of the records: the lone LF inside "two\nlines" must not change it.
  EXPECT_EQ(r.lineEnd, "CRLF");
  // Records are counted, not lines: the header is left out, and the values of records 4 and 8 that
  // contain line ends do not split them.
  EXPECT_EQ(r.records, 10u);
  // Char widths come from the longest value: "unquoted text" has 13 characters, more than the 12
  // of "crlf\r\ninside".
  EXPECT_EQ(Describe(r), (std::vector<std::string>{"id:Long:11", "text:Char:13", "note:Char:1"}));
  // Read back through the driver as Python's csv module reads the file.
  const Rows expected = {{"1", "plain", "a"},      {"2", "ha \"ha\" ha", "b"},   {"3", "a, b", "c"},
                         {"4", "two\nlines", "d"}, {"5", "  padded  ", "e"},     {"6", "", "f"},
                         {"7", "x\"", "g"},        {"8", "crlf\r\ninside", "h"}, {"9", "unquoted text", ""},
                         {"10", "aftertail", "i"}};
  EXPECT_EQ(ReadWithSchema("q.csv", r), expected);
}

TEST_F(Sniff, TheExampleFile) {
  std::ifstream in(std::string(ORM_EXAMPLES) + "/people.csv", std::ios::binary);
  const sniff::Result r = SniffOk("people.csv", std::string(std::istreambuf_iterator<char>(in), {}));
  EXPECT_EQ(r.lineEnd, "LF");
  EXPECT_TRUE(r.header);
  // The note width of 38 counts the inner quotes once each, as in the value read back, not doubled
  // as in CSV text. The joined values, written year first with hyphens, stay Char.
  EXPECT_EQ(Describe(r), (std::vector<std::string>{"name:Char:13", "city:Char:10", "joined:Char:10",
                                                   "visits:Long:11", "note:Char:38"}));
  EXPECT_EQ(
      ReadWithSchema("people.csv", r),
      (Rows{{"Ada Lovelace", "London", "1843-09-05", "3", "wrote the first program, on paper"},
            {"Hopper, Grace", "Arlington", "1952-05-01", "12", "said \"it is easier to ask forgiveness\""},
            {"Alan Turing", "Manchester", "1950-10-01", "7", ""}}));
}

TEST_F(Sniff, TsvWithHeaderAndLf) {
  const sniff::Result r = SniffOk("h.tsv", Fixture("header.tsv"));
  EXPECT_EQ(r.separator, '\t');
  // Zero stands for no delimiter found.
  EXPECT_EQ(r.delimiter, 0);
  EXPECT_TRUE(r.header);
  EXPECT_EQ(r.lineEnd, "LF");
  EXPECT_EQ(Describe(r), (std::vector<std::string>{"name:Char:12", "city:Char:10", "count:Long:11"}));
  const std::string schema = sniff::SchemaText(r, "H");
  // The schema spells the tab as a backslash and the letter t, not as a raw tab byte.
  EXPECT_NE(schema.find("Separator=\\t\r\n"), std::string::npos);
  EXPECT_NE(schema.find("LineEnd=LF\r\n"), std::string::npos);
  EXPECT_EQ(ReadWithSchema("h.tsv", r),
            (Rows{{"Ada Lovelace", "London", "3"}, {"Alan", "Manchester", "12"}}));
}

TEST_F(Sniff, ByteOrderMarkAndShortFirstLine) {
  sniff::Result r = SniffOk("b.csv", Fixture("bom.csv"));
  EXPECT_TRUE(r.byteOrderMark);
  // The first name must be plain "code"; mark bytes left in front of it would fail here.
  EXPECT_EQ(Describe(r), (std::vector<std::string>{"code:Long:11", "label:Char:3"}));
  EXPECT_EQ(ReadWithSchema("b.csv", r), (Rows{{"1", "one"}, {"2", "two"}}));

  // Every record counts for the field count and the widths; no header here,
  // since the first line's texts are among nothing typed and names repeat.
  sniff::Options noHeader;
  noHeader.header = 0;
  r = SniffOk("s.csv", Fixture("short_first.csv"), noHeader);
  // The first line has only two fields; FIELD4 exists because of the single value 4444 in the
  // second record. The width 16 comes from "longer text here" in the third.
  EXPECT_EQ(Describe(r), (std::vector<std::string>{"FIELD1:Char:16", "FIELD2:Char:2", "FIELD3:Long:11",
                                                   "FIELD4:Long:11"}));
  EXPECT_EQ(ReadWithSchema("s.csv", r), (Rows{{"a", "b", "", ""},
                                              {"1", "22", "333", "4444"},
                                              {"longer text here", "x", "", ""},
                                              {"5", "", "", ""}}));
}

TEST_F(Sniff, TypesFollowTheClientsFormats) {
  auto* context = static_cast<uint8_t*>(EngCurrentContext());
  context[orm::context::kDateFormat + orm::context::kDateOrder] = 1;  // day-month-year
  // 31/12/2024 is a date only with the day first, so the Date type depends on the context byte set
  // above. The last record ends in an empty label, which leaves that column Char with width 1.
  const sniff::Result r = SniffOk("t.csv",
                                  "when,amount,ok,count,label\n"
                                  "31/12/2024,1.25,Y,3,a\n"
                                  "01/02/2025,-2.5e3,no,-40,\n");
  EXPECT_EQ(Describe(r), (std::vector<std::string>{"when:Date:10", "amount:Float:20", "ok:Bool:2",
                                                   "count:Long:11", "label:Char:1"}));
  // Two decimals come from 1.25; -2.5e3 shows only one.
  EXPECT_EQ(r.fields[1].decimals, 2);
  context[orm::context::kDateFormat + orm::context::kDateOrder] = 0;
}

TEST_F(Sniff, FixedWidthColumns) {
  // The number column starts at 6 because of 100 in the last record; 12 starts at 7 and the lone 7
  // at 8. The names thus take columns 0 to 5 and are read back with their padding, "ann   ".
  const sniff::Result r = SniffOk("f.txt", "ann    12  x\nbobby   7  y\ncarl  100  z\n");
  EXPECT_TRUE(r.fixed);
  // An ASSERT, because the lines below index three fields.
  ASSERT_EQ(r.fields.size(), 3u);
  EXPECT_EQ(r.fields[0].offset, 0);
  EXPECT_EQ(r.fields[1].offset, 6);
  EXPECT_EQ(r.fields[2].offset, 11);
  EXPECT_EQ(r.fields[1].type, "Long");
  EXPECT_EQ(ReadWithSchema("f.txt", r),
            (Rows{{"ann   ", "12", "x"}, {"bobby ", "7", "y"}, {"carl  ", "100", "z"}}));
}

TEST_F(Sniff, RefusesWhatIsNoTable) {
  struct Case {
    const char* name;
    const char* data;  // null: not written
    // The length is given since the binary sample contains a zero byte, where a plain C string
    // would end: "a,b\n" and three more bytes make 7.
    size_t length;
    uint16_t expected;
  } cases[] = {{"missing.csv", nullptr, 0, orm::kEngFileNotFound},
               {"empty.csv", "\n\n", 2, orm::kSniffEmpty},
               {"binary.csv", "a,b\n\0\1\2", 7, orm::kSniffBinary}};
  for (const Case& k : cases) {
    if (k.data != nullptr) dir_.Write(k.name, std::string(k.data, k.length));
    sniff::Result r;
    std::string error;
    EXPECT_EQ(sniff::SniffFile(dir_.File(k.name), {}, &r, &error), k.expected) << k.name;
    EXPECT_FALSE(error.empty());
  }
  // An existing schema is kept unless the overwrite is asked for.
  const sniff::Result r = SniffOk("x.csv", "a,b\n1,2\n");
  dir_.Write("x.sch", "[X]\r\n");
  std::string error;
  EXPECT_EQ(sniff::WriteSchemaFile(dir_.File("x.csv"), r, false, &error), orm::kSchemaExists);
  EXPECT_EQ(dir_.Read("x.sch"), "[X]\r\n");
  EXPECT_EQ(sniff::WriteSchemaFile(dir_.File("x.csv"), r, true, &error), orm::kOk);
  // The 25 characters are 5 for "[X]\r\n" and 20 for the Filetype line, which the old file did not
  // have.
  EXPECT_EQ(dir_.Read("x.sch").substr(0, 25), "[X]\r\nFiletype=Delimited\r\n");
}

}  // namespace
