// The schema reader against small schema files: format words, the format,
// delimiter, separator and language keys with their alternatives, the field
// items, the field key sequence, where the schema file is looked for, and
// the layout it hands to the builder.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "layout_fixture.h"
#include "orm/result_codes.h"
#include "orm/type_codes.h"
#include "schema/schema_reader.h"

namespace {

using layout_test::LayoutTest;

// Read writes the entries as T.sch, under a section named like the table, and runs the reader on
// cursor_; the tests then check what it left in cursor_ and file_. The rows of a test share both
// records, so state that could hide a mistake is reset before a read.
class SchemaReaderTest : public LayoutTest {
 protected:
  // Reads the section [T] with the given entries as the schema of T.txt.
  uint16_t Read(const std::string& entries, uint16_t* count = nullptr) {
    uint16_t ignored = 0;
    std::string table = WriteSchema("T", "[T]\r\n" + entries);
    return schema::ReadSchema(cursor_, table.c_str(), count != nullptr ? count : &ignored);
  }
};

TEST_F(SchemaReaderTest, FormatWordsSelectFixedByPrefix) {
  // The first three letters decide, in either case: Fixedwidth counts as fixed, while fi is too
  // short and falls to delimited.
  const struct {
    const char* word;
    uint16_t fixed;
  } rows[] = {
      {"Fixed", 1},     {"FIXED", 1}, {"fix", 1},   {"FIX", 1},      {"Fixedwidth", 1}, {"fixed-length", 1},
      {"Delimited", 0}, {"CSV", 0},   {"comma", 0}, {"Variable", 0}, {"fi", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.word);
    // 7 is neither answer, so a reader that left the field alone would fail the row.
    cursor_->fixedFormat = 7;
    ASSERT_EQ(Read(std::string("Filetype=") + row.word + "\nSeparator=,\nField1=A,Char,5\n"), orm::kOk);
    EXPECT_EQ(cursor_->fixedFormat, row.fixed);
  }
}

// The cursor starts with the delimiter and separator of a type name; the
// rows show which keys replace them and which are never read.
TEST_F(SchemaReaderTest, FormatKeysAndAlternatives) {
  // The short keys del, sep and tt stand in when the long ones are missing, and a filled Filetype
  // wins over tt. Only the first character counts, so ;x gives a semicolon; no delimiter gives a
  // zero byte. A missing separator fails the read after the delimiter was stored. Fixed tables and
  // formats taken from tt leave both characters as they were, and without a format nothing is
  // changed.
  const struct {
    const char* entries;
    uint16_t result;
    uint16_t fixed;
    char delimiter;
    char separator;
  } rows[] = {
      {"Filetype=Delimited\nDelimiter=\"\nSeparator=,\n", orm::kOk, 0, '"', ','},
      {"Filetype=Delimited\ndel='\nsep=;\n", orm::kOk, 0, '\'', ';'},
      {"Filetype=Delimited\nDelimiter=\ndel=\nSeparator=;x\n", orm::kOk, 0, '\0', ';'},
      {"Filetype=Delimited\nDelimiter=\"\n", orm::kSchemaIncomplete, 0, '"', '|'},
      {"Filetype=Fixed\nDelimiter=\"\nSeparator=,\n", orm::kOk, 1, '~', '|'},
      {"Filetype=\ntt=Fixed\n", orm::kOk, 1, '~', '|'},
      {"tt=Delimited\n", orm::kOk, 0, '~', '|'},
      {"Filetype=Delimited\ntt=Fixed\nSeparator=,\n", orm::kOk, 0, '\0', ','},
      {"Delimiter=\"\nSeparator=,\n", orm::kNoSchema, 7, '~', '|'},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.entries);
    // None of 7, ~ and | occurs in the entries, so finding one afterwards shows that the reader
    // did not store that value.
    cursor_->fixedFormat = 7;
    cursor_->delimiter = '~';
    cursor_->separator = '|';
    EXPECT_EQ(Read(std::string(row.entries) + "Field1=A,Char,5\n"), row.result);
    EXPECT_EQ(cursor_->fixedFormat, row.fixed);
    EXPECT_EQ(cursor_->delimiter, row.delimiter);
    EXPECT_EQ(cursor_->separator, row.separator);
  }
}

TEST_F(SchemaReaderTest, LanguageKeysAndDefault) {
  // CharSet wins over Language Driver unless it is empty. With Filetype but no language key the
  // file still leaves the default handle: the collation is ASCII as before, and only langIsDefault
  // shows the difference. A format taken from tt leaves CharSet unread, and an unknown name fails
  // the read with the default handle in place.
  const struct {
    const char* entries;
    uint16_t result;
    uint16_t isDefault;
    orm::Collation collation;
  } rows[] = {
      {"Filetype=Fixed\nCharSet=latin1\n", orm::kOk, 0, orm::kCollationLatin1},
      {"Filetype=Fixed\nLanguage Driver=ascii_ci\n", orm::kOk, 0, orm::kCollationAsciiCi},
      {"Filetype=Fixed\nCharSet=latin1\nLanguage Driver=ascii_ci\n", orm::kOk, 0, orm::kCollationLatin1},
      {"Filetype=Fixed\nCharSet=\nLanguage Driver=ascii_ci\n", orm::kOk, 0, orm::kCollationAsciiCi},
      {"Filetype=Fixed\n", orm::kOk, 0, orm::kCollationAscii},
      {"tt=Fixed\nCharSet=latin1\n", orm::kOk, 1, orm::kCollationAscii},
      {"Filetype=Fixed\nCharSet=klingon\n", orm::kEngUnknownLanguage, 1, orm::kCollationAscii},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.entries);
    // Without this the tt row would still find langIsDefault at 0, with the handle of the row
    // before it.
    ResetLanguage();
    EXPECT_EQ(Read(std::string(row.entries) + "Field1=A,Char,5\n"), row.result);
    EXPECT_EQ(file_->langIsDefault, row.isDefault);
    EXPECT_EQ(FileCollation(), row.collation);
    if (row.isDefault) {
      EXPECT_EQ(file_->langDriver, defaultLanguage_);
    }
  }
}

// One field entry each, read under the delimiter apostrophe.
TEST_F(SchemaReaderTest, FieldItems) {
  // Empty items are skipped, not counted, so ,,A,,Date,,8 reads as A, Date, 8; a blank item does
  // count and gives a character field. Number is numeric with 10,0 but float with 10,2. Leading
  // blanks before a type are ignored, yet Time with a trailing blank becomes a timestamp, as Times
  // does. A name loses one quote at each end, even an unmatched pair, and is cut to 31 characters.
  const struct {
    const char* value;
    uint16_t result;
    const char* name;
    uint16_t type;
    uint16_t width;
    uint16_t decimals;
    uint16_t offset;
  } rows[] = {
      {"CUSTNO,Number,06,00,00", orm::kOk, "CUSTNO", orm::kNumeric, 6, 0, 0},
      {"AMOUNT,Number,10,2,0", orm::kOk, "AMOUNT", orm::kFloat, 10, 2, 0},
      {"AMOUNT,Number,10,0,0", orm::kOk, "AMOUNT", orm::kNumeric, 10, 0, 0},
      {"AMOUNT,Money,10,2,0", orm::kOk, "AMOUNT", orm::kFloat, 10, 2, 0},
      {"A,,Char", orm::kOk, "A", orm::kCharacter, 0, 0, 0},
      {",,A,,Date,,8", orm::kOk, "A", orm::kDate, 8, 0, 0},
      {"A,Char,10,0,5,7", orm::kOk, "A", orm::kCharacter, 10, 0, 7},
      {"A,Char", orm::kOk, "A", orm::kCharacter, 0, 0, 0},
      {"A,Char,  12,  3", orm::kOk, "A", orm::kCharacter, 12, 3, 0},
      {"\"NAME\",Char,30", orm::kOk, "NAME", orm::kCharacter, 30, 0, 0},
      {"'NAME',Char,30", orm::kOk, "NAME", orm::kCharacter, 30, 0, 0},
      {"\"NAME',Char", orm::kOk, "NAME", orm::kCharacter, 0, 0, 0},
      {"\"\"NAME\"\",Char", orm::kOk, "\"NAME\"", orm::kCharacter, 0, 0, 0},
      {"A B ,Char", orm::kOk, "A B ", orm::kCharacter, 0, 0, 0},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,Char", orm::kOk, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234",
       orm::kCharacter, 0, 0, 0},
      {"A,TimeStamp", orm::kOk, "A", orm::kTimestamp, 0, 0, 0},
      {"A,tx", orm::kOk, "A", orm::kTimestamp, 0, 0, 0},
      {"A,TIME", orm::kOk, "A", orm::kTime, 0, 0, 0},
      {"A,  time,8", orm::kOk, "A", orm::kTime, 8, 0, 0},
      {"A,Time ,8", orm::kOk, "A", orm::kTimestamp, 8, 0, 0},
      {"A,Times", orm::kOk, "A", orm::kTimestamp, 0, 0, 0},
      {"A,Yes/No", orm::kOk, "A", orm::kCharacter, 0, 0, 0},
      {"A,Bool,1", orm::kOk, "A", orm::kLogical, 1, 0, 0},
      {"A,  Date", orm::kOk, "A", orm::kDate, 0, 0, 0},
      {"A,Float,12,4", orm::kOk, "A", orm::kFloat, 12, 4, 0},
      {"A,Integer", orm::kOk, "A", orm::kNumeric, 0, 0, 0},
      {"A,Long Integer", orm::kOk, "A", orm::kLong, 0, 0, 0},
      {"A, ,4", orm::kOk, "A", orm::kCharacter, 4, 0, 0},
      {"A,Xyz", orm::kOk, "A", orm::kCharacter, 0, 0, 0},
      {"A", orm::kMalformed, "", 0, 0, 0, 0},
      {",,,", orm::kMalformed, "", 0, 0, 0, 0},
      // Numbers beyond 16 bits would be read as 32767: refused.
      {"A,Char,32767,0,0", orm::kOk, "A", orm::kCharacter, 32767, 0, 0},
      {"A,Char,32768,0,0", orm::kOutOfRange, "", 0, 0, 0, 0},
      {"A,Char,4,0,40000", orm::kOutOfRange, "", 0, 0, 0, 0},
      {"A,Char,4,99999999999,0", orm::kOutOfRange, "", 0, 0, 0, 0},
      {"A,Char,4,0,-40000", orm::kOutOfRange, "", 0, 0, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    // This must stop the test on a mismatch, because the checks below read ownPhysical[0], which a
    // wrongly refused row need not have filled.
    ASSERT_EQ(Read(std::string("Filetype=Delimited\nDelimiter='\nSeparator=,\nField1=") + row.value + "\n"),
              row.result);
    if (row.result != orm::kOk) continue;
    const orm::FieldDesc& field = cursor_->ownPhysical[0];
    EXPECT_EQ(field.number, 1);
    EXPECT_STREQ(field.name, row.name);
    EXPECT_EQ(field.type, row.type);
    EXPECT_EQ(field.units1, row.width);
    EXPECT_EQ(field.length, row.width);
    EXPECT_EQ(field.units2, row.decimals);
    EXPECT_EQ(field.offset, row.offset);
  }
}

// The apostrophe encloses a name only when it is the table's delimiter.
TEST_F(SchemaReaderTest, NameKeepsQuotesThatAreNotTheDelimiter) {
  // A fixed table reads no delimiter and the cursor came zero-filled, so the apostrophe is an
  // ordinary character here.
  ASSERT_EQ(Read("Filetype=Fixed\nField1='NAME',Char,5\n"), orm::kOk);
  EXPECT_STREQ(cursor_->ownPhysical[0].name, "'NAME'");
}

TEST_F(SchemaReaderTest, FieldKeysRunUntilTheFirstMissing) {
  // A gap ends the sequence: with Field3 missing, Field4 is not reached and the count is 2. An
  // empty value acts like a missing key, so Field1= hides the Field2 behind it, and a schema
  // without fields is incomplete.
  const struct {
    const char* entries;
    uint16_t result;
    uint16_t count;
  } rows[] = {
      {"Field1=A,Char,5\nField2=B,Char,5,0,5\nField4=D,Char,5,0,10\n", orm::kOk, 2},
      {"field1=A,Char,5\nFIELD2=B,Char,5,0,5\nfIeLd3=C,Char,5,0,10\n", orm::kOk, 3},
      {"Field2=B,Char,5\n", orm::kSchemaIncomplete, 0},
      {"Field1=\nField2=B,Char,5\n", orm::kSchemaIncomplete, 0},
      {"", orm::kSchemaIncomplete, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.entries);
    uint16_t count = 0;
    EXPECT_EQ(Read(std::string("Filetype=Fixed\n") + row.entries, &count), row.result);
    EXPECT_EQ(count, row.count);
    if (row.result == orm::kOk) {
      EXPECT_EQ(cursor_->fieldCount, row.count);
    }
  }
}

// The schema lies beside the data file under the table path's own letter
// case; only the extension changes. Sections match in any case.
TEST_F(SchemaReaderTest, SchemaFileBesideTheTable) {
  // The dot in the directory name must not pass for the start of an extension: cut there,
  // data.v1/ORDERS would lead to data.sch.
  std::filesystem::create_directory(dir_ + "/data.v1");
  const struct {
    const char* schemaFile;
    const char* section;
    const char* table;
    uint16_t result;
  } rows[] = {
      {"ORDERS.sch", "ORDERS", "ORDERS", orm::kOk},
      {"ORDERS.sch", "orders", "ORDERS.TXT", orm::kOk},
      {"data.v1/ORDERS.sch", "ORDERS", "data.v1/ORDERS", orm::kOk},
      {"Orders.sch", "ORDERS", "Orders.txt", orm::kOk},
      {"ORDERS.sch", "ORDERS", "Orders.txt", orm::kNoSchema},
      {"ORDERS.sch", "OTHER", "ORDERS.txt", orm::kNoSchema},
      {"NOTHING.sch", "NOTHING", "ORDERS.txt", orm::kNoSchema},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.schemaFile) + " / " + row.table);
    std::string schemaPath = dir_ + "/" + row.schemaFile;
    std::ofstream(schemaPath, std::ios::binary)
        << "[" << row.section << "]\nFiletype=Fixed\nField1=A,Char,5\n";
    uint16_t count = 0;
    std::string table = dir_ + "/" + row.table;
    EXPECT_EQ(schema::ReadSchema(cursor_, table.c_str(), &count), row.result);
    // Left behind, Orders.sch from the fourth row would let the fifth succeed, which expects no
    // schema.
    std::filesystem::remove(schemaPath);
  }
}

// The schema path must fit 81 characters once "sch" is in place; the table
// path itself may be longer when its extension is.
TEST_F(SchemaReaderTest, SchemaPathLimit) {
  const std::string prefix = dir_ + "/";
  // 77 characters and .sch make 81, the most that fits; 78 make 82. The table's own extension does
  // not count: 77 with .textfile is 86 long and passes, 78 with .t is 80 long and fails.
  const struct {
    size_t stem;  // characters of the path before its extension
    const char* extension;
    uint16_t result;
  } rows[] = {
      {77, "", orm::kOk},
      {78, "", orm::kPathTooLong},
      {77, ".textfile", orm::kOk},
      {78, ".t", orm::kPathTooLong},
      {200, ".txt", orm::kPathTooLong},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.stem);
    // The subtraction below is unsigned, so a temporary directory longer than the stem would wrap
    // it to a huge length.
    ASSERT_LT(prefix.size(), row.stem);
    std::string stem = prefix + std::string(row.stem - prefix.size(), 'S');
    std::string base = stem.substr(prefix.size());
    // The rows that are too long get no file, yet they must report kPathTooLong and not kNoSchema.
    if (row.result == orm::kOk)
      std::ofstream(stem + ".sch", std::ios::binary) << "[" << base << "]\nFiletype=Fixed\nField1=A,Char,5\n";
    uint16_t count = 0;
    EXPECT_EQ(schema::ReadSchema(cursor_, (stem + row.extension).c_str(), &count), row.result);
  }
}

TEST_F(SchemaReaderTest, FieldsBecomeTheCursorLayout) {
  uint16_t count = 0;
  ASSERT_EQ(
      Read("Filetype=Fixed\nField1=A,Char,10,0,0\nField2=B,Number,5,0,10\nField3=C,Date,8,0,15\n", &count),
      orm::kOk);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(cursor_->fieldCount, 3);
  // The last field starts at 15 and is 8 wide, so the fields end at 23; two more bytes make 25.
  EXPECT_EQ(cursor_->recordLength, 25);
  EXPECT_EQ(cursor_->mapCount, 0);
  // Logical sizes differ from the widths in the file: 10 characters take 11 bytes, the 5-digit
  // number 2 and the 8-character date 4.
  const uint16_t logicalLengths[] = {11, 2, 4};
  // Each offset is the sum of the lengths before it, 11 + 2 = 13 for the date, with no padding in
  // between.
  const uint16_t logicalOffsets[] = {0, 11, 13};
  for (uint16_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cursor_->ownPhysical[i].number, i + 1);
    EXPECT_EQ(cursor_->ownLogical[i].length, logicalLengths[i]);
    EXPECT_EQ(cursor_->ownLogical[i].offset, logicalOffsets[i]);
  }
  EXPECT_STREQ(cursor_->ownPhysical[2].name, "C");
}

TEST_F(SchemaReaderTest, NumericWidthLimitThroughTheReader) {
  // For Float, Number and Money a width of 36 is refused, for Number with or without decimals, and
  // Float still passes at 35. Long is not held to this limit and passes at 36.
  const struct {
    const char* field;
    uint16_t result;
  } rows[] = {
      {"A,Float,36,2", orm::kNumericTooWide},
      {"A,Number,36", orm::kNumericTooWide},
      {"A,Money,36,2", orm::kNumericTooWide},
      {"A,Number,36,2", orm::kNumericTooWide},
      {"A,Long,36", orm::kOk},
      {"A,Float,35,2", orm::kOk},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.field);
    EXPECT_EQ(Read(std::string("Filetype=Fixed\nField1=") + row.field + "\n"), row.result);
  }
}

}  // namespace
