// Writing against a model: generated tables (fixed and delimited, lines
// ending in CR LF or LF, the CSV dialect) written through insert, write
// records (from an area or through an index, with the table's line end or
// another), modify and flushes in random mixes, reopened between sessions,
// with a cache of a few blocks so that blocks are written back in the
// middle of appends. After every session the file's bytes, and after every
// call its result, are what a plain model of the table says. A fault sweep
// over the same calls fails each allocation and each file operation in
// turn: every old record stays intact and nothing stays allocated.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "orm/host_api.h"
#include "records_fixture.h"

namespace {

using orm::CursorObject;
using testing_support::RecordsFixture;
using testing_support::RecordSize;

constexpr uint16_t kTextWidth = 35;  // a fixed record's text: A Char 20, B Char 15
const char* kFixedSchema = "[T]\r\nFiletype=Fixed\r\nField1=A,Char,20,00,00\r\nField2=B,Char,15,00,20\r\n";
const char* kDelimitedSchema =
    "[T]\r\nFiletype=Delimited\r\nDelimiter=\"\r\nSeparator=,\r\nField1=A,Char,20,00,00\r\n"
    "Field2=B,Char,15,00,00\r\n";
const char* kCsvSchema =
    "[T]\r\nFiletype=Delimited\r\nDialect=CSV\r\nDelimiter=\"\r\nSeparator=,\r\nField1=A,Char,20,00,00\r\n"
    "Field2=B,Char,15,00,00\r\n";

struct Kind {
  const char* name;
  const char* schema;
  bool fixed;
  std::string lineEnd;  // the table's own
  bool csv;
};

const Kind kKinds[] = {
    {"fixed CR LF", kFixedSchema, true, "\r\n", false},
    {"fixed LF", kFixedSchema, true, "\n", false},
    {"delimited CR LF", kDelimitedSchema, false, "\r\n", false},
    {"delimited LF", kDelimitedSchema, false, "\n", false},
    {"CSV CR LF", kCsvSchema, false, "\r\n", true},
};

// What the file must hold: its lines (text and line end; the last one may
// have none) and whether the end mark follows them.
struct Model {
  struct Line {
    std::string text;
    std::string end;
  };
  std::vector<Line> lines;
  bool mark = false;
  bool usesMark = true;  // the table's lines do not end in LF alone
  std::string lineEnd;

  std::string Bytes() const {
    std::string out;
    for (const Line& l : lines) out += l.text + l.end;
    if (mark) out += '\x1a';
    return out;
  }
  // Before an append: a last line without line end gets the table's.
  void Append(const std::string& text) {
    if (!lines.empty() && lines.back().end.empty()) lines.back().end = lineEnd;
    lines.push_back({text, lineEnd});
    if (usesMark) mark = true;
  }
};

class WritingModel : public RecordsFixture {
 protected:
  void TearDown() override {
    EngHostSetCacheBlocks(64);
    RecordsFixture::TearDown();
  }

  std::mt19937 rng_;
  uint32_t Below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }

  // A field text of `width` characters at most; in CSV now and then with a
  // separator or a line end inside its quotes. (Never in a table's first
  // line, whose line end is the table's.)
  std::string Word(uint32_t width, bool csv) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789 ";
    std::string w;
    const uint32_t n = 1 + Below(width);
    for (uint32_t i = 0; i < n; ++i) w += kLetters[Below(sizeof kLetters - 1)];
    if (csv && Below(4) == 0) w[Below(n)] = Below(2) ? ',' : '\n';
    return w;
  }
  std::string FixedText() {
    std::string t = Word(20, false);
    t.resize(20, ' ');
    std::string b = Word(15, false);
    b.resize(15, ' ');
    return t + b;
  }
  std::string DelimitedText(bool csv) {
    std::string a = Word(12, csv);
    if (!csv) return a + ",\"" + Word(10, false) + "\"";
    return "\"" + a + "\"," + Word(8, false);
  }
  std::string Text(const Kind& k, bool first = false) {
    return k.fixed ? FixedText() : DelimitedText(k.csv && !first);
  }

  // The starting data: some lines, maybe a last one without line end, and
  // the end mark where the table's lines use one (not always when they end
  // in CR LF: the driver puts it there once it writes).
  Model Start(const Kind& k) {
    Model m;
    m.lineEnd = k.lineEnd;
    m.usesMark = k.lineEnd != "\n";
    const uint32_t count = 1 + Below(300);
    for (uint32_t i = 0; i < count; ++i) m.lines.push_back({Text(k, i == 0), k.lineEnd});
    if (Below(3) == 0) m.lines.back().end.clear();
    m.mark = m.usesMark && Below(4) != 0;
    return m;
  }

  uint16_t Insert(CursorObject* c, const Kind& k, const std::string& text, bool bad) {
    std::vector<char> record(RecordSize(c), ' ');
    std::memcpy(record.data(), text.data(), std::min(text.size(), record.size()));
    if (k.fixed) {
      const char* end = Below(2) ? "\r\n" : "  ";
      std::memcpy(record.data() + kTextWidth, end, 2);
      if (bad) record[Below(kTextWidth)] = '\r';
    } else if (!bad) {
      const char* end = Below(2) ? "\r\n" : "\n";
      std::memcpy(record.data() + text.size(), end, std::strlen(end));
    }
    return c->ops->insertRecord(c, 0, record.data(), 0, nullptr);
  }

  // Write records of `texts`; `bad` spoils one record (a line end inside a
  // fixed one, no line end after the last delimited one).
  uint16_t WriteBatch(CursorObject* c, const Kind& k, const std::vector<std::string>& texts, bool bad,
                      uint32_t* count) {
    *count = static_cast<uint32_t>(texts.size());
    if (k.fixed) {
      const size_t length = kTextWidth + 2;
      const bool crlfAll = Below(2) == 0;  // the area's records as they are written
      std::vector<char> area(texts.size() * length);
      for (size_t i = 0; i < texts.size(); ++i) {
        std::memcpy(area.data() + i * length, texts[i].data(), kTextWidth);
        std::memcpy(area.data() + i * length + kTextWidth, crlfAll || Below(2) ? "\r\n" : "  ", 2);
      }
      if (bad) area[Below(static_cast<uint32_t>(texts.size())) * length + Below(kTextWidth)] = '\n';
      if (Below(3) != 0) return c->ops->writeRecords(c, count, area.data(), nullptr);
      // Through an index: the records in reverse order of a pointer table.
      std::vector<const char*> pointers(texts.size());
      std::vector<uint16_t> index(texts.size());
      for (size_t i = 0; i < texts.size(); ++i) {
        pointers[texts.size() - 1 - i] = area.data() + i * length;
        index[i] = static_cast<uint16_t>(texts.size() - 1 - i);
      }
      return c->ops->writeRecords(c, count, pointers.data(), index.data());
    }
    const bool sameEnds = Below(2) == 0;
    std::string lines;
    for (size_t i = 0; i < texts.size(); ++i) {
      lines += texts[i];
      if (!(bad && i + 1 == texts.size())) lines += sameEnds || Below(2) ? k.lineEnd : std::string("\n");
    }
    lines.append(RecordSize(c), 'x');  // a line without line end stays within the area
    return c->ops->writeRecords(c, count, lines.data(), nullptr);
  }

  // Modify of record `n` (from 0); the code the model expects.
  uint16_t Modify(CursorObject* c, const Model& m, uint32_t n, const std::string& text, uint16_t* expected) {
    std::vector<char> record(RecordSize(c), ' ');
    c->ops->setToBeginning(c);
    for (uint32_t i = 0; i <= n; ++i)
      if (c->ops->nextRecord(c, 0, record.data(), nullptr) != orm::kOk) return 0xFFFF;
    std::memcpy(record.data(), text.data(), kTextWidth);
    *expected = m.lines[n].text.size() == kTextWidth ? orm::kOk : orm::kNotPossible;
    return c->ops->modifyRecord(c, record.data(), 0, 0, nullptr);
  }

  // One session of random calls on an open cursor, checked against the
  // model as it goes.
  void Session(CursorObject* c, const Kind& k, Model& m) {
    const uint32_t calls = 1 + Below(12);
    for (uint32_t call = 0; call < calls; ++call) {
      SCOPED_TRACE(::testing::Message() << "call " << call);
      const uint32_t what = Below(100);
      const bool bad = Below(20) == 0;
      if (what < 55) {
        const std::string text = Text(k, m.lines.empty());
        const uint16_t code = Insert(c, k, text, bad);
        const uint16_t expected = !bad ? orm::kOk : k.fixed ? orm::kLineEndInText : orm::kInvalidArgument;
        ASSERT_EQ(code, expected);
        if (code == orm::kOk) m.Append(text);
      } else if (what < 85) {
        // Up to a few thousand records, so that some batches take several
        // transfers.
        const uint32_t n = 1 + (Below(3) == 0 ? Below(2500) : Below(40));
        std::vector<std::string> texts;
        for (uint32_t i = 0; i < n; ++i) texts.push_back(Text(k, m.lines.empty() && i == 0));
        uint32_t count = 0;
        const uint16_t code = WriteBatch(c, k, texts, bad, &count);
        const uint16_t expected = !bad ? orm::kOk : k.fixed ? orm::kLineEndInText : orm::kMalformed;
        ASSERT_EQ(code, expected);
        ASSERT_EQ(count, bad ? 0u : n);
        if (code == orm::kOk)
          for (const std::string& t : texts) m.Append(t);
      } else if (what < 95) {
        if (m.lines.empty()) continue;
        // Modify writes back the block it changes; where the file has no
        // end mark yet, that may put one behind the data.
        if (!k.fixed || (m.usesMark && !m.mark)) {
          std::vector<char> record(RecordSize(c), ' ');
          if (!k.fixed) {
            ASSERT_EQ(c->ops->modifyRecord(c, record.data(), 0, 0, nullptr), orm::kNotPossible);
          }
          continue;
        }
        const uint32_t n = Below(static_cast<uint32_t>(m.lines.size()));
        const std::string text = FixedText();
        uint16_t expected = 0;
        ASSERT_EQ(Modify(c, m, n, text, &expected), expected) << "record " << n;
        if (expected == orm::kOk) m.lines[n].text = text;
      } else {
        ASSERT_EQ(c->ops->setProperty(c, orm::kCursorPropertyFlush, 0, 0), orm::kOk);
        ASSERT_EQ(dir_.Read("t.txt"), m.Bytes()) << "after a flush";
      }
    }
  }
};

TEST_F(WritingModel, RandomMixesWriteWhatTheModelHolds) {
  for (const Kind& k : kKinds) {
    for (uint32_t seed = 0; seed < 24; ++seed) {
      SCOPED_TRACE(::testing::Message() << k.name << ", seed " << seed);
      rng_.seed(seed * 7919 + 17);
      // Mostly a cache of three blocks, so that appends meet write-backs.
      EngHostSetCacheBlocks(Below(4) != 0 ? 3 : 64);
      dir_.Write("t.sch", k.schema);
      Model m = seed % 8 == 7 && k.lineEnd != "\n" ? Model{{}, false, true, k.lineEnd} : Start(k);
      dir_.Write("t.txt", m.Bytes());
      const uint32_t sessions = 1 + Below(4);
      for (uint32_t s = 0; s < sessions; ++s) {
        SCOPED_TRACE(::testing::Message() << "session " << s);
        CursorObject* c = OpenOrFail("t.txt");
        ASSERT_NE(c, nullptr);
        if (k.fixed) {
          ASSERT_EQ(RecordSize(c), kTextWidth + 2);
        }
        Session(c, k, m);
        ASSERT_EQ(Close(c), orm::kOk);
        ASSERT_EQ(dir_.Read("t.txt"), m.Bytes());
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Each allocation, then each file operation of each kind, failing in turn
// during a mix of appends that cross blocks and write-backs: the call ends
// in success or a code, the records the table held stay whole, and what
// was appended is whole records of the batch.
TEST_F(WritingModel, FaultSweepsKeepTheOldRecords) {
  for (const Kind& k : {kKinds[0], kKinds[3]}) {
    SCOPED_TRACE(k.name);
    rng_.seed(5);
    EngHostSetCacheBlocks(3);
    Model start = Start(k);
    start.lines.back().end = k.lineEnd;
    const std::string old = start.Bytes();
    std::vector<std::string> texts;
    for (int i = 0; i < 400; ++i) texts.push_back(Text(k));
    // Inserts, then a batch written straight from its area, then inserts.
    auto attempt = [&]() -> uint16_t {
      dir_.Write("t.sch", k.schema);
      dir_.Write("t.txt", old);
      CursorObject* c = nullptr;
      uint16_t code = Open("t.txt", &c);
      if (code != orm::kOk) return code;
      for (int i = 0; code == orm::kOk && i < 150; ++i) code = Insert(c, k, texts[i], false);
      std::string batch;
      for (int i = 150; i < 350; ++i) batch += texts[i] + (k.fixed ? "\r\n" : k.lineEnd);
      uint32_t count = 200;
      if (code == orm::kOk) code = c->ops->writeRecords(c, &count, batch.data(), nullptr);
      for (int i = 350; code == orm::kOk && i < 400; ++i) code = Insert(c, k, texts[i], false);
      if (code == orm::kOk) code = c->ops->setProperty(c, orm::kCursorPropertyFlush, 0, 0);
      const uint16_t closed = Close(c);
      return code != orm::kOk ? code : closed;
    };
    size_t everything = 0;
    for (const std::string& t : texts) everything += t.size() + k.lineEnd.size();
    auto check = [&](uint16_t code) {
      SCOPED_TRACE(::testing::Message() << "code " << code);
      std::string now = dir_.Read("t.txt");
      const std::string data = old.substr(0, old.size() - (start.mark ? 1 : 0));
      ASSERT_GE(now.size(), data.size());
      EXPECT_EQ(now.substr(0, data.size()), data) << "the old records";
      // What follows is whole lines of the texts, in order.
      std::string after = now.substr(data.size());
      if (!after.empty() && after.back() == '\x1a') after.pop_back();
      size_t at = 0;
      for (size_t i = 0; at < after.size() && i < texts.size(); ++i) {
        const std::string line = texts[i] + k.lineEnd;
        ASSERT_EQ(after.compare(at, line.size(), line), 0) << "appended line " << i;
        at += line.size();
      }
      EXPECT_EQ(at, after.size());
      if (code == orm::kOk) {
        EXPECT_EQ(at, everything) << "every record appended";
      }
    };
    int32_t failAt = 0;
    for (;; ++failAt) {
      ASSERT_LT(failAt, 400);
      EngHostFailAlloc(failAt);
      const uint16_t code = attempt();
      EngHostFailAlloc(-1);
      if (code == orm::kOk) break;
      check(code);
    }
    check(orm::kOk);
    for (uint16_t kind : {kFailRead, kFailWrite, kFailSeek, kFailSync, kFailReserve}) {
      int successes = 0;
      for (failAt = 0; successes < 5; ++failAt) {
        SCOPED_TRACE(::testing::Message() << "kind " << kind << ", operation " << failAt);
        ASSERT_LT(failAt, 2000);
        EngHostFailFileIo(kind, failAt);
        const uint16_t code = attempt();
        EngHostFailFileIo(kind, -1);
        check(code);
        // A failure the calls get over (a read ahead, a write-back that is
        // tried again) ends in success too: a few in a row end the sweep.
        successes = code == orm::kOk ? successes + 1 : 0;
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Inserts of images with a CR, an LF or a CR LF at every place: the record
// ends at the first line end, a CR alone before it is refused, an image
// without line end too (delimited); a fixed record takes no line end before
// its last two bytes.
TEST_F(WritingModel, LineEndsAtEveryPlaceOfAnInsertedImage) {
  for (const Kind& k : {kKinds[0], kKinds[2]}) {
    SCOPED_TRACE(k.name);
    dir_.Write("t.sch", k.schema);
    dir_.Write("t.txt", "");
    CursorObject* c = OpenOrFail("t.txt");
    ASSERT_NE(c, nullptr);
    const size_t size = RecordSize(c);
    std::string expected;
    for (const char* end : {"\r", "\n", "\r\n"}) {
      for (size_t p = 0; p + std::strlen(end) <= size; ++p) {
        SCOPED_TRACE(::testing::Message() << "at " << p << " " << std::strlen(end));
        std::string image(size, 'a');
        image.replace(p, std::strlen(end), end);
        uint16_t want = orm::kOk;
        std::string line;
        if (k.fixed) {
          if (p < size - 2) want = orm::kLineEndInText;
          line = image.substr(0, size - 2) + "\r\n";
        } else if (std::strcmp(end, "\r") == 0) {
          want = orm::kInvalidArgument;  // a CR alone, and no line end after it
        } else {
          line = (p == 0 ? std::string(",") : image.substr(0, p)) + "\r\n";
        }
        ASSERT_EQ(c->ops->insertRecord(c, 0, image.data(), 0, nullptr), want);
        if (want == orm::kOk) expected += line;
      }
    }
    // A CR alone before a line end.
    std::string image(size, 'a');
    image[5] = '\r';
    image[20] = '\n';
    EXPECT_EQ(c->ops->insertRecord(c, 0, image.data(), 0, nullptr), orm::kLineEndInText);
    ASSERT_EQ(Close(c), orm::kOk);
    EXPECT_EQ(dir_.Read("t.txt"), expected + "\x1a");
  }
}

// Write records reads a batch only within its area, also where its lines
// are as short as lines get: an area of exactly its lines' bytes (checked
// under the address sanitizer), around as many lines as a record image is
// long.
TEST_F(WritingModel, BatchesAreReadOnlyWithinTheirArea) {
  dir_.Write("t.sch", kDelimitedSchema);
  dir_.Write("t.txt", "");
  CursorObject* c = OpenOrFail("t.txt");
  ASSERT_NE(c, nullptr);
  const uint32_t limit = RecordSize(c);
  std::string expected;
  for (uint32_t n : {1u, limit - 1, limit, limit + 1, 3 * limit}) {
    for (const char* line : {"\n", "\r\n", "a,\"b\"\n"}) {
      SCOPED_TRACE(::testing::Message() << n << " lines " << std::strlen(line));
      std::string lines;
      for (uint32_t i = 0; i < n; ++i) lines += line;
      std::vector<char> area(lines.begin(), lines.end());
      uint32_t count = n;
      ASSERT_EQ(c->ops->writeRecords(c, &count, area.data(), nullptr), orm::kOk);
      ASSERT_EQ(count, n);
      for (uint32_t i = 0; i < n; ++i) expected += std::string(line, std::strcspn(line, "\r\n")) + "\r\n";
    }
  }
  ASSERT_EQ(Close(c), orm::kOk);
  EXPECT_EQ(dir_.Read("t.txt"), expected + "\x1a");
}

}  // namespace
