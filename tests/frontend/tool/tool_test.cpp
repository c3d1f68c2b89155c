// The flatfile tool end to end: run as a process over copies of the example
// tables and small fixtures, its output compared exactly.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ToolResult;

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"customers.txt", "customers.sch", "orders.txt", "orders.sch"})
      fs::copy_file(fs::path(ORM_EXAMPLES) / name, fs::path(dir_.path()) / name);
    winIni_ = dir_.File("win.ini");
  }
  ToolResult Run(const std::vector<std::string>& args, const std::string& input = {}) {
    // The directory is passed twice: once for the captured streams and once as the tool's working
    // directory.
    return testing_support::RunTool(FLATFILE_TOOL, args, dir_.path(), dir_.path(), input,
                                    {{"ORMIX_WININI", winIni_}});
  }
  // A copy of the customers schema for another table name.
  void SchemaFor(const std::string& base, const char* from = "customers") {
    // The schema must exist and hold its section in capitals; if the section were not found,
    // replace would throw.
    std::string text = dir_.Read(std::string(from) + ".sch");
    std::string section = "[" + std::string(from) + "]";
    // toupper is undefined for negative values, hence the cast to unsigned char.
    for (char& c : section) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string upper = base;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The section has to carry the new table's name: a copy for dmy changes [CUSTOMERS] to [DMY]
    // and keeps the fields.
    text.replace(text.find(section), section.size(), "[" + upper + "]");
    dir_.Write(base + ".sch", text);
  }

  testing_support::TempDir dir_;
  std::string winIni_;
};

TEST_F(ToolTest, ShowPrintsValuesInColumnsFromTheFieldWidths) {
  const ToolResult r = Run({"show", "customers.txt", "--limit", "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Columns are as wide as the field or its heading, whichever is longer: NAME takes its 20
  // characters, while ACTIVE, one byte in the file, takes the six of its heading. Numbers are
  // right-aligned.
  EXPECT_EQ(r.out,
            "CUSTNO  NAME                  CITY             BALANCE     ACTIVE  BORN\n"
            "------  --------------------  ---------------  ----------  ------  ----------\n"
            "     1  Ada Lovelace          London              1250.50  true    1815-12-10\n"
            "     2  Charles Babbage       London               -75.25  true    1791-12-26\n");
}

TEST_F(ToolTest, MovesFieldsAndFilters) {
  struct Case {
    // The whole standard output, headings included; the second argument is the table, which labels
    // a failure.
    std::vector<std::string> args;
    std::string out;
  };
  // Backward with offset 1 skips the last order and shows the two before it, nearest the end
  // first. Several -w must hold together: AMOUNT > 12.5 drops the manual at exactly 12.50, and the
  // second filter drops the semaphore. The two balances below 1 are -75.25 and 0; the blank one is
  // not counted as zero. A filter that matches nothing still prints the headings and exits with 0.
  const Case cases[] = {
      {{"show", "orders.txt", "--backward", "--offset", "1", "-n", "2", "--fields", "ITEM,AMOUNT"},
       "ITEM                            AMOUNT\n------------------------------  ----------\n"
       "Semaphore                             7.25\nCOBOL manual                         12.50\n"},
      // A text field of a fixed table: an engine filter expression.
      {{"show", "customers.txt", "--where", "CITY = London", "-f", "NAME"},
       "NAME\n--------------------\nAda Lovelace\nCharles Babbage\n"},
      // A number and a date in the client's format; the filter field need not be shown.
      {{"show", "customers.txt", "-w", "BALANCE >= 4210.1", "-w", "BORN < 01/01/1937", "-f", "CUSTNO"},
       "CUSTNO\n------\n     3\n    10\n"},
      // A delimited table.
      {{"show", "orders.txt", "-w", "AMOUNT > 12.5", "-w", "ITEM <> Semaphore", "-f", "ORDERNO"},
       "ORDERNO\n--------\n    1001\n    1004\n"},
      {{"count", "orders.txt", "-w", "ORDERED >= 1959-12-01"}, "3\n"},
      {{"count", "customers.txt"}, "10\n"},
      // A blank field passes only a test for blank.
      {{"show", "customers.txt", "-w", "BALANCE = ''", "-f", "NAME"},
       "NAME\n--------------------\nFrances Allen\n"},
      {{"count", "customers.txt", "-w", "BALANCE <> ''"}, "9\n"},
      {{"count", "customers.txt", "-w", "BALANCE < 1"}, "2\n"},
      {{"show", "customers.txt", "-f", "NAME", "-w", "NAME = Nobody"}, "NAME\n--------------------\n"},
  };
  for (const Case& c : cases) {
    const ToolResult r = Run(c.args);
    EXPECT_EQ(r.status, 0) << c.args[1] << " " << r.err;
    EXPECT_EQ(r.out, c.out) << c.args[1];
  }
}

// On a delimited table a filter reads the field it names without a field
// list: the rows are those of the same filter with every field listed.
TEST_F(ToolTest, WhereOnADelimitedTableNeedsNoFieldList) {
  // Two of the three lines have Paris, and one of those has a third field below 5, which gives the
  // counts 2 and 1 in the last two cases.
  dir_.Write("people.txt", "\"ann\",\"Paris\",7\r\n\"bob\",\"Rome\",12\r\n\"cid\",\"Paris\",3\r\n");
  struct Case {
    std::vector<std::string> args;  // the table and its settings
    // Every field of the table in file order, so that listing them should print the same as no
    // list.
    std::string fields;
    std::vector<std::string> wheres;
    std::string count;
  };
  // In the third case three orders pass the date, but "Semaphore" sorts after "S", so two remain.
  const Case cases[] = {
      {{"orders.txt"}, "ORDERNO,CUSTNO,ITEM,AMOUNT,ORDERED", {"ITEM = Semaphore"}, "1\n"},
      {{"orders.txt"}, "ORDERNO,CUSTNO,ITEM,AMOUNT,ORDERED", {"AMOUNT > 12.5", "ITEM <> Semaphore"}, "2\n"},
      {{"orders.txt"}, "ORDERNO,CUSTNO,ITEM,AMOUNT,ORDERED", {"ORDERED >= 1959-12-01", "ITEM < S"}, "2\n"},
      {{"people.txt", "--separator", ",", "--delimiter", "\""},
       "FIELD1,FIELD2,FIELD3",
       {"FIELD2 = Paris"},
       "2\n"},
      {{"people.txt", "--dialect", "csv"}, "FIELD1,FIELD2,FIELD3", {"FIELD2 = Paris", "FIELD3 < 5"}, "1\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> plain = {"show", c.args[0]};
    // The first element of args is already in place as the table; what follows it are settings.
    plain.insert(plain.end(), c.args.begin() + 1, c.args.end());
    for (const std::string& w : c.wheres) plain.insert(plain.end(), {"-w", w});
    std::vector<std::string> listed = plain;
    listed.insert(listed.end(), {"-f", c.fields});
    // The two runs differ in the field list alone, so a difference in their output comes from
    // reading a field that was not asked for.
    const ToolResult a = Run(plain), b = Run(listed);
    EXPECT_EQ(a.status, 0) << c.wheres[0] << " " << a.err;
    EXPECT_EQ(a.out, b.out) << c.wheres[0];
    // The same arguments work for count, which pins the number of rows; equal outputs alone could
    // both be wrong.
    plain[0] = "count";
    EXPECT_EQ(Run(plain).out, c.count) << c.wheres[0];
  }
}

TEST_F(ToolTest, FieldsListsTheLayout) {
  // A delimited table's offsets are where its filter image holds each field.
  const ToolResult r = Run({"fields", "orders.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Each offset is the sum of the widths before it: 0, 8, 8+6 = 14, 14+30 = 44, 44+10 = 54.
  EXPECT_EQ(r.out,
            "No   Name                  Type       Width  Decimals  Offset\n"
            "-------------------------------------------------------------\n"
            "1    ORDERNO               LONG           8         0       0\n"
            "2    CUSTNO                NUMERIC        6         0       8\n"
            "3    ITEM                  CHARACTER     30         0      14\n"
            "4    AMOUNT                FLOAT         10         2      44\n"
            "5    ORDERED               DATE          10         0      54\n"
            "\nDelimited table, 5 fields\n");
  // Without schema: the fields made from the first line.
  dir_.Write("plain.txt", "abc,de\r\nx,y\r\n");
  // The separator has to be given because there is no schema to hold it; with it, abc,de makes two
  // fields.
  const ToolResult plain = Run({"fields", "plain.txt", "--separator", ","});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.out.find("FIELD2"), std::string::npos) << plain.out;
}

TEST_F(ToolTest, ExportQuotesAsRfc4180AndWritesJsonTypes) {
  ToolResult r = Run({"export", "orders.txt", "-n", "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Quotes appear just where the text holds a comma. Dates come out as year-month-day and amounts
  // with the field's two decimals, whatever format the file uses.
  EXPECT_EQ(r.out,
            "ORDERNO,CUSTNO,ITEM,AMOUNT,ORDERED\r\n"
            "1001,1,\"Difference engine, model 2\",350.00,1822-06-14\r\n"
            "1002,3,COBOL manual,12.50,1959-12-01\r\n");
  r = Run({"export", "customers.txt", "--format", "json", "-w", "CUSTNO = 8"});
  EXPECT_EQ(r.status, 0) << r.err;
  // A blank BALANCE becomes null, not 0 or an empty text, and numbers and logical values go
  // unquoted.
  EXPECT_EQ(r.out,
            "[\n  {\"CUSTNO\": 8, \"NAME\": \"Frances Allen\", \"CITY\": \"Peru\", \"BALANCE\": null, "
            "\"ACTIVE\": true, \"BORN\": \"1932-08-04\"}\n]\n");
  r = Run({"export", "orders.txt", "--format", "tsv", "-n", "1", "-f", "ITEM,ORDERED"});
  // Tabs separate the values here, so the comma needs no quotes; lines end in LF, not in CR LF as
  // for CSV.
  EXPECT_EQ(r.out, "ITEM\tORDERED\nDifference engine, model 2\t1822-06-14\n");
}

TEST_F(ToolTest, ExportThenImportGivesTheSameTable) {
  for (const char* table : {"customers", "orders"}) {
    const std::string copy = std::string(table) + "2";
    ASSERT_EQ(Run({"export", std::string(table) + ".txt", "-o", "out.csv"}).status, 0);
    // The copy needs a schema under its own name before the import, which here gets no field list.
    SchemaFor(copy, table);
    // Without --year4 yes a date such as 1959-12-01 would be written as 12/01/59, and the byte
    // comparison below would fail.
    const ToolResult imported = Run({"import", copy + ".txt", "out.csv", "--year4", "yes"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    // Compares the values; the check on the file itself follows, since different bytes can read as
    // equal values.
    EXPECT_EQ(Run({"export", copy + ".txt"}).out, dir_.Read("out.csv")) << table;
    // Record for record the same lines; the driver adds its end mark.
    std::string written = dir_.Read(copy + ".txt");
    // back() on an empty text is undefined, so emptiness is tested first. One mark is removed and
    // nothing else, so a doubled one would still fail.
    if (!written.empty() && written.back() == '\x1A') written.pop_back();
    EXPECT_EQ(written, dir_.Read(std::string(table) + ".txt")) << table;
  }
}

TEST_F(ToolTest, CheckNamesEveryValueThatDoesNotRead) {
  SchemaFor("bad");
  dir_.Write("bad.txt",
             "     1Ada Lovelace        London            1250.50T12/10/1815\r\n"
             "     4Alan Turing         Wilmslow           12x.50Q13/45/1912\r\n"
             "     5Edsger Dijkstra     Nuenen             312.75T05/11/1930\r\n");
  const ToolResult r = Run({"check", "bad.txt"});
  // A status of 1 reports that values do not read, although the check itself ran to its end.
  EXPECT_EQ(r.status, 1);
  // The three bad values are on the second line. The driver stops 12x.50 at the x and yields
  // 12.00, so the report tells what a plain read would show; the date has no such value to name.
  EXPECT_EQ(r.out,
            "bad.txt:2: BALANCE: '12x.50': not a number in the client's number format (the driver reads it "
            "as 12.00)\n"
            "bad.txt:2: ACTIVE: 'Q': not a logical value (T, F, Y or N) (the driver reads it as false)\n"
            "bad.txt:2: BORN: '13/45/1912': not a date in the client's date format\n"
            "3 of the values in 3 records do not read\n");
  // A delimited line: texts quoted as the line holds them.
  SchemaFor("badorders", "orders");
  dir_.Write("badorders.txt", "1001,1,\"Rope, 72 KB\",1x2.00,02/30/1970\r\n");
  const ToolResult delimited = Run({"check", "badorders.txt"});
  EXPECT_EQ(delimited.status, 1);
  // The quoted comma does not split ITEM, so AMOUNT is still the fourth value. 02/30/1970 has the
  // right form but is no day of the calendar.
  EXPECT_EQ(
      delimited.out,
      "badorders.txt:1: AMOUNT: '1x2.00': not a number in the client's number format (the driver reads it "
      "as 1.00)\n"
      "badorders.txt:1: ORDERED: '02/30/1970': not a date in the client's date format\n"
      "2 of the values in 1 records do not read\n");
  // One customer has a blank BALANCE, so this also shows that a blank counts as a value that
  // reads.
  const ToolResult good = Run({"check", "customers.txt"});
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.out, "10 records, every value reads\n");
}

TEST_F(ToolTest, CreateAppendAndRefuseWhatDoesNotFit) {
  // A field is given as name:type:width, with .decimals after the width for a float; the date gets
  // its width of 10 by itself.
  ToolResult r = Run({"create", "people.txt", "--fields", "ID:long:4,NAME:char:8,BORN:date,PAY:float:7.2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir_.Read("people.sch"),
            "[PEOPLE]\r\nFiletype=Fixed\r\nField1=ID,Long Integer,04,00,00\r\nField2=NAME,Char,08,00,04\r\n"
            "Field3=BORN,Date,10,00,12\r\nField4=PAY,Float,07,02,22\r\n");
  // Each argument is one CSV record. The quotes keep the comma inside the name, a date may be
  // written year first or in the client's format, and the last empty value stores a blank PAY.
  r = Run({"append", "people.txt", "1,Ada,1815-12-10,12.5", "2,\"Bo, B\",12/01/1959,"});
  EXPECT_EQ(r.status, 0) << r.err;
  // With no record among the arguments, the records come from standard input.
  r = Run({"append", "people.txt"}, "3,Cy,,1.25\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string before = dir_.Read("people.txt");
  // A record is 4+8+10+7 = 29 bytes before its line end. 1815 keeps four digits, 1959 is shortened
  // to 59 and padded to the field's width, and numbers are right-aligned.
  EXPECT_EQ(before,
            "   1Ada     12/10/1815  12.50\r\n   2Bo, B   12/01/59         \r\n   3Cy                   "
            "1.25\r\n\x1A");
  struct Bad {
    std::string record, mentions;
  };
  // A value is refused, not cut, when it is wider than its field, has too many decimals or is not
  // of the type: 12345 is five digits for a width of 4. An extra value is refused by count.
  const Bad bad[] = {
      {"4,Much too long", "field NAME: 'Much too long' is longer than the field's 8 characters"},
      {"12345,x", "field ID: '12345' does not fit its field (width 4)"},
      {"5,x,yesterday", "field BORN: 'yesterday' is not a value of its type"},
      {"6,x,,1,2", "5 values for 4 fields"},
      // The driver would read the leading part of these.
      {"1.5,x", "field ID: '1.5' is not a value of its type"},
      {"0x10,x", "field ID: '0x10' is not a value of its type"},
      {"7,x,,12.345", "field PAY: '12.345' has more decimals than the field's 2"}};
  for (const Bad& b : bad) {
    r = Run({"append", "people.txt", b.record});
    EXPECT_EQ(r.status, 1) << b.record;
    // The message names the field and quotes the value, so the mistake can be found in a long
    // record.
    EXPECT_NE(r.err.find(b.mentions), std::string::npos) << r.err;
  }
  // Compared after the whole list, so a single record that slipped through would show.
  EXPECT_EQ(dir_.Read("people.txt"), before) << "nothing is cut or half written";
  EXPECT_EQ(Run({"create", "people.txt", "--fields", "A:char:1"}).status, 1) << "an existing table stays";
}

TEST_F(ToolTest, CreatesADelimitedTable) {
  const ToolResult r = Run({"create", "tags.txt", "-f", "TAG:char:10,N:long:5", "--separator", ";"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(dir_.Read("tags.sch").find("Filetype=Delimited\r\nSeparator=;\r\n"), std::string::npos);
  ASSERT_EQ(Run({"append", "tags.txt", "red,1"}).status, 0);
  // Records are given with commas whatever the table's own separator is; the driver writes the
  // semicolon. The text stays bare, as no delimiter was set.
  EXPECT_EQ(dir_.Read("tags.txt"), "red;1\r\n\x1A");
  // The same from a whole type name; and a CSV table with a header line.
  ASSERT_EQ(Run({"create", "same.txt", "-f", "TAG:char:10,N:long:5", "--type", "FLATFILE--;"}).status, 0);
  EXPECT_NE(dir_.Read("same.sch").find("Filetype=Delimited\r\nSeparator=;\r\n"), std::string::npos);
  // The tab is passed as a backslash and a t, and the schema keeps that spelling, while the data
  // file holds the real character.
  ASSERT_EQ(Run({"create", "csv.txt", "-f", "TAG:char:10,N:long:5", "--dialect", "csv", "-s", "\\t",
                 "--header", "yes", "--line-end", "lf"})
                .status,
            0);
  EXPECT_NE(dir_.Read("csv.sch").find("Filetype=Delimited\r\nDelimiter=\"\r\nSeparator=\\t\r\nDialect=CSV\r\n"
                                      "Header=Yes\r\nLineEnd=LF\r\n"),
            std::string::npos)
      << dir_.Read("csv.sch");
  ASSERT_EQ(Run({"append", "csv.txt", "a \"b\",2"}).status, 0);
  // The header line stands before the first record. Quotes inside the text are doubled and the
  // text is enclosed, and this CSV file gets LF line ends and no end mark.
  EXPECT_EQ(dir_.Read("csv.txt"), "TAG\tN\n\"a \"\"b\"\"\"\t2\n");
}

TEST_F(ToolTest, TablesWithoutSchema) {
  dir_.Write("tabs.txt", "a\tb c\r\n1\t2\r\n");
  ToolResult r = Run({"export", "tabs.txt", "-s", "\\t", "--format", "json"});
  // Without a schema the fields are texts, so 1 and 2 are quoted in the JSON output.
  EXPECT_EQ(r.out,
            "[\n  {\"FIELD1\": \"a\", \"FIELD2\": \"b c\"},\n  {\"FIELD1\": \"1\", \"FIELD2\": \"2\"}\n]\n")
      << r.err;
  // A .csv file opens as CSV with its names in the first line; import makes
  // a new table from it with the fields given.
  dir_.Write("data.csv", "\xEF\xBB\xBFx,y\r\n\"q, r\",2\r\n");
  r = Run({"import", "new.txt", "data.csv", "--fields", "x:char:5,y:long:3"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Equal headings show that the byte order mark at the start of data.csv did not become part of
  // the name x.
  EXPECT_EQ(Run({"export", "data.csv"}).out, Run({"export", "new.txt"}).out);
  // The text is padded to 5 and the number right-aligned in 3, so three blanks stand between them.
  EXPECT_EQ(dir_.Read("new.txt"), "q, r   2\r\n\x1A");
  // Without a header line the columns go in field order.
  r = Run({"import", "new.txt", "-", "--no-header"}, "s,3\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // The second import found new.txt in place and added to it: one record from data.csv and one
  // from standard input.
  EXPECT_EQ(Run({"count", "new.txt"}).out, "2\n");
  // Blanks a CSV file holds inside its quotes are the text's own.
  dir_.Write("padded.csv", "a,b\n\"  padded  \",x\nplain,\"y \"\n");
  r = Run({"export", "padded.csv", "--format", "json"});
  EXPECT_EQ(r.out, "[\n  {\"a\": \"  padded  \", \"b\": \"x\"},\n  {\"a\": \"plain\", \"b\": \"y \"}\n]\n")
      << r.err;
}

TEST_F(ToolTest, ClientFormatsFromFlagsOverWinIni) {
  // Gives dmy.txt the customers layout, so BALANCE and BORN lie at known places in its single
  // record.
  SchemaFor("dmy");
  dir_.Write("dmy.txt", "     1Ada Lovelace        London            1250,50T10.12.1815\r\n");
  // WIN.INI says day-month-year with dots and a decimal comma; a flag wins over it.
  dir_.Write("win.ini", "[intl]\r\niDate=1\r\nsDate=.\r\nsDecimal=,\r\nsThousand=.\r\n");
  ToolResult r = Run({"export", "dmy.txt", "-f", "BALANCE,BORN"});
  // Day first, 10.12.1815 is the tenth of December; the output uses the neutral forms, with a
  // decimal point and the year first.
  EXPECT_EQ(r.out, "BALANCE,BORN\r\n1250.50,1815-12-10\r\n") << r.err;
  r = Run({"export", "dmy.txt", "-f", "BORN", "--dateorder", "mdy"});
  // The flag changes the order alone: the dots still come from WIN.INI, and the same text now
  // reads as the twelfth of October.
  EXPECT_EQ(r.out, "BORN\r\n1815-10-12\r\n") << r.err;
  // The formats of WIN.INI apply to check as well, so the comma in 1250,50 is no error here.
  EXPECT_EQ(Run({"check", "dmy.txt"}).status, 0);
  EXPECT_EQ(Run({"check", "dmy.txt", "--decimal", "."}).status, 1) << "1250,50 is no number then";
}

TEST_F(ToolTest, CommandLineConventions) {
  struct Case {
    std::vector<std::string> args;
    // 2 for a command line that is wrong in itself, 1 for a request that fails once the table is
    // involved.
    int status;
    std::string out, err;  // texts the streams must hold
  };
  // A filter with no known operator is a wrong command line and gives 2, while BALANCE > abc gives
  // 1, because it takes the field's type to tell that abc is no number.
  const Case cases[] = {
      {{"--help"}, 0, "Subcommands:", ""},
      {{"show", "--help"}, 0, "--where", ""},
      {{"--version"}, 0, "flatfile ", ""},
      {{"show", "customers.txt", "--colour"}, 2, "", "--colour"},
      {{"show", "--limit", "abc", "customers.txt"}, 2, "", "--limit: 'abc' is not a whole number"},
      {{"show", "customers.txt", "--dateorder", "myd"},
       2,
       "",
       "dateorder: 'myd' is not one of mdy, dmy, ymd"},
      {{"show", "customers.txt", "--where", "BALANCE ~ 3"}, 2, "", "is not FIELD OP VALUE"},
      {{"show", "customers.txt", "--fields", "NAME,AGE"}, 1, "", "no field 'AGE'"},
      {{"count", "customers.txt", "--where", "BALANCE > abc"},
       1,
       "",
       "BALANCE: 'abc' is not a value of its type"},
      {{"frobnicate"}, 2, "", "'frobnicate' is not a verb"},
      {{"show", "missing.txt"}, 1, "", "missing.txt: no schema, or data file missing (0x2728): no data file"},
  };
  for (const Case& c : cases) {
    const ToolResult r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args.back() << "\n" << r.err;
    // An empty expected text is found in any output, so a case can leave a stream unchecked.
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  // A directory under a table's name exists but is no data file, and has to fail with a plain
  // error status.
  fs::create_directory(dir_.File("folder.txt"));
  EXPECT_EQ(Run({"show", "folder.txt"}).status, 1);
}

TEST_F(ToolTest, SchemaWorksOutAndWritesASchema) {
  dir_.Write("sales.csv", "region,units,day\r\nnorth,12,03/01/2024\r\nsouth,7,03/02/2024\r\n");
  ToolResult r = Run({"schema", "sales.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("[SALES]\r\n"), std::string::npos) << r.out;
  // The type comes from the values: 12 and 7 make units a whole number. The field keeps the case
  // of the heading, while the section name is in capitals.
  EXPECT_NE(r.out.find("Field2=units,Long,11,00,00\r\n"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir_.File("sales.sch"))) << "printing writes nothing";
  r = Run({"schema", "sales.csv", "--write"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The dates come out year first, which shows that the written schema made day a date and is used
  // when the table is opened again.
  EXPECT_EQ(Run({"export", "sales.csv", "-f", "region,day"}).out,
            "region,day\r\nnorth,2024-03-01\r\nsouth,2024-03-02\r\n");
  r = Run({"schema", "sales.csv", "--write"});
  // The schema written two runs earlier is what makes this one fail.
  EXPECT_EQ(r.status, 1) << "an existing schema stays without --force";
  EXPECT_EQ(Run({"schema", "nowhere.csv"}).status, 1);
}

TEST_F(ToolTest, DescribeShowsTheEngineWordsOnlyWhenVerbose) {
  const ToolResult plain = Run({"describe"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.out.find("Driver FLATFILE"), std::string::npos) << plain.out;
  // The absence is tested as well, since finding the word in the verbose text alone would not show
  // that the plain text leaves it out.
  EXPECT_EQ(plain.out.find("W116"), std::string::npos);
  EXPECT_NE(Run({"describe", "--verbose"}).out.find("W116"), std::string::npos);
}

TEST_F(ToolTest, DeepAndRelativePaths) {
  fs::path deep = dir_.path();
  // Four folder names of 30 letters each, from a's to d's, nested in one another.
  for (int i = 0; i < 4; ++i) deep /= std::string(30, static_cast<char>('a' + i));
  fs::create_directories(deep);
  for (const char* name : {"orders.txt", "orders.sch"}) fs::copy_file(dir_.File(name), deep / name);
  const std::string relative = fs::relative(deep / "orders.txt", dir_.path()).string();
  // Three slashes join the 120 letters, and /orders.txt adds 11, so the path has 134 characters;
  // the assertion keeps the test from losing its point if the names get shorter.
  ASSERT_GT(relative.size(), 81u);
  EXPECT_EQ(Run({"count", relative}).out, "4\n");
  // The second half uses the absolute path, longer still, and goes through create, append and
  // show.
  const ToolResult created = Run({"create", (deep / "new.txt").string(), "-f", "A:char:3"});
  EXPECT_EQ(created.status, 0) << created.err;
  // The schema belongs beside its table, not in the working directory.
  EXPECT_TRUE(fs::exists(deep / "new.sch"));
  EXPECT_EQ(Run({"append", (deep / "new.txt").string(), "abc"}).status, 0);
  EXPECT_EQ(Run({"show", (deep / "new.txt").string()}).out, "A\n---\nabc\n");
}

TEST_F(ToolTest, TextColumnsAlignByDisplayWidth) {
  dir_.Write("names.sch",
             "[NAMES]\r\nFiletype=Fixed\r\nField1=NAME,Char,06,00,00\r\nField2=N,Number,02,00,06\r\n");
  // Field widths count bytes: the first name takes 4 bytes and two blanks, the second fills all 6
  // bytes with two characters.
  dir_.Write("names.txt", "Zo\xC3\xAB   1\r\n\xE6\x9D\xB1\xE4\xBA\xAC 2\r\n");
  // Padding counts columns on the screen. The first name is 3 columns wide and gets three blanks,
  // the second is 4 wide and gets two, so the numbers line up although the byte lengths differ.
  EXPECT_EQ(Run({"show", "names.txt"}).out,
            "NAME    N\n------  --\nZo\xC3\xAB      1\n\xE6\x9D\xB1\xE4\xBA\xAC     2\n");
}

TEST_F(ToolTest, ACopiedToolSaysWhereItLookedForItsLibraries) {
  const fs::path lonely = fs::path(dir_.path()) / "bin" / "flatfile";
  fs::create_directories(lonely.parent_path());
  fs::copy_file(FLATFILE_TOOL, lonely);
  // RunTool is called directly because the program and its environment differ from those of Run.
  // The child inherits the other variables, so LD_LIBRARY_PATH is emptied to keep an inherited one
  // from helping the search.
  ToolResult r = testing_support::RunTool(lonely.string(), {"count", "orders.txt"}, dir_.path(), dir_.path(),
                                          {}, {{"LD_LIBRARY_PATH", ""}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot load the engine library libormix01.so"), std::string::npos) << r.err;
  // The folder tried is lib beside the bin folder that holds the program, and the error gives the
  // full path.
  EXPECT_NE(r.err.find((fs::path(dir_.path()) / "lib" / "libormix01.so").string() + ": not there"),
            std::string::npos)
      << r.err;
  r = testing_support::RunTool(lonely.string(), {"count", "orders.txt"}, dir_.path(), dir_.path(), {},
                               {{"FLATFILE_LIB_DIR", ORM_LIB_DIR}});
  // The same copy works once FLATFILE_LIB_DIR names the folder, so the libraries were the one
  // thing it lacked.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "4\n");
  // A library folder without the SQLite extension: the error names it.
  const fs::path partial = fs::path(dir_.path()) / "partial";
  fs::create_directories(partial);
  for (const char* name : {"libormix01.so", "libormflt01.so", "libormkrb01.so", "libormcs01.so"})
    fs::create_symlink(fs::path(ORM_LIB_DIR) / name, partial / name);
  // SELECT 1 reads no table, so the failure comes from loading the extension and not from the
  // query.
  r = testing_support::RunTool(lonely.string(), {"sql", "SELECT 1", "orders.txt"}, dir_.path(), dir_.path(),
                               {}, {{"FLATFILE_LIB_DIR", partial.string()}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot load the SQLite extension " + (partial / "libflatfile.so").string()),
            std::string::npos)
      << r.err;
}

TEST_F(ToolTest, SqlOverTheNamedTables) {
  ToolResult r =
      Run({"sql", "SELECT c.NAME, o.AMOUNT FROM customers c JOIN orders o USING (CUSTNO) ORDER BY 2",
           "customers.txt", "orders.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Here widths come from the result: NAME is 17 wide for Margaret Hamilton, not the field's 20.
  // Amounts print as SQLite gives them, 12.5 and not 12.50, and sort as numbers, as text would put
  // 12.5 before 7.25.
  EXPECT_EQ(r.out,
            "NAME               AMOUNT\n-----------------  ------\nEdsger Dijkstra      7.25\n"
            "Grace Hopper         12.5\nAda Lovelace          350\nMargaret Hamilton    5120\n");
  r = Run({"sql", "SELECT ITEM, ORDERED FROM orders WHERE ORDERNO = 1001", "orders.txt", "--format", "csv"});
  EXPECT_EQ(r.out, "ITEM,ORDERED\r\n\"Difference engine, model 2\",1822-06-14\r\n");
  r = Run({"sql", "SELECT count(*) AS n FROM orders", "orders.txt", "--format", "json"});
  // The table goes by its file name without the ending, and a count stays a number in JSON.
  EXPECT_EQ(r.out, "[\n  {\"n\": 4}\n]\n");
  r = Run({"sql", "SELECT nope FROM orders", "orders.txt"});
  EXPECT_EQ(r.status, 1);
  // SQLite's own message has to reach the user, as it names the column at fault.
  EXPECT_NE(r.err.find("no such column: nope"), std::string::npos) << r.err;
}

}  // namespace
