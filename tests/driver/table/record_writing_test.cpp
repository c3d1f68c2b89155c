// Writing records: insert appends at the end (fixed and delimited), other
// cursors see it at once, modify rewrites a fixed line in place, and a
// failed append leaves the table as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "orm/host_api.h"
#include "records_fixture.h"

namespace {

using orm::CursorObject;
using testing_support::LineText;
using testing_support::ReadAll;
using testing_support::RecordsFixture;

// A Char 6 at 0, B Char 4 at 6: records of 12 bytes with the line end.
const char* kFixed = "[T]\r\nFiletype=Fixed\r\nField1=A,Char,06,00,00\r\nField2=B,Char,04,00,06\r\n";

class RecordWriting : public RecordsFixture {
 protected:
  static uint16_t Insert(CursorObject* c, const std::string& bytes) {
    std::vector<char> record = Blank(c);
    std::memcpy(record.data(), bytes.data(), std::min(bytes.size(), record.size()));
    return c->ops->insertRecord(c, 0, record.data(), 0, nullptr);
  }
  static uint16_t Modify(CursorObject* c, const std::string& bytes) {
    std::vector<char> record = Blank(c);
    std::memcpy(record.data(), bytes.data(), std::min(bytes.size(), record.size()));
    return c->ops->modifyRecord(c, record.data(), 0, 0, nullptr);
  }
};

TEST_F(RecordWriting, InsertAppendsAFixedRecord) {
  CursorObject* c = OpenTable("first A1  \r\n", kFixed);
  // The record's last two bytes are blanks: CR LF take their place.
  ASSERT_EQ(Insert(c, "secondB2  "), orm::kOk);
  // The cursor is at the end: prior delivers the new record.
  std::vector<char> record(testing_support::RecordSize(c));
  ASSERT_EQ(c->ops->priorRecord(c, 0, record.data(), nullptr), orm::kOk);
  EXPECT_EQ(LineText(record), "secondB2");
  ASSERT_EQ(c->ops->nextRecord(c, 0, record.data(), nullptr), orm::kEndOfTable);
  EXPECT_EQ(Close(c), orm::kOk);
  EXPECT_EQ(FileText(), "first A1  \r\nsecondB2  \r\n\x1a");
}

TEST_F(RecordWriting, OtherCursorsSeeAppendedRecordsAtOnce) {
  CursorObject* a = OpenTable("one   \r\n");
  CursorObject* b = OpenOrFail("t.txt");
  ASSERT_EQ(b->ops->setToEnd(b), orm::kOk);
  std::vector<char> record(testing_support::RecordSize(b));
  ASSERT_EQ(b->ops->nextRecord(b, 0, record.data(), nullptr), orm::kEndOfTable);
  ASSERT_EQ(Insert(a, "two   "), orm::kOk);
  ASSERT_EQ(b->ops->nextRecord(b, 0, record.data(), nullptr), orm::kOk);
  EXPECT_EQ(LineText(record), "two");
  EXPECT_EQ(ReadAll(b, true), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(Close(b), orm::kOk);
  EXPECT_EQ(Close(a), orm::kOk);
}

// Appends from two cursors take turns, with a rewrite of the last line and
// a dropped end mark in between: each append starts after the other's.
TEST_F(RecordWriting, AppendsFromTwoCursorsInTurn) {
  CursorObject* a = OpenTable("first A1  \r\n\x1a", kFixed);
  CursorObject* b = OpenOrFail("t.txt");
  ASSERT_EQ(Insert(a, "a1"), orm::kOk);
  ASSERT_EQ(Insert(b, "b1"), orm::kOk);
  ASSERT_EQ(Insert(a, "a2"), orm::kOk);
  uint32_t count = 2;
  ASSERT_EQ(b->ops->writeRecords(b, &count, "b2        \r\nb3        \r\n", nullptr), orm::kOk);
  std::vector<char> record(testing_support::RecordSize(b));
  ASSERT_EQ(b->ops->priorRecord(b, 0, record.data(), nullptr), orm::kOk);
  ASSERT_EQ(Modify(b, "b3 new"), orm::kOk);
  ASSERT_EQ(Insert(a, "a3"), orm::kOk);
  ASSERT_EQ(Insert(b, "b4"), orm::kOk);
  EXPECT_EQ(Close(b), orm::kOk);
  EXPECT_EQ(Close(a), orm::kOk);
  EXPECT_EQ(FileText(),
            "first A1  \r\na1        \r\nb1        \r\na2        \r\nb2        \r\nb3 new    \r\n"
            "a3        \r\nb4        \r\n\x1a");
}

TEST_F(RecordWriting, InsertAcrossABlockBoundary) {
  // 340 records of 12 bytes: the data ends 16 bytes before the first
  // block's end, so two more records reach into the second block.
  std::string data;
  for (int i = 0; i < 340; ++i) data += "row   r   \r\n";
  CursorObject* c = OpenTable(data, kFixed);
  ASSERT_EQ(Insert(c, "new1  n1"), orm::kOk);
  ASSERT_EQ(Insert(c, "new2  n2"), orm::kOk);
  EXPECT_EQ(Close(c), orm::kOk);
  EXPECT_EQ(FileText(), data + "new1  n1  \r\nnew2  n2  \r\n\x1a");
  c = OpenOrFail("t.txt");
  std::vector<std::string> all = ReadAll(c, true);
  ASSERT_EQ(all.size(), 342u);
  EXPECT_EQ(all.back(), "new2  n2");
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(RecordWriting, InsertAfterALastLineWithoutLineEnd) {
  CursorObject* c = OpenTable("first A1  \r\nlast", kFixed);
  ASSERT_EQ(Insert(c, "secondB2"), orm::kOk);
  EXPECT_EQ(Close(c), orm::kOk);
  // The last line is ended first: the new record is a line of its own.
  EXPECT_EQ(FileText(), "first A1  \r\nlast\r\nsecondB2  \r\n\x1a");
}

TEST_F(RecordWriting, InsertADelimitedRecordBuiltByPutField) {
  const char* schema =
      "[T]\r\nFiletype=Delimited\r\nDelimiter=\"\r\nSeparator=,\r\nField1=A,Char,05,00\r\n"
      "Field2=B,Char,05,00\r\n";
  CursorObject* c = OpenTable("\"x\",\"y\"\r\n", schema);
  std::vector<char> record = Blank(c);
  ASSERT_EQ(c->ops->putField(c, 1, record.data(), "ab"), orm::kOk);
  ASSERT_EQ(c->ops->putField(c, 2, record.data(), nullptr), orm::kOk);
  ASSERT_EQ(c->ops->insertRecord(c, 0, record.data(), 0, nullptr), orm::kOk);
  // A record without LF is refused.
  std::vector<char> unended = Blank(c);
  EXPECT_EQ(c->ops->insertRecord(c, 0, unended.data(), 0, nullptr), orm::kInvalidArgument);
  EXPECT_EQ(Close(c), orm::kOk);
  EXPECT_EQ(FileText(), "\"x\",\"y\"\r\n\"ab\",\r\n\x1a");
}

TEST_F(RecordWriting, WritesRefusedWhereTheImageIsNoLine) {
  // A read-only cursor.
  dir_.Write("t.sch", kFixed);
  dir_.Write("t.txt", "first A1  \r\n");
  CursorObject* c = nullptr;
  ASSERT_EQ(Open("t.txt", &c, "FLATFILE", 0, 1), orm::kOk);
  EXPECT_EQ(Insert(c, "secondB2"), orm::kReadOnlyFile);
  EXPECT_EQ(Close(c), orm::kOk);
  // A fixed cursor under a field map holds the mapped fields gathered.
  c = OpenOrFail("t.txt");
  orm::FieldDesc map[1]{};
  std::strcpy(map[0].name, "B");
  ASSERT_EQ(c->ops->setFieldMap(c, 1, map), orm::kOk);
  EXPECT_EQ(Insert(c, "B2"), orm::kNotPossible);
  uint32_t count = 1;
  std::vector<char> record = Blank(c);
  EXPECT_EQ(c->ops->writeRecords(c, &count, record.data(), nullptr), orm::kNotPossible);
  EXPECT_EQ(Close(c), orm::kOk);
  EXPECT_EQ(FileText(), "first A1  \r\n");
}

TEST_F(RecordWriting, FailedAppendLeavesTheTableAsItWas) {
  // A cache of two blocks: the third block of a batch evicts the first,
  // whose write fails.
  EngHostSetCacheBlocks(2);
  std::string data;
  for (int i = 0; i < 300; ++i) data += "row   r   \r\n";  // 3600 bytes
  CursorObject* c = OpenTable(data, kFixed);
  std::vector<char> batch(12 * 600);
  for (size_t at = 0; at < batch.size(); at += 12) std::memcpy(&batch[at], "bat   b   \r\n", 12);
  uint32_t count = 600;
  EngHostFailFileIo(2, 0);
  EXPECT_EQ(c->ops->writeRecords(c, &count, batch.data(), nullptr), orm::kWriteFailed);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(ReadAll(c, true).size(), 300u);
  uint32_t estimate = 0;
  ASSERT_EQ(c->ops->recordCount(c, &estimate), orm::kOk);
  EXPECT_EQ(estimate, 300u);
  // The next append goes right after the data.
  ASSERT_EQ(Insert(c, "after a"), orm::kOk);
  EXPECT_EQ(Close(c), orm::kOk);
  EngHostSetCacheBlocks(64);
  EXPECT_EQ(FileText(), data + "after a   \r\n\x1a");
}

TEST_F(RecordWriting, ModifyRewritesTheCurrentLine) {
  CursorObject* c = OpenTable("first A1  \r\nsecondB2  \r\n", kFixed);
  EXPECT_EQ(Modify(c, "x"), orm::kBeginOfTable);
  Next(c);
  Next(c);
  ASSERT_EQ(Modify(c, "SECONDb2"), orm::kOk);
  // The position stays: the current record is the rewritten one.
  std::vector<char> record(testing_support::RecordSize(c));
  ASSERT_EQ(c->ops->currentRecord(c, 0, record.data(), nullptr), orm::kOk);
  EXPECT_EQ(LineText(record), "SECONDb2");
  Next(c, orm::kEndOfTable);
  EXPECT_EQ(Modify(c, "x"), orm::kEndOfTable);
  EXPECT_EQ(Close(c), orm::kOk);
  EXPECT_EQ(FileText(), "first A1  \r\nSECONDb2  \r\n\x1a");
}

TEST_F(RecordWriting, ModifyAcrossABlockBoundary) {
  std::string data;
  for (int i = 0; i < 345; ++i) data += "row   r   \r\n";  // record 342 spans offset 4096
  CursorObject* c = OpenTable(data, kFixed);
  for (int i = 0; i < 342; ++i) Next(c);
  ASSERT_EQ(Modify(c, "ACROSSblk"), orm::kOk);
  EXPECT_EQ(Close(c), orm::kOk);
  std::string expected = data;
  expected.replace(341 * 12, 12, "ACROSSblk \r\n");
  EXPECT_EQ(FileText(), expected + "\x1a");
}

TEST_F(RecordWriting, ModifyRefusesLinesOfAnotherLength) {
  // Lines one byte short and one byte long of the 12-byte record, and a
  // delimited table.
  CursorObject* c = OpenTable("short A1 \r\nlonger B2  x\r\n", kFixed);
  Next(c);
  EXPECT_EQ(Modify(c, "replace"), orm::kNotPossible);
  Next(c);
  EXPECT_EQ(Modify(c, "replace"), orm::kNotPossible);
  EXPECT_EQ(Close(c), orm::kOk);
  EXPECT_EQ(FileText(), "short A1 \r\nlonger B2  x\r\n");
  dir_.Write("d.txt", "a,b\r\n");
  c = OpenOrFail("d.txt", "FLATFILE--,");
  Next(c);
  EXPECT_EQ(Modify(c, "x"), orm::kNotPossible);
  EXPECT_EQ(Close(c), orm::kOk);
}

// Reading leaves the last block read pinned for the next line; writes by
// another cursor into that block, and appends that need the cache's other
// block, must still be seen at once and reach the file.
TEST_F(RecordWriting, WritesReachBlocksKeptForReading) {
  EngHostSetCacheBlocks(2);
  std::string data;
  for (int i = 0; i < 340; ++i) data += "row   r   \r\n";  // ends 16 bytes before block 2
  CursorObject* reader = OpenTable(data, kFixed);
  CursorObject* writer = OpenOrFail("t.txt");
  std::vector<char> record(testing_support::RecordSize(reader));
  ASSERT_EQ(reader->ops->nextRecord(reader, 0, record.data(), nullptr), orm::kOk);
  Next(writer);
  ASSERT_EQ(Modify(writer, "FIRST R1"), orm::kOk);
  ASSERT_EQ(reader->ops->currentRecord(reader, 0, record.data(), nullptr), orm::kOk);
  EXPECT_EQ(LineText(record), "FIRST R1");
  ASSERT_EQ(Insert(writer, "new1  n1"), orm::kOk);
  ASSERT_EQ(Insert(writer, "new2  n2"), orm::kOk);
  std::vector<std::string> all = ReadAll(reader, false);
  ASSERT_EQ(all.size(), 342u);
  EXPECT_EQ(all.front(), "new2  n2");
  EXPECT_EQ(all.back(), "FIRST R1");
  EXPECT_EQ(Close(writer), orm::kOk);
  EXPECT_EQ(Close(reader), orm::kOk);
  EngHostSetCacheBlocks(64);
  std::string expected = data;
  expected.replace(0, 12, "FIRST R1  \r\n");
  EXPECT_EQ(FileText(), expected + "new1  n1  \r\nnew2  n2  \r\n\x1a");
}

// Lines that end in LF alone, and one CR among them, in one block: every
// line is found forwards and backwards, also after appends into that block.
TEST_F(RecordWriting, LineEndsFoundInABlockOfLfLines) {
  std::string data;
  for (int i = 0; i < 20; ++i) data += "lf" + std::to_string(10 + i) + "   x\n";
  data += "cr1    y\r";
  for (int i = 0; i < 5; ++i) data += "lf" + std::to_string(40 + i) + "   z\n";
  CursorObject* c = OpenTable(data, kFixed);
  std::vector<std::string> lines = ReadAll(c, true);
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines[19], "lf29   x");
  EXPECT_EQ(lines[20], "cr1    y");
  EXPECT_EQ(lines[25], "lf44   z");
  ASSERT_EQ(Insert(c, "new1  n1"), orm::kOk);
  ASSERT_EQ(Insert(c, "new2  n2"), orm::kOk);
  lines = ReadAll(c, true);
  ASSERT_EQ(lines.size(), 28u);
  EXPECT_EQ(lines[26], "new1  n1");
  EXPECT_EQ(lines[27], "new2  n2");
  std::vector<std::string> backward = ReadAll(c, false);
  ASSERT_EQ(backward.size(), 28u);
  EXPECT_EQ(backward[0], "new2  n2");
  EXPECT_EQ(backward[7], "cr1    y");
  EXPECT_EQ(Close(c), orm::kOk);
  EXPECT_EQ(FileText(), data + "new1  n1  \nnew2  n2  \n");
}

}  // namespace
