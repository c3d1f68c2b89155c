// Block transfers: read records copies raw lines (regular fixed tables in
// strides, irregular and delimited ones line by line, mapped ones record by
// record), write records appends batches of fixed records and of lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "records_fixture.h"

namespace {

using orm::CursorObject;
using testing_support::LineText;
using testing_support::ReadAll;
using testing_support::RecordsFixture;

// A Char 20 at 0, B Char 20 at 20: records of 42 bytes.
const char* kFixed = "[T]\r\nFiletype=Fixed\r\nField1=A,Char,20,00,00\r\nField2=B,Char,20,00,20\r\n";

std::string Record42(int i) {
  std::string text = "record " + std::to_string(i);
  text.resize(40, ' ');
  return text + "\r\n";
}

class BlockTransfer : public RecordsFixture {
 protected:
  // Read records of `count`; the buffer holds length x count + 1 bytes.
  struct Read {
    uint16_t code;
    uint32_t count;
    std::string bytes;
  };
  static Read ReadRecords(CursorObject* c, uint32_t count, size_t bytes) {
    std::vector<char> buffer(testing_support::RecordSize(c) * count + 1, '#');
    Read r{};
    r.count = count;
    r.code = c->ops->readRecords(c, &r.count, buffer.data(), 0, 0);
    r.bytes.assign(buffer.data(), bytes);
    return r;
  }
  static std::string NextText(CursorObject* c) {
    std::vector<char> record = Next(c);
    return LineText(record);
  }
  static uint16_t FixedFlag(CursorObject* c) {
    orm::CursorProperties props{};
    c->ops->getProperties(c, &props);
    return props.fixedFormat;
  }
};

TEST_F(BlockTransfer, RegularFixedTableInStrides) {
  std::string data;
  for (int i = 1; i <= 10; ++i) data += Record42(i);
  CursorObject* c = OpenTable(data, kFixed);
  Read r = ReadRecords(c, 4, 169);
  EXPECT_EQ(r.code, orm::kOk);
  EXPECT_EQ(r.count, 4u);
  EXPECT_EQ(r.bytes, data.substr(0, 168) + "#");
  EXPECT_EQ(NextText(c), "record 5");
  r = ReadRecords(c, 20, 211);
  EXPECT_EQ(r.code, orm::kEndOfTable);
  EXPECT_EQ(r.count, 5u);
  EXPECT_EQ(r.bytes, data.substr(210) + "#");
  Next(c, orm::kEndOfTable);
  r = ReadRecords(c, 1, 0);
  EXPECT_EQ(r.code, orm::kEndOfTable);
  EXPECT_EQ(r.count, 0u);
  EXPECT_EQ(FixedFlag(c), 1);
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(BlockTransfer, IrregularFixedTableLineByLine) {
  std::string data = Record42(1) + Record42(2) + Record42(3).substr(1) + Record42(4) + Record42(5);
  CursorObject* c = OpenTable(data, kFixed);
  // 84 bytes hold two whole lines and the start of the third.
  Read r = ReadRecords(c, 2, 84);
  EXPECT_EQ(r.code, orm::kOk);
  EXPECT_EQ(r.count, 2u);
  EXPECT_EQ(FixedFlag(c), 0xFFFF);
  // From the short third line: 84 bytes hold lines 3 and 4 (83 bytes)
  // and the start of line 5.
  r = ReadRecords(c, 2, 83);
  EXPECT_EQ(r.code, orm::kOk);
  EXPECT_EQ(r.count, 2u);
  EXPECT_EQ(r.bytes, data.substr(84, 83));
  EXPECT_EQ(NextText(c), "record 5");
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(BlockTransfer, DelimitedLinesToTheEnd) {
  const char* schema =
      "[T]\r\nFiletype=Delimited\r\nSeparator=,\r\nField1=A,Char,10,00\r\nField2=B,Char,10,00\r\n";
  // The record image is 22 + 6 bytes; the last line has no line end.
  const std::string data = "a,b\r\nlonger,line\r\nc,d\r\ne";
  CursorObject* c = OpenTable(data, schema, "FLATFILE--,");
  Read r = ReadRecords(c, 2, 18);
  EXPECT_EQ(r.code, orm::kOk);
  EXPECT_EQ(r.count, 2u);
  EXPECT_EQ(r.bytes, "a,b\r\nlonger,line\r\n");
  // To the end: the last line is given a CR.
  r = ReadRecords(c, 5, 8);
  EXPECT_EQ(r.code, orm::kEndOfTable);
  EXPECT_EQ(r.count, 2u);
  EXPECT_EQ(r.bytes, "c,d\r\ne\r#");
  Next(c, orm::kEndOfTable);
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(BlockTransfer, CrAtTheEndOfTheBufferTakesItsLf) {
  const char* schema = "[T]\r\nFiletype=Delimited\r\nSeparator=,\r\nField1=A,Char,01,00\r\n";
  // Record image 3 + 3 bytes: the 6 bytes read end with the line's CR, its
  // LF goes into the one byte more.
  CursorObject* c = OpenTable("abcde\r\nx\r\n", schema, "FLATFILE--,");
  Read r = ReadRecords(c, 1, 7);
  EXPECT_EQ(r.code, orm::kOk);
  EXPECT_EQ(r.count, 1u);
  EXPECT_EQ(r.bytes, "abcde\r\n");
  EXPECT_EQ(NextText(c), "x");
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(BlockTransfer, ArgumentsAndModes) {
  CursorObject* c = OpenTable(Record42(1), kFixed);
  std::vector<char> buffer(64);
  uint32_t count = 1;
  EXPECT_EQ(c->ops->readRecords(c, &count, buffer.data(), 0, 1), orm::kNotSupported);
  // 42 x 1561 bytes would not fit a 16-bit transfer.
  count = 1561;
  EXPECT_EQ(c->ops->readRecords(c, &count, buffer.data(), 0, 0), orm::kOutOfRange);
  EXPECT_EQ(count, 1561u);
  // Logical mode reads raw lines too.
  ASSERT_EQ(c->ops->setProperty(c, 0x00050005, 2, 0), orm::kOk);
  count = 1;
  EXPECT_EQ(c->ops->readRecords(c, &count, buffer.data(), 0, 0), orm::kOk);
  EXPECT_EQ(std::string(buffer.data(), 42), Record42(1));
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(BlockTransfer, MappedFixedRecordsAreTranslated) {
  CursorObject* c = OpenTable(Record42(1) + Record42(2) + Record42(3), kFixed);
  orm::FieldDesc map[1]{};
  std::strcpy(map[0].name, "A");
  ASSERT_EQ(c->ops->setFieldMap(c, 1, map), orm::kOk);
  // Records of 22 bytes: field A and two bytes more.
  Read r = ReadRecords(c, 5, 66);
  EXPECT_EQ(r.code, orm::kEndOfTable);
  EXPECT_EQ(r.count, 3u);
  EXPECT_EQ(r.bytes.substr(22, 20), Record42(2).substr(0, 20));
  EXPECT_EQ(FixedFlag(c), 1);
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(BlockTransfer, WriteFixedRecordsInRuns) {
  const char* schema = "[T]\r\nFiletype=Fixed\r\nField1=A,Char,98,00,00\r\n";
  CursorObject* c = OpenTable("", schema);
  std::string records;
  for (int i = 0; i < 1000; ++i) {
    std::string text = "batch " + std::to_string(i);
    text.resize(100, ' ');  // the last two bytes become CR LF
    records += text;
  }
  uint32_t count = 1000;
  ASSERT_EQ(c->ops->writeRecords(c, &count, records.data(), nullptr), orm::kOk);
  EXPECT_EQ(count, 1000u);
  // The cursor is at the end.
  std::vector<char> record(testing_support::RecordSize(c));
  ASSERT_EQ(c->ops->priorRecord(c, 0, record.data(), nullptr), orm::kOk);
  EXPECT_EQ(LineText(record), "batch 999");
  EXPECT_EQ(Close(c), orm::kOk);
  const std::string file = FileText();
  ASSERT_EQ(file.size(), 100001u);
  EXPECT_EQ(file.substr(28700, 100), "batch 287" + std::string(89, ' ') + "\r\n");
}

TEST_F(BlockTransfer, WriteFixedRecordsThroughAnIndex) {
  CursorObject* c = OpenTable("", kFixed);
  const std::string a = Record42(1), b = Record42(2);
  const char* pointers[] = {a.data(), b.data()};
  const uint16_t index[] = {1, 0, 1};
  uint32_t count = 3;
  ASSERT_EQ(c->ops->writeRecords(c, &count, pointers, index), orm::kOk);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(ReadAll(c, true), (std::vector<std::string>{"record 2", "record 1", "record 2"}));
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(BlockTransfer, WriteDelimitedLines) {
  const char* schema =
      "[T]\r\nFiletype=Delimited\r\nSeparator=,\r\nField1=A,Char,10,00\r\nField2=B,Char,10,00\r\n";
  CursorObject* c = OpenTable("", schema, "FLATFILE--,");
  // A third line without LF: nothing is appended.
  const std::string broken = "a,b\r\nc,d\r\ne,f" + std::string(40, ' ');
  uint32_t count = 3;
  EXPECT_EQ(c->ops->writeRecords(c, &count, broken.data(), nullptr), orm::kMalformed);
  EXPECT_EQ(count, 0u);
  const uint16_t index[] = {0};
  count = 1;
  EXPECT_EQ(c->ops->writeRecords(c, &count, broken.data(), index), orm::kNotSupported);
  // More lines than one transfer holds are appended in runs of whole lines.
  std::string lines;
  for (int i = 0; i < 5000; ++i) lines += "line" + std::to_string(i) + ",value\r\n";
  ASSERT_GT(lines.size(), 65535u);
  count = 5000;
  ASSERT_EQ(c->ops->writeRecords(c, &count, lines.data(), nullptr), orm::kOk);
  EXPECT_EQ(count, 5000u);
  EXPECT_EQ(ReadAll(c, true).size(), 5000u);
  EXPECT_EQ(Close(c), orm::kOk);
  EXPECT_EQ(FileText(), lines + "\x1a");
}

}  // namespace
