// Insert's quick lane against the general path. The same generated calls
// run twice on the same starting table, once with the quick lane and once
// without: inserts of well-formed and awkward images (a line end at every
// kind of place, a CR alone, none at all, empty texts, quoted line ends in
// the CSV dialect, texts shorter than a step of the search), batches of
// write records, a second cursor appending in between, reads that pin other
// blocks, modify and flushes, with caches of a few blocks so that
// write-backs meet the appends. Every result, position, the file's bytes at
// each flush and after the close must agree, also with an allocation or a
// file operation failing at each place in turn, and nothing may stay
// allocated.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "layout/table_cursor.h"
#include "orm/host_api.h"
#include "orm/result_codes.h"
#include "table/open_pipeline.h"
#include "table/record_writer.h"
#include "temp_dir.h"

namespace {

using orm::TableCursor;

struct Kind {
  const char* name;
  const char* schema;
  bool fixed;
  bool csv;
};

const Kind kKinds[] = {
    {"fixed", "[T]\r\nFiletype=Fixed\r\nField1=A,Char,20,00,00\r\nField2=B,Char,15,00,20\r\n", true, false},
    {"fixed, new lines in LF",
     "[T]\r\nFiletype=Fixed\r\nLineEnd=LF\r\nField1=A,Char,20,00,00\r\nField2=B,Char,15,00,20\r\n", true,
     false},
    {"delimited",
     "[T]\r\nFiletype=Delimited\r\nDelimiter=\"\r\nSeparator=,\r\nField1=A,Char,20,00,00\r\n"
     "Field2=B,Char,15,00,00\r\n",
     false, false},
    {"delimited, one short field",
     "[T]\r\nFiletype=Delimited\r\nDelimiter=\"\r\nSeparator=,\r\nField1=A,Char,4,00,00\r\n", false, false},
    {"CSV",
     "[T]\r\nFiletype=Delimited\r\nDialect=CSV\r\nDelimiter=\"\r\nSeparator=,\r\nField1=A,Char,20,00,00\r\n"
     "Field2=B,Char,15,00,00\r\n",
     false, true},
};

enum class Op { kInsert, kOtherInsert, kWrite, kRead, kModify, kFlush };

struct Call {
  Op op;
  uint32_t seed;
};

// Everything the calls answered, in order, and the file's bytes as they
// were seen.
struct Trace {
  std::vector<int64_t> values;
  std::vector<std::string> files;
};

class InsertLane : public ::testing::Test {
 protected:
  void SetUp() override { live_ = EngHostLiveBlocks(); }
  void TearDown() override {
    table::SetQuickWriting(true);
    EngHostSetCacheBlocks(64);
    EXPECT_EQ(EngHostLiveBlocks(), live_) << "blocks left allocated";
  }

  // A line of the starting data: plain text, so that the table's line end is
  // its first line's.
  static std::string StartText(const Kind& k, std::mt19937& r) {
    std::string t;
    const uint32_t n = k.fixed ? 35 : 1 + r() % 30;
    for (uint32_t i = 0; i < n; ++i) t += static_cast<char>('a' + r() % 26);
    return t;
  }

  static std::string StartData(const Kind& k, uint32_t seed) {
    std::mt19937 r(seed);
    const char* const ends[] = {"\r\n", "\n", "\r"};
    const std::string end = ends[r() % 3];
    std::string data;
    const uint32_t shape = r() % 6;
    if (shape == 0) return data;  // empty: the cursor's own line end
    const uint32_t lines = 1 + r() % 200;
    for (uint32_t i = 0; i < lines; ++i) data += StartText(k, r) + end;
    if (shape == 1) data.resize(data.size() - end.size());  // a last line without line end
    if (shape == 2) data += "\x1a";
    if (shape == 3) data += end + "\x1a\x1a";  // a stray line end and end marks
    return data;
  }

  // An insert image of `length` bytes: mostly a record as a client writes
  // one, now and then an awkward one.
  static std::vector<char> Image(const Kind& k, uint32_t seed, uint32_t length) {
    std::mt19937 r(seed);
    std::vector<char> image(length);
    static const char kBytes[] = "abcdefghijklmnopqrstuvwxyz0123456789 ,\"";
    for (char& c : image) c = kBytes[r() % (sizeof kBytes - (k.csv ? 1 : 3))];
    const char* const ends[] = {"\r\n", "\n", "\r"};
    const uint32_t awkward = r() % 4 == 0 ? 1 + r() % 8 : 0;
    if (k.fixed) {
      std::memcpy(image.data() + length - 2, r() % 3 ? "\r\n" : "  ", 2);
      if (awkward == 1) image[r() % (length - 2)] = r() % 2 ? '\r' : '\n';
      return image;
    }
    // The text's length: anything up to the whole image, often short.
    uint32_t text = (r() % 3 == 0 ? r() % 16 : r()) % length;
    if (awkward == 2) text = 0;
    if (awkward == 3) text = length - 1;
    const char* end = ends[r() % 3];
    for (uint32_t i = 0; i < strlen(end) && text + i < length; ++i) image[text + i] = end[i];
    switch (awkward) {
      case 4:  // no line end at all
        for (char& c : image)
          if (c == '\r' || c == '\n') c = 'x';
        break;
      case 5:  // a CR alone before the line end
        if (text > 1) image[r() % (text - 1)] = '\r';
        break;
      case 6:  // a quoted line end before the line end
        if (text > 3) {
          const uint32_t at = r() % (text - 3);
          image[at] = '"';
          image[at + 1] = '\n';
          image[at + 2] = '"';
        }
        break;
      case 7:  // a lone quote before the line end
        if (text > 0) image[r() % text] = '"';
        break;
      default:
        break;
    }
    return image;
  }

  static std::vector<Call> Calls(uint32_t seed, uint32_t count) {
    std::mt19937 r(seed);
    std::vector<Call> calls;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t what = r() % 100;
      const Op op = what < 78   ? Op::kInsert
                    : what < 84 ? Op::kOtherInsert
                    : what < 88 ? Op::kWrite
                    : what < 93 ? Op::kRead
                    : what < 96 ? Op::kModify
                                : Op::kFlush;
      calls.push_back({op, static_cast<uint32_t>(r())});
    }
    return calls;
  }

  TableCursor* Open() {
    TableCursor* cursor = nullptr;
    const uint16_t code = table::OpenTableCursor(nullptr, nullptr, dir_.File("t.txt").c_str(), "FLATFILE",
                                                 nullptr, nullptr, 0, 1, 0, 0, &cursor);
    return code == orm::kOk ? cursor : nullptr;
  }

  // Runs `calls` on a new copy of the starting table; the trace of what
  // they did.
  Trace Run(const Kind& k, const std::string& start, const std::vector<Call>& calls, bool quick) {
    table::SetQuickWriting(quick);
    dir_.Write("t.sch", k.schema);
    dir_.Write("t.txt", start);
    Trace t;
    TableCursor* c = Open();
    TableCursor* other = c != nullptr ? Open() : nullptr;
    t.values.push_back(c != nullptr && other != nullptr);
    if (c == nullptr || other == nullptr) {
      if (c != nullptr) table::CloseTableCursor(c);
      t.files.push_back(dir_.Read("t.txt"));
      return t;
    }
    const uint32_t length = table::RecordImageLength(c);
    std::vector<char> record(length + 1);
    for (const Call& call : calls) {
      uint16_t code = 0;
      switch (call.op) {
        case Op::kInsert:
        case Op::kOtherInsert: {
          std::vector<char> image = Image(k, call.seed, length);
          TableCursor* who = call.op == Op::kInsert ? c : other;
          code = who->ops->insertRecord(who, 0, image.data(), 0);
          break;
        }
        case Op::kWrite: {
          std::mt19937 r(call.seed);
          std::string area;
          const uint32_t n = 1 + r() % (k.fixed ? 300 : 60);
          // Fixed areas: often every record in CR LF, now and then with one
          // line end byte anywhere else.
          const bool crlf = r() % 2 == 0;
          for (uint32_t i = 0; i < n; ++i) {
            std::vector<char> image = Image(k, static_cast<uint32_t>(r()), length);
            if (k.fixed) {
              if (crlf) std::memcpy(image.data() + length - 2, "\r\n", 2);
              area.append(image.data(), image.size());
            } else {
              // Now and then a CR alone, a quoted line end, a line end of
              // another kind, or no line end after the last line.
              std::string line(1 + r() % 20, 'w');
              if (r() % 12 == 0) line[r() % line.size()] = '\r';
              if (k.csv && r() % 6 == 0) line.insert(r() % line.size(), "\"\n\"");
              const char* const ends[] = {"\r\n", "\n", "\r"};
              if (i + 1 < n || r() % 15 != 0) line += ends[r() % 8 == 0 ? r() % 3 : 0];
              area += line;
            }
          }
          if (k.fixed && crlf && r() % 3 == 0) area[r() % area.size()] = r() % 2 ? '\r' : '\n';
          area.append(length, 'z');
          uint32_t count = n;
          code = c->ops->writeRecords(c, &count, area.data(), nullptr);
          t.values.push_back(count);
          break;
        }
        case Op::kRead: {
          code = c->ops->setToBeginning(c);
          for (uint32_t i = 0; code == orm::kOk && i <= call.seed % 5; ++i)
            code = c->ops->nextRecord(c, 0, record.data(), nullptr);
          break;
        }
        case Op::kModify: {
          std::vector<char> image = Image(k, call.seed, length);
          code = c->ops->modifyRecord(c, image.data(), 0, 0);
          break;
        }
        case Op::kFlush:
          code = c->ops->setProperty(c, orm::kCursorPropertyFlush, 0, 0);
          t.files.push_back(dir_.Read("t.txt"));
          break;
      }
      t.values.push_back(code);
      t.values.push_back(c->position);
      t.values.push_back(c->atEnd);
      t.values.push_back(other->position);
    }
    t.values.push_back(table::CloseTableCursor(other));
    t.values.push_back(table::CloseTableCursor(c));
    t.files.push_back(dir_.Read("t.txt"));
    return t;
  }

  static void ExpectSame(const Trace& quick, const Trace& general) {
    ASSERT_EQ(quick.values.size(), general.values.size());
    for (size_t i = 0; i < quick.values.size(); ++i)
      ASSERT_EQ(quick.values[i], general.values[i]) << "value " << i;
    ASSERT_EQ(quick.files, general.files);
  }

  testing_support::TempDir dir_;
  int32_t live_ = 0;
};

TEST_F(InsertLane, GeneratedCallsAgreeWithTheGeneralPath) {
  const uint32_t takenBefore = table::QuickInsertsTaken();
  for (const Kind& k : kKinds) {
    for (uint32_t seed = 0; seed < 24; ++seed) {
      SCOPED_TRACE(::testing::Message() << k.name << ", seed " << seed);
      EngHostSetCacheBlocks(seed % 4 != 0 ? 3 : 64);
      const std::string start = StartData(k, seed * 31 + 7);
      const std::vector<Call> calls = Calls(seed * 977 + 3, 200 + seed * 30);
      const Trace quick = Run(k, start, calls, true);
      const Trace general = Run(k, start, calls, false);
      ExpectSame(quick, general);
      if (HasFatalFailure()) return;
    }
  }
  // The quick lane was taken, and for most of the inserts.
  EXPECT_GT(table::QuickInsertsTaken() - takenBefore, 10000u);
}

// With each allocation, then each file operation of each kind, failing in
// turn, both paths answer and write the same, and free what they took.
TEST_F(InsertLane, FailuresAgreeWithTheGeneralPath) {
  for (const Kind& k : {kKinds[0], kKinds[2]}) {
    SCOPED_TRACE(k.name);
    EngHostSetCacheBlocks(3);
    const std::string start = StartData(k, 11);
    const std::vector<Call> calls = Calls(5, 300);
    auto sweep = [&](auto fail, auto cancel, int32_t limit) {
      int successes = 0;
      for (int32_t at = 0; successes < 3; ++at) {
        SCOPED_TRACE(::testing::Message() << "failing at " << at);
        ASSERT_LT(at, limit);
        fail(at);
        const Trace quick = Run(k, start, calls, true);
        cancel();
        fail(at);
        const Trace general = Run(k, start, calls, false);
        cancel();
        ExpectSame(quick, general);
        if (HasFatalFailure()) return;
        successes = quick.values.back() == orm::kOk && quick.values[0] == 1 ? successes + 1 : 0;
      }
    };
    sweep([](int32_t at) { EngHostFailAlloc(at); }, [] { EngHostFailAlloc(-1); }, 2000);
    for (uint16_t kind : {kFailRead, kFailWrite, kFailSeek, kFailSync, kFailReserve}) {
      SCOPED_TRACE(::testing::Message() << "file operation kind " << kind);
      sweep([kind](int32_t at) { EngHostFailFileIo(kind, at); }, [kind] { EngHostFailFileIo(kind, -1); },
            2000);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
