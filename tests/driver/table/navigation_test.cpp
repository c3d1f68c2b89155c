// Moving over records the way the engine does: next, prior, current,
// relative, the probe counts, bookmarks; lines ended by CR LF or CR, lines
// across blocks and longer than a block, and the end of the data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver_fixture.h"
#include "orm/records.h"
#include "table_reading.h"

namespace {

using orm::CursorObject;
using testing_support::DriverFixture;
using testing_support::LineText;
using testing_support::ReadAll;
using testing_support::RecordSize;

using Lines = std::vector<std::string>;

class Navigation : public DriverFixture {
 protected:
  CursorObject* OpenText(const std::string& bytes) {
    dir_.Write("t.txt", bytes);
    return OpenOrFail("t.txt");
  }
  std::string Step(CursorObject* c, uint16_t entry, uint16_t expect = orm::kOk) {
    std::vector<char> record(RecordSize(c));
    uint16_t code = 0;
    switch (entry) {
      case 2:
        code = c->ops->nextRecord(c, 0, record.data(), nullptr);
        break;
      case 3:
        code = c->ops->priorRecord(c, 0, record.data(), nullptr);
        break;
      case 4:
        code = c->ops->currentRecord(c, 0, record.data(), nullptr);
        break;
    }
    EXPECT_EQ(code, expect) << "entry " << entry;
    return code == orm::kOk ? LineText(record) : std::string("<") + std::to_string(code) + ">";
  }
};

TEST_F(Navigation, ThreeLinesForwardThenBack) {
  CursorObject* c = OpenText("one\r\ntwo\r\nsix\r\n");
  EXPECT_EQ(Step(c, 2), "one");
  EXPECT_EQ(Step(c, 2), "two");
  EXPECT_EQ(Step(c, 2), "six");
  Step(c, 2, orm::kEndOfTable);
  Step(c, 4, orm::kEndOfTable);  // at end: no current record
  EXPECT_EQ(Step(c, 3), "six");
  EXPECT_EQ(Step(c, 3), "two");
  EXPECT_EQ(Step(c, 3), "one");
  Step(c, 3, orm::kBeginOfTable);
  EXPECT_EQ(Step(c, 2), "one");
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(Navigation, LineEndsAndTheEndOfData) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"CR LF", "aa\r\nbb\r\ncc\r\n", {"aa", "bb", "cc"}},
      {"CR alone", "aa\rbb\rcc\r", {"aa", "bb", "cc"}},
      {"stray LF after the last line", "aa\r\nbb\r\n\n", {"aa", "bb"}},
      {"stray CR after the last line", "aa\r\nbb\r\n\r", {"aa", "bb"}},
      {"last line without line end", "aa\r\nbb\r\ncc", {"aa", "bb", "cc"}},
      {"last line of one character", "aa\r\nbb\r\nc", {"aa", "bb", "c"}},
      {"Ctrl-Z mark after the data", "aa\r\nbb\r\ncc\x1A", {"aa", "bb", "cc"}},
      {"end marks left in the data", "aa\r\nbb\r\n\x1A\x1A\x1A", {"aa", "bb"}},
      {"unterminated line, then end marks", "aa\r\nbb\x1A\x1A\x1A", {"aa", "bb"}},
      {"nothing but end marks", "\x1A\x1A", {}},
      {"one line", "aa\r\n", {"aa"}},
      {"one line without line end", "aa", {"aa"}},
      {"empty file", "", {}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    CursorObject* c = OpenText(t.bytes);
    uint16_t last = 0;
    EXPECT_EQ(ReadAll(c, true, &last), t.lines);
    EXPECT_EQ(last, orm::kEndOfTable);
    Lines backward(t.lines.rbegin(), t.lines.rend());
    EXPECT_EQ(ReadAll(c, false, &last), backward);
    EXPECT_EQ(last, orm::kBeginOfTable);
    EXPECT_EQ(Close(c), orm::kOk);
  }
}

TEST_F(Navigation, BareLineFeedEndsALine) {
  CursorObject* c = OpenText("aa\r\nb\nc\r\n");
  EXPECT_EQ(Step(c, 2), "aa");
  EXPECT_EQ(Step(c, 2), "b");
  EXPECT_EQ(Step(c, 2), "c");
  Step(c, 2, orm::kEndOfTable);
  EXPECT_EQ(Step(c, 3), "c");
  EXPECT_EQ(Step(c, 3), "b");
  EXPECT_EQ(Step(c, 4), "b");
  EXPECT_EQ(Step(c, 3), "aa");
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(Navigation, UnterminatedLastLineIsAPosition) {
  CursorObject* c = OpenText("aa\r\nbb\r\ncc");
  c->ops->setToEnd(c);
  EXPECT_EQ(Step(c, 3), "cc");  // end, then prior
  EXPECT_EQ(Step(c, 4), "cc");  // current on it
  c->ops->setToBeginning(c);
  Step(c, 2);
  Step(c, 2);
  EXPECT_EQ(Step(c, 2), "cc");
  EXPECT_EQ(Step(c, 4), "cc");
  EXPECT_EQ(Step(c, 3), "bb");  // prior after reading it
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(Navigation, RecordImageHoldsOnlyTheData) {
  // A last line without line end: neither the end mark nor the cache's
  // padding beyond the file becomes part of the record.
  CursorObject* c = OpenText("abcdef\r\nxy\x1A");
  std::vector<char> record(RecordSize(c));
  c->ops->setToEnd(c);
  ASSERT_EQ(c->ops->priorRecord(c, 0, record.data(), nullptr), orm::kOk);
  EXPECT_EQ(std::string(record.data(), record.size()), "xy      ");
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(Navigation, RelativeAndProbe) {
  CursorObject* c = OpenText("r1\r\nr2\r\nr3\r\nr4\r\nr5\r\n");
  std::vector<char> record(RecordSize(c));
  ASSERT_EQ(c->ops->relativeRecord(c, 3, 0, nullptr, nullptr, 0, 0), orm::kOk);  // moves only
  EXPECT_EQ(Step(c, 4), "r3");
  ASSERT_EQ(c->ops->relativeRecord(c, 0, 0, record.data(), nullptr, 0, 0), orm::kOk);  // a current read
  EXPECT_EQ(LineText(record), "r3");
  ASSERT_EQ(c->ops->relativeRecord(c, -2, 0, record.data(), nullptr, 0, 0), orm::kOk);
  EXPECT_EQ(LineText(record), "r1");
  EXPECT_EQ(c->ops->relativeRecord(c, 9, 0, nullptr, nullptr, 0, 0), orm::kEndOfTable);

  c->ops->setToBeginning(c);
  Step(c, 2);
  Step(c, 2);
  Step(c, 2);  // on r3
  uint16_t back = 5, forward = 5;
  EXPECT_EQ(c->ops->probeCounts(c, &back, &forward), orm::kOk);
  EXPECT_EQ(back, 2);
  EXPECT_EQ(forward, 2);
  EXPECT_EQ(Step(c, 4), "r3");  // the probe put the cursor back
  uint16_t onlyForward = 1;
  EXPECT_EQ(c->ops->probeCounts(c, nullptr, &onlyForward), orm::kOk);
  EXPECT_EQ(onlyForward, 1);
  EXPECT_EQ(c->ops->probeCounts(c, nullptr, nullptr), orm::kInvalidArgument);
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(Navigation, ProbeAtTheEdgesRestoresTheState) {
  CursorObject* c = OpenText("r1\r\nr2\r\nr3\r\n");
  Step(c, 2);
  Step(c, 2);  // on the second of three
  uint16_t forward = 5;
  c->ops->probeCounts(c, nullptr, &forward);
  EXPECT_EQ(forward, 1);
  EXPECT_EQ(Step(c, 4), "r2");  // on record 2, not at end
  EXPECT_EQ(Step(c, 2), "r3");
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(Navigation, BookmarksAndPendingStatus) {
  CursorObject* c = OpenText("r1\r\nr2\r\nr3\r\n");
  Step(c, 2);
  Step(c, 2);
  orm::Bookmark second{}, third{};
  ASSERT_EQ(c->ops->getBookmark(c, &second), orm::kOk);
  Step(c, 2);
  c->ops->getBookmark(c, &third);
  int16_t order = 0;
  c->ops->compareBookmarks(c, &second, &third, &order);
  EXPECT_EQ(order, -1);
  c->ops->compareBookmarks(c, &third, &second, &order);
  EXPECT_EQ(order, 1);
  c->ops->compareBookmarks(c, &third, &third, &order);
  EXPECT_EQ(order, 0);
  ASSERT_EQ(c->ops->setToBookmark(c, &second), orm::kOk);
  EXPECT_EQ(Step(c, 4), "r2");
  EXPECT_EQ(Step(c, 2), "r3");

  // A pending status is what current answers; the next step then delivers
  // the line at the position again.
  c->ops->setToBookmark(c, &second);
  ASSERT_EQ(c->ops->setPendingStatus(c, 0x1234), orm::kOk);
  EXPECT_EQ(c->ops->currentRecord(c, 0, nullptr, nullptr), 0x1234);
  EXPECT_EQ(c->ops->onRecord(c), 0x1234);
  EXPECT_EQ(Step(c, 2), "r2");
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(Navigation, BlocksAndLongLines) {
  // Lines across block boundaries, a CR as the last byte of a block with its
  // LF in the next, lines longer than a block: forward and backward agree.
  std::string bytes;
  Lines lines;
  const std::string first(5000, 'L');  // the first line sets the record width
  bytes += first + "\r\n";
  lines.push_back(first);
  for (int i = 0; bytes.size() < 4096 * 40; ++i) {
    std::string line = "line " + std::to_string(i) + std::string(static_cast<size_t>(i * 37 % 300), 'x');
    if (i % 50 == 7) line = std::string(4500 + i % 400, 'y');
    bytes += line + "\r\n";
    lines.push_back(line);
  }
  // Place one CR exactly at the end of a block.
  const size_t blockEnd = 4096 * 41;
  std::string filler(blockEnd - bytes.size() - 1, 'f');
  bytes += filler + "\r\n" + "after\r\n";
  lines.push_back(filler);
  lines.push_back("after");
  ASSERT_EQ(bytes[blockEnd - 1], '\r');
  CursorObject* c = OpenText(bytes);
  EXPECT_EQ(ReadAll(c, true), lines);
  EXPECT_EQ(ReadAll(c, false), Lines(lines.rbegin(), lines.rend()));
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(Navigation, SmallCacheKeepsEveryByte) {
  EngHostSetCacheBlocks(2);
  std::string bytes;
  Lines lines;
  for (int i = 0; i < 3000; ++i) {
    std::string line = "record " + std::to_string(100000 + i);
    bytes += line + "\r\n";
    lines.push_back(line);
  }
  CursorObject* c = OpenText(bytes);
  EXPECT_EQ(ReadAll(c, true), lines);
  EXPECT_EQ(ReadAll(c, false), Lines(lines.rbegin(), lines.rend()));
  EXPECT_EQ(Close(c), orm::kOk);
  EngHostSetCacheBlocks(64);
}

TEST_F(Navigation, LineLongerThanTheLineBufferIsRefused) {
  const std::string huge(40000, 'h');
  CursorObject* c = OpenText("first\r\n" + huge + "\r\nlast\r\n");
  EXPECT_EQ(Step(c, 2), "first");
  Step(c, 2, orm::kLineTooLong);
  // The cursor stays usable.
  c->ops->setToEnd(c);
  EXPECT_EQ(Step(c, 3), "last");
  c->ops->setToBeginning(c);
  EXPECT_EQ(Step(c, 2), "first");
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(Navigation, LongLineBufferThatCannotBeHad) {
  // The first line longer than a block replaces the line buffer; when that
  // allocation fails the read fails cleanly and a later one succeeds.
  const std::string longLine(6000, 'w');
  CursorObject* c = OpenText("short\r\n" + longLine + "\r\n");
  EXPECT_EQ(Step(c, 2), "short");
  const int32_t live = EngHostLiveBlocks();
  EngHostFailAlloc(0);
  Step(c, 2, orm::kNoMemory);
  EngHostFailAlloc(-1);
  EXPECT_EQ(EngHostLiveBlocks(), live);
  EXPECT_EQ(Step(c, 2).substr(0, 5), "wwwww");  // the record is 7 bytes wide: cut
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(Navigation, SeveralCursorsAndClones) {
  CursorObject* a = OpenText("r1\r\nr2\r\nr3\r\n");
  CursorObject* b = OpenOrFail("t.txt");
  uint16_t users = 0;
  a->ops->useCount(a, &users);
  EXPECT_EQ(users, 2);
  EXPECT_EQ(Step(a, 2), "r1");
  EXPECT_EQ(Step(a, 2), "r2");
  EXPECT_EQ(Step(b, 2), "r1");
  CursorObject* clone = nullptr;
  ASSERT_EQ(a->ops->clone(a, nullptr, &clone), orm::kOk);
  EXPECT_EQ(Step(clone, 2), "r1");  // a clone starts at the beginning
  EXPECT_EQ(Step(a, 2), "r3");
  EXPECT_EQ(Close(a), orm::kOk);
  EXPECT_EQ(Step(clone, 2), "r2");
  EXPECT_EQ(Close(clone), orm::kOk);
  EXPECT_EQ(Step(b, 2), "r2");
  EXPECT_EQ(Close(b), orm::kOk);
}

}  // namespace
