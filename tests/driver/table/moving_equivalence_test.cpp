// The quick ways of moving over records (a line in one block found with one
// search, copied from the block into the image, a step back whose line end
// the read after it reuses) against the general line reading they stand in
// for. Generated tables with every kind of line end, lines across blocks
// and longer than the image, empty lines, lines of exactly a block, a last
// line without line end, end marks, header lines and CSV line ends inside
// quotes are walked by two cursors on one file: one takes the quick ways,
// the other, its translation replaced by a plain call of the same one,
// reads every line the general way. Every result, image and position must
// agree.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "orm/host_api.h"
#include "orm/result_codes.h"
#include "table/block_lines.h"
#include "table/block_pin.h"
#include "table/fixed_records.h"
#include "table/line_end_search.h"
#include "table/navigation.h"
#include "table/open_pipeline.h"
#include "temp_dir.h"

namespace {

using orm::TableCursor;

// The driver's own translation, called through another address: the quick
// ways are not taken for a cursor that has it.
uint16_t GeneralTranslate(TableCursor* cursor, const char* line, void* record, uint16_t length) {
  return table::TranslateLine(cursor, line, record, length);
}

uint32_t NaiveFirst(const char* text, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    if (text[i] == '\r' || text[i] == '\n') return i;
  return count;
}
uint32_t NaiveLast(const char* text, uint32_t count) {
  for (uint32_t i = count; i > 0; --i)
    if (text[i - 1] == '\r' || text[i - 1] == '\n') return i - 1;
  return count;
}

TEST(LineEndSearch, AgreesWithAByteWalk) {
  std::mt19937 random(7);
  std::vector<char> bytes(200);
  for (int round = 0; round < 4000; ++round) {
    // Line ends sparse or dense, sometimes none at all.
    const int density = static_cast<int>(random() % 4);
    for (char& b : bytes) {
      const uint32_t r = random() % 64;
      b = density != 0 && r < static_cast<uint32_t>(density) ? (r % 2 ? '\r' : '\n')
                                                             : static_cast<char>('\x0b' + random() % 100);
    }
    const uint32_t from = random() % 40;
    const uint32_t count = random() % 120;
    const char* text = bytes.data() + from;
    ASSERT_EQ(table::FirstLineEnd(text, count), NaiveFirst(text, count)) << round;
    ASSERT_EQ(table::LastLineEnd(text, count), NaiveLast(text, count)) << round;
  }
}

// A generated table: its data, its schema, what kinds of line it holds.
struct Table {
  std::string data;
  std::string schema;
};

struct Shape {
  bool fixed;
  bool csv;
  bool header;
  int lineEnds;  // 0 CR LF, 1 LF, 2 CR, 3 mixed
};

std::string LineEnd(int kind, std::mt19937& random) {
  if (kind == 3) kind = static_cast<int>(random() % 3);
  return kind == 0 ? "\r\n" : (kind == 1 ? "\n" : "\r");
}

Table Generate(const Shape& shape, std::mt19937& random) {
  Table t;
  t.schema = shape.fixed ? "[T]\r\nFiletype=Fixed\r\nField1=A,Char,20,00,00\r\nField2=B,Char,10,00,20\r\n"
                         : "[T]\r\nFiletype=Delimited\r\nDelimiter=\"\r\nSeparator=,\r\n"
                           "Field1=A,Char,20,00,00\r\nField2=B,Char,10,00,00\r\n";
  if (shape.csv) t.schema += "Dialect=csv\r\n";
  if (shape.header) t.schema += "Header=yes\r\n";
  if (random() % 8 == 0) t.data += "\xEF\xBB\xBF";
  if (shape.header) t.data += "A,B" + LineEnd(shape.lineEnds, random);
  const uint32_t lines = 20 + random() % 400;
  for (uint32_t i = 0; i < lines; ++i) {
    std::string text;
    const std::string end = LineEnd(shape.lineEnds, random);
    const auto size = static_cast<uint32_t>(end.size());
    const uint32_t kind = random() % 16;
    if (kind == 0) {
      // empty
    } else if (kind == 1) {
      // A line that ends exactly at the next block's start, or is a block
      // long, line end included.
      const uint32_t in = static_cast<uint32_t>(t.data.size()) % orm::kBlockSize + size;
      text.assign(random() % 2 ? (in <= orm::kBlockSize ? 0 : orm::kBlockSize) + orm::kBlockSize - in
                               : orm::kBlockSize - size,
                  'x');
    } else if (kind == 2) {
      text.assign(100 + random() % 6000, 'y');  // across blocks
    } else {
      const uint32_t length = random() % 90;
      for (uint32_t j = 0; j < length; ++j) text += "ab,\"c 9\x1a"[random() % 8];
      if (shape.csv && random() % 4 == 0) text += "\"q" + LineEnd(shape.lineEnds, random) + "w\"";
    }
    t.data += text + end;
  }
  switch (random() % 5) {
    case 0:
      t.data += "last without line end";
      break;
    case 1:
      t.data += "\x1a";
      break;
    case 2:
      t.data += random() % 2 ? "\n" : "\r";  // a stray line end after the last line
      break;
    case 3:
      t.data += "\x1a\x1a";
      break;
    default:
      break;
  }
  return t;
}

class MovingEquivalence : public ::testing::Test {
 protected:
  void SetUp() override { live_ = EngHostLiveBlocks(); }
  void TearDown() override { EXPECT_EQ(EngHostLiveBlocks(), live_); }

  TableCursor* Open(const Table& t) {
    dir_.Write("t.sch", t.schema);
    dir_.Write("t.txt", t.data);
    TableCursor* cursor = nullptr;
    EXPECT_EQ(table::OpenTableCursor(nullptr, nullptr, dir_.File("t.txt").c_str(), "FLATFILE", nullptr,
                                     nullptr, 0, 1, 0, 0, &cursor),
              orm::kOk);
    return cursor;
  }

  testing_support::TempDir dir_;
  int32_t live_ = 0;
};

// Every offset of the file: the line in one block and the step back over
// one against the general reading of the same line.
TEST_F(MovingEquivalence, LinesInOneBlockReadAsTheGeneralWay) {
  std::mt19937 random(11);
  uint32_t forward = 0;
  uint32_t back = 0;
  for (int round = 0; round < 24; ++round) {
    const Shape shape{false, false, false, round % 4};
    const Table t = Generate(shape, random);
    TableCursor* cursor = Open(t);
    ASSERT_NE(cursor, nullptr);
    orm::TextFile* file = cursor->textFile;
    const uint32_t end = table::RecordsEnd(file);
    for (uint32_t p = 0; p <= file->dataSize; ++p) {
      table::BlockLine line{};
      ASSERT_EQ(table::LineInBlock(file, p, end, table::kLineEndUnknown, &line), orm::kOk);
      if (line.whole) {
        ++forward;
        const std::string quick(line.text, line.length);
        uint32_t length = 0;
        ASSERT_EQ(table::ReadLineInto(file, p, 0, &length), orm::kOk);
        ASSERT_EQ(quick, std::string(file->buffer, length)) << "at " << p;
      }
      uint16_t quickLength = 0;
      uint32_t lineEnd = 0;
      bool taken = false;
      ASSERT_EQ(table::PrevLineInBlock(file, p, 0, &quickLength, &lineEnd, &taken), orm::kOk);
      if (!taken) continue;
      ++back;
      uint16_t length = 0;
      ASSERT_EQ(table::PrevLineLength(file, p, &length, 0), orm::kOk) << "at " << p;
      ASSERT_EQ(quickLength, length) << "at " << p;
      // The line end handed on is the first one from the line's start, as
      // a search forwards would find it.
      const size_t found = t.data.find_first_of("\r\n", p - length);
      ASSERT_EQ(lineEnd, found) << "at " << p;
    }
    ASSERT_EQ(table::CloseTableCursor(cursor), orm::kOk);
  }
  EXPECT_GT(forward, 1000u);
  EXPECT_GT(back, 1000u);
}

// What a cursor shows after a move: result, image, position state.
struct Seen {
  uint16_t code;
  std::string image;
  int32_t position;
  int32_t recordNumber;
  uint16_t atEnd;
  uint16_t pending;
  uint16_t moved;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "code " << s.code << " position " << s.position << " record " << s.recordNumber << " atEnd "
             << s.atEnd << " pending " << s.pending << " moved " << s.moved;
}

// One random move, made on a cursor.
struct Move {
  int kind;
  int32_t count;
  orm::Bookmark mark;
  bool buffer;
};

Seen Make(TableCursor* c, const Move& m) {
  std::vector<char> record(table::RecordImageLength(c) + 16u, '#');
  void* buffer = m.buffer ? record.data() : nullptr;
  orm::RecordProperties props{};
  Seen s{};
  switch (m.kind) {
    case 0:
      s.code = c->ops->nextRecord(c, 0, buffer, &props);
      break;
    case 1:
      s.code = c->ops->priorRecord(c, 0, buffer, &props);
      break;
    case 2:
      s.code = c->ops->currentRecord(c, 0, buffer, &props);
      break;
    case 3:
      s.code = c->ops->relativeRecord(c, m.count, 0, buffer, buffer != nullptr ? &props : nullptr, 0, 0);
      break;
    case 4:
      s.code = table::CountMoves(c, m.count, buffer, &s.moved);
      break;
    case 5:
      s.code = c->ops->setToBeginning(c);
      break;
    case 6:
      s.code = c->ops->setToEnd(c);
      break;
    default:
      s.code = c->ops->setToBookmark(c, &m.mark);
      break;
  }
  s.image.assign(record.data(), record.size());
  s.position = c->position;
  s.recordNumber = c->recordNumber;
  s.atEnd = c->atEnd;
  s.pending = c->pendingStatus;
  return s;
}

// A change of the file under the walking cursors: a record appended, or
// a fixed record overwritten in place.
void Write(TableCursor* writer, std::mt19937& random) {
  std::vector<char> record(table::RecordImageLength(writer) + 16u);
  const std::string text = "w" + std::to_string(random() % 1000);
  if (writer->fixedFormat && random() % 2 == 0) {
    writer->ops->setToBeginning(writer);
    const auto count = static_cast<int32_t>(1 + random() % 50);
    if (writer->ops->relativeRecord(writer, count, 0, record.data(), nullptr, 0, 0) != orm::kOk) return;
    std::memcpy(record.data(), text.data(), text.size());
    writer->ops->modifyRecord(writer, record.data(), 0, 0);  // refused for lines not one record long
    return;
  }
  writer->ops->initRecord(writer, record.data());
  char value[64] = {};  // a value as wide as the engine's, more than the field's width
  std::memcpy(value, text.data(), text.size());
  ASSERT_EQ(writer->ops->putField(writer, 1, record.data(), value), orm::kOk);
  writer->ops->insertRecord(writer, 0, record.data(), 0);
}

TEST_F(MovingEquivalence, RandomWalksAgreeWithTheGeneralWay) {
  std::mt19937 random(5);
  const Shape shapes[] = {
      {true, false, false, 0},  {true, false, false, 1},  {true, false, false, 2},  {true, false, true, 3},
      {false, false, false, 0}, {false, false, false, 1}, {false, false, false, 2}, {false, false, true, 3},
      {false, true, false, 0},  {false, true, true, 1},   {false, true, false, 2},  {false, true, false, 3},
  };
  for (int round = 0; round < 3; ++round) {
    for (const Shape& shape : shapes) {
      const Table t = Generate(shape, random);
      TableCursor* quick = Open(t);
      TableCursor* general = Open(t);  // the same text file, shared
      TableCursor* writer = Open(t);   // changes the file under both
      ASSERT_NE(quick, nullptr);
      ASSERT_NE(general, nullptr);
      ASSERT_NE(writer, nullptr);
      ASSERT_EQ(quick->textFile, general->textFile);
      general->opsCopy.translateLine = GeneralTranslate;
      std::vector<orm::Bookmark> marks;
      for (int step = 0; step < 3000; ++step) {
        Move m{};
        const uint32_t r = random() % 100;
        // Mostly runs of next and prior, as scans make them.
        m.kind = r < 40 ? 0 : r < 75 ? 1 : r < 80 ? 2 : r < 85 ? 3 : r < 88 ? 4 : r < 91 ? 5 : r < 94 ? 6 : 7;
        m.count = static_cast<int32_t>(random() % 9) - 4;
        m.buffer = random() % 8 != 0;
        if (m.kind == 7) {
          if (!marks.empty() && random() % 3 != 0) {
            m.mark = marks[random() % marks.size()];
          } else {
            // Anywhere, on a line boundary or not, sometimes with a status.
            m.mark.position = static_cast<int32_t>(random() % (t.data.size() + 2));
            m.mark.atEnd = random() % 4 == 0 ? 1 : 0;
            m.mark.pendingStatus = random() % 4 == 0 ? 0x2206 : 0;
          }
        }
        if (random() % 64 == 0) Write(writer, random);
        const Seen a = Make(quick, m);
        const Seen b = Make(general, m);
        ASSERT_EQ(a, b) << "step " << step << " move " << m.kind << " count " << m.count;
        ASSERT_EQ(a.image, b.image) << "step " << step << " move " << m.kind;
        if (random() % 16 == 0) {
          orm::Bookmark mark{};
          quick->ops->getBookmark(quick, &mark);
          marks.push_back(mark);
        }
      }
      ASSERT_EQ(table::CloseTableCursor(writer), orm::kOk);
      ASSERT_EQ(table::CloseTableCursor(general), orm::kOk);
      ASSERT_EQ(table::CloseTableCursor(quick), orm::kOk);
    }
  }
}

// Whole scans, forwards then backwards, over tables of every shape: the
// records met and their images.
TEST_F(MovingEquivalence, ScansBothWaysAgreeWithTheGeneralWay) {
  std::mt19937 random(3);
  for (int round = 0; round < 32; ++round) {
    const Shape shape{round % 2 == 0, round % 8 >= 4, round % 16 >= 8, (round / 2) % 4};
    const Table t = Generate(shape, random);
    TableCursor* quick = Open(t);
    TableCursor* general = Open(t);
    ASSERT_NE(quick, nullptr);
    ASSERT_NE(general, nullptr);
    general->opsCopy.translateLine = GeneralTranslate;
    for (const int kind : {0, 1}) {
      Move m{kind, 0, {}, true};
      for (int n = 0;; ++n) {
        const Seen a = Make(quick, m);
        const Seen b = Make(general, m);
        ASSERT_EQ(a, b) << "round " << round << " record " << n;
        ASSERT_EQ(a.image, b.image) << "round " << round << " record " << n;
        if (a.code != orm::kOk) break;
      }
    }
    ASSERT_EQ(table::CloseTableCursor(general), orm::kOk);
    ASSERT_EQ(table::CloseTableCursor(quick), orm::kOk);
  }
}

// A file cut short under the open cursors: the block reads that fail give
// both ways the same results.
TEST_F(MovingEquivalence, FailedBlockReadsAgreeWithTheGeneralWay) {
  std::mt19937 random(17);
  uint32_t failures = 0;
  for (int round = 0; round < 8; ++round) {
    const Shape shape{round % 2 == 0, false, false, round % 4};
    Table t = Generate(shape, random);
    t.data.append(80000 - std::min<size_t>(t.data.size(), 70000), 'z');  // more blocks than the cache holds
    t.data += "\r\n";
    TableCursor* quick = Open(t);
    TableCursor* general = Open(t);
    ASSERT_NE(quick, nullptr);
    ASSERT_NE(general, nullptr);
    general->opsCopy.translateLine = GeneralTranslate;
    std::filesystem::resize_file(dir_.File("t.txt"), t.data.size() / 3);
    for (int step = 0; step < 2000; ++step) {
      Move m{};
      m.kind = random() % 2 == 0 ? 0 : 1;
      m.buffer = true;
      if (random() % 50 == 0) m.kind = random() % 2 == 0 ? 5 : 6;
      const Seen a = Make(quick, m);
      const Seen b = Make(general, m);
      ASSERT_EQ(a, b) << "round " << round << " step " << step;
      ASSERT_EQ(a.image, b.image) << "round " << round << " step " << step;
      if (a.code != orm::kOk && a.code != orm::kEndOfTable && a.code != orm::kBeginOfTable) ++failures;
    }
    table::CloseTableCursor(general);
    table::CloseTableCursor(quick);
  }
  EXPECT_GT(failures, 0u);
}

}  // namespace
