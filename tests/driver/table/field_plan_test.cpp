// The planned field path (the cursor's field plan, the sixteen-byte stop
// scan, the spans of a split record) against the walk it stands in for.
// Two cursors on the same table get the same calls, one through the
// planned entries and one through the walk, over many generated records of
// flat and CSV tables: every get must give the same result code, value
// bytes, blank flag and cache state, every put the same record bytes,
// result and cache state, whatever the order of the fields, the field map,
// the translation mode, and whatever the caller did to the record image
// between the calls.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "layout/field_layout.h"
#include "orm/host_api.h"
#include "orm/result_codes.h"
#include "table/cursor_properties.h"
#include "table/delimited_records.h"
#include "table/fixed_records.h"
#include "table/open_pipeline.h"
#include "temp_dir.h"

namespace {

using orm::FieldDesc;
using orm::TableCursor;

constexpr size_t kRoom = 8192;  // record and value buffers, larger than any image
constexpr size_t kValueRoom = 64;

struct Table {
  const char* label;
  bool schema;  // a schema file gives the layout, else the first line
  bool csv;     // the CSV dialect
  bool lf;      // lines end in LF alone
};

std::string SchemaText(const Table& t) {
  std::string s = "[T]\r\nFiletype=Delimited\r\nDelimiter=\"\r\nSeparator=,\r\n";
  if (t.csv) s += "Dialect=CSV\r\n";
  s += "Field1=ID,Number,06,00,00\r\nField2=NAME,Char,10,00,00\r\nField3=AMOUNT,Float,12,02,00\r\n"
       "Field4=WHEN,Date,10,00,00\r\nField5=OK,Bool,01,00,00\r\nField6=COUNT,Long Integer,08,00,00\r\n"
       "Field7=NOTE,Char,03,00,00\r\nField8=AT,Time,08,00,00\r\n";
  return s;
}

// A field's text built from the bytes that make fields awkward: blanks,
// delimiters, separators, digits, signs, a stray line end in CSV.
std::string FieldText(std::mt19937& rng, bool) {
  static const std::vector<std::string> kWhole = {"",
                                                  " ",
                                                  "  ",
                                                  "42",
                                                  "  42  ",
                                                  "-3.5",
                                                  "12,5",
                                                  "\"a,b\"",
                                                  "\"a\"\"b\"",
                                                  "\"\"",
                                                  "\"",
                                                  "03/02/1995",
                                                  "1995-03-02",
                                                  "T",
                                                  "F",
                                                  "12:30:00",
                                                  "abcdefghijklmnopqrst",
                                                  "\"x\",",
                                                  "x\"",
                                                  " \"y\" ",
                                                  "1e3",
                                                  "+7"};
  static const char kBytes[] = {'a', '1', '9', ' ', '"', ',', '.', '-', '/', ':', 'T'};
  std::uniform_int_distribution<int> pick(0, 9);
  if (pick(rng) < 5) return kWhole[std::uniform_int_distribution<size_t>(0, kWhole.size() - 1)(rng)];
  std::string text;
  const int n = std::uniform_int_distribution<int>(0, 14)(rng);
  for (int i = 0; i < n; ++i)
    text += kBytes[std::uniform_int_distribution<size_t>(0, sizeof kBytes - 1)(rng)];
  if (pick(rng) < 4) text = "\"" + text + "\"";
  return text;
}

// A CSV field: a text with a delimiter, separator or line end is enclosed
// and its delimiters doubled; now and then text follows the closing one.
std::string CsvFieldText(std::mt19937& rng) {
  std::string raw = FieldText(rng, false);
  std::uniform_int_distribution<int> pick(0, 9);
  if (pick(rng) == 0) raw += "\r\n";
  if (raw.find_first_of("\",\r\n") == std::string::npos && pick(rng) < 7) return raw;
  std::string quoted = "\"";
  for (char c : raw) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  quoted += "\"";
  if (pick(rng) == 0) quoted += "x ";
  return quoted;
}

std::string TableText(std::mt19937& rng, const Table& t, int records) {
  std::string data;
  const char* end = t.lf ? "\n" : "\r\n";
  if (!t.schema) data += std::string("A,\"B\",C,D,E") + end;
  for (int r = 0; r < records; ++r) {
    // CSV records that do not fit the image are rebuilt, which refuses
    // the awkward values: they are kept shorter.
    const int fields = std::uniform_int_distribution<int>(0, t.csv ? 6 : 11)(rng);
    for (int f = 0; f < fields; ++f)
      data += (f > 0 ? "," : "") + (t.csv ? CsvFieldText(rng) : FieldText(rng, false));
    data += end;
  }
  return data;
}

struct Cursors {
  TableCursor* planned = nullptr;
  TableCursor* walked = nullptr;
};

uint16_t OpenPair(const std::string& path, const Table& t, uint16_t mode, Cursors* out) {
  const char* type = t.schema ? "FLATFILE" : (t.csv ? "FLATFILE-\"-,+csv" : "FLATFILE-\"-,");
  uint16_t code = table::OpenTableCursor(nullptr, nullptr, path.c_str(), type, nullptr, nullptr, 0, 1, mode,
                                         0, &out->planned);
  if (code != orm::kOk) return code;
  return table::OpenTableCursor(nullptr, nullptr, path.c_str(), type, nullptr, nullptr, 0, 1, mode, 0,
                                &out->walked);
}

void ExpectSameCaches(const TableCursor* a, const TableCursor* b) {
  EXPECT_EQ(a->getField, b->getField);
  EXPECT_EQ(a->getOffset, b->getOffset);
  EXPECT_EQ(a->putField, b->putField);
  EXPECT_EQ(a->putOffset, b->putOffset);
}

// The engine value a put hands over for a field of `size` bytes: a text, or
// the bytes of a number of the value's size.
void MakeValue(std::mt19937& rng, const FieldDesc& logical, uint16_t mode, char* value) {
  std::memset(value, 0, kValueRoom);
  const bool text = mode == 0 || logical.type == 1;
  if (text) {
    std::string s = FieldText(rng, false);
    if (std::uniform_int_distribution<int>(0, 9)(rng) == 0) s += "\r";
    std::memcpy(value, s.data(), std::min(s.size(), kValueRoom - 1));
    return;
  }
  static const double kDoubles[] = {0, 1.5, -2.25, 12345678.9, 1e15, -0.004, 99.995};
  static const int32_t kInts[] = {0, 1, -1, 42, 32767, -32768, 123456, 730000, 45000000};
  const int32_t n = kInts[std::uniform_int_distribution<size_t>(0, std::size(kInts) - 1)(rng)];
  if (logical.length == 8) {
    const double d = kDoubles[std::uniform_int_distribution<size_t>(0, std::size(kDoubles) - 1)(rng)];
    std::memcpy(value, &d, 8);
  } else if (logical.length == 2) {
    const auto s = static_cast<int16_t>(n);
    std::memcpy(value, &s, 2);
  } else {
    std::memcpy(value, &n, std::min<size_t>(logical.length, 4));
  }
}

std::string FirstDifference(const std::vector<char>& a, const std::vector<char>& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i])
      return "at " + std::to_string(i) + ": " + std::string(a.data(), std::min<size_t>(i + 8, 80)) + " | " +
             std::string(b.data(), std::min<size_t>(i + 8, 80));
  return "";
}

uint16_t ViewCount(const TableCursor* c) {
  return c->mapCount != 0 ? c->mapCount : c->fieldCount;
}

// A map naming table fields by name, in a shuffled order, some twice.
std::vector<FieldDesc> MapOf(std::mt19937& rng, const TableCursor* c) {
  std::vector<FieldDesc> map(std::uniform_int_distribution<int>(1, 6)(rng));
  for (FieldDesc& d : map) {
    const auto i = std::uniform_int_distribution<uint16_t>(0, c->fieldCount - 1)(rng);
    d = c->fieldDescs[i];
    d.number = std::uniform_int_distribution<uint16_t>(0, c->fieldCount)(rng);  // a hint, right or not
  }
  return map;
}

class FieldPlanEquivalence : public ::testing::TestWithParam<Table> {
 protected:
  void SetUp() override { live_ = EngHostLiveBlocks(); }
  void TearDown() override {
    if (c_.planned != nullptr) {
      EXPECT_EQ(table::CloseTableCursor(c_.planned), orm::kOk);
    }
    if (c_.walked != nullptr) {
      EXPECT_EQ(table::CloseTableCursor(c_.walked), orm::kOk);
    }
    EXPECT_EQ(EngHostLiveBlocks(), live_);
  }

  // Both cursors get field n of their own copy of the same image.
  void CompareGet(uint16_t n, bool withValue, bool withBlank) {
    char va[kValueRoom];
    char vb[kValueRoom];
    std::memset(va, '#', sizeof va);
    std::memset(vb, '#', sizeof vb);
    uint16_t ba = 7;
    uint16_t bb = 7;
    const uint16_t ca = table::DelimitedGetField(c_.planned, n, a_.data(), withValue ? va : nullptr,
                                                 withBlank ? &ba : nullptr);
    const uint16_t cb = table::DelimitedGetFieldByWalk(c_.walked, n, b_.data(), withValue ? vb : nullptr,
                                                       withBlank ? &bb : nullptr);
    ASSERT_EQ(ca, cb) << "field " << n;
    EXPECT_EQ(ba, bb) << "field " << n;
    EXPECT_EQ(0, std::memcmp(va, vb, sizeof va)) << "field " << n;
    ExpectSameCaches(c_.planned, c_.walked);
  }

  void ComparePut(uint16_t n, const char* value) {
    const uint16_t ca = table::DelimitedPutField(c_.planned, n, a_.data(), value);
    const uint16_t cb = table::DelimitedPutFieldByWalk(c_.walked, n, b_.data(), value);
    ASSERT_EQ(ca, cb) << "field " << n;
    EXPECT_EQ(0, std::memcmp(a_.data(), b_.data(), kRoom)) << "field " << n << " " << FirstDifference(a_, b_);
    ExpectSameCaches(c_.planned, c_.walked);
  }

  // One step of a caller's sequence on the current record images.
  void Step(std::mt19937& rng, uint16_t* next) {
    const int op = std::uniform_int_distribution<int>(0, 19)(rng);
    const uint16_t view = ViewCount(c_.planned);
    if (op < 9) {
      // In order, mostly; now and then beyond the view.
      CompareGet((*next)++, op != 0, op != 1);
      if (*next > view + 1) *next = 1;
    } else if (op < 13) {
      CompareGet(std::uniform_int_distribution<uint16_t>(0, view + 1)(rng), true, true);
    } else if (op == 13) {
      // The caller changes a byte of its record image.
      static const char kBytes[] = {',', '"', ' ', 'x', '\r', '\n', '\0', '5'};
      const size_t at = std::uniform_int_distribution<size_t>(0, 40)(rng);
      const char c = kBytes[std::uniform_int_distribution<size_t>(0, sizeof kBytes - 1)(rng)];
      a_[at] = c;
      b_[at] = c;
    } else if (op == 14) {
      // Another record image than the one last read.
      a_ = previous_;
      b_ = previous_;
    } else if (op == 15) {
      const uint16_t mode = c_.planned->translationMode == 0 ? 2 : 0;
      ASSERT_EQ(table::SetCursorProperty(c_.planned, table::kPropTranslationMode, mode, 0), orm::kOk);
      ASSERT_EQ(table::SetCursorProperty(c_.walked, table::kPropTranslationMode, mode, 0), orm::kOk);
    } else if (op == 16 && GetParam().schema) {
      // A map set or removed between two reads: the plans follow the view.
      const std::vector<FieldDesc> map = MapOf(rng, c_.planned);
      const bool remove = c_.planned->mapCount != 0;
      const uint16_t count = remove ? 0 : static_cast<uint16_t>(map.size());
      ASSERT_EQ(table::SetFieldMap(c_.planned, count, map.data()),
                table::SetFieldMap(c_.walked, count, map.data()));
      *next = 1;
    } else {
      // Puts in order from the first field of the current image, as a
      // record is built, or one out of order.
      uint16_t n = op == 17 ? std::uniform_int_distribution<uint16_t>(0, view + 1)(rng) : (*next)++;
      if (*next > view + 1) *next = 1;
      char value[kValueRoom];
      const FieldDesc* logical =
          c_.planned->ownLogical != nullptr ? c_.planned->ownLogical : c_.planned->baseLogical;
      table::ResolvedField f{};
      if (table::ResolveField(c_.planned, n, &f))
        MakeValue(rng, logical[f.tableField - 1], c_.planned->translationMode, value);
      else
        std::memset(value, 0, sizeof value);
      ComparePut(n, std::uniform_int_distribution<int>(0, 5)(rng) == 0 ? nullptr : value);
    }
  }

  Cursors c_;
  std::vector<char> a_ = std::vector<char>(kRoom, ' ');
  std::vector<char> b_ = std::vector<char>(kRoom, ' ');
  std::vector<char> previous_ = std::vector<char>(kRoom, ' ');
  testing_support::TempDir dir_;
  int32_t live_ = 0;
};

TEST_P(FieldPlanEquivalence, EveryGetAndPutAgreesWithTheWalk) {
  const Table& t = GetParam();
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(::testing::Message() << t.label << " seed " << seed);
    std::mt19937 rng(seed);
    if (t.schema) dir_.Write("t.sch", SchemaText(t));
    dir_.Write("t.txt", TableText(rng, t, 150));
    const uint16_t mode = seed % 2 == 0 ? 0 : 2;
    ASSERT_EQ(OpenPair(dir_.File("t.txt"), t, mode, &c_), orm::kOk);
    TableCursor* a = c_.planned;
    TableCursor* b = c_.walked;
    uint32_t records = 0;
    uint32_t refused = 0;
    a->ops->setToBeginning(a);
    b->ops->setToBeginning(b);
    // Records whose rebuild under a map fails are skipped as the engine
    // would: both cursors must fail them alike.
    for (int reads = 0; reads < 1000; ++reads) {
      const uint16_t ca = a->ops->nextRecord(a, 0, a_.data(), nullptr);
      const uint16_t cb = b->ops->nextRecord(b, 0, b_.data(), nullptr);
      ASSERT_EQ(ca, cb);
      if (ca == orm::kEndOfTable) break;
      if (ca != orm::kOk) ++refused;
      ASSERT_EQ(0, std::memcmp(a_.data(), b_.data(), kRoom)) << FirstDifference(a_, b_);
      ExpectSameCaches(a, b);
      if (ca != orm::kOk) {
        // Stepped over without a record image, as it cannot be had.
        ASSERT_EQ(a->ops->nextRecord(a, 0, nullptr, nullptr), b->ops->nextRecord(b, 0, nullptr, nullptr));
        continue;
      }
      uint16_t next = 1;
      for (int step = 0; step < 40 && !HasFatalFailure(); ++step) Step(rng, &next);
      if (HasFatalFailure()) return;
      // Reading under a map rebuilds each record, which refuses many of
      // these awkward ones: the map goes before the next read.
      table::SetFieldMap(a, 0, nullptr);
      table::SetFieldMap(b, 0, nullptr);
      previous_ = a_;
      ++records;
    }
    EXPECT_GE(records, 100u) << refused << " refused";
    EXPECT_EQ(table::CloseTableCursor(a), orm::kOk);
    EXPECT_EQ(table::CloseTableCursor(b), orm::kOk);
    c_ = {};
  }
}

// A line rebuilt field by field (under a map, or for the filters) reads the
// fields of the line in the map's order, often out of order: the spans and
// the walk rebuild the same record. Without a schema the fields come in
// the table's order.
TEST_P(FieldPlanEquivalence, RebuildAgreesWithTheWalk) {
  const Table& t = GetParam();
  std::mt19937 rng(99);
  if (t.schema) dir_.Write("t.sch", SchemaText(t));
  dir_.Write("t.txt", TableText(rng, t, 1));
  ASSERT_EQ(OpenPair(dir_.File("t.txt"), t, 2, &c_), orm::kOk);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(::testing::Message() << t.label << " round " << round);
    if (t.schema && round % 20 == 0) {
      const std::vector<FieldDesc> map = MapOf(rng, c_.planned);
      table::SetFieldMap(c_.planned, 0, nullptr);
      table::SetFieldMap(c_.walked, 0, nullptr);
      ASSERT_EQ(table::SetFieldMap(c_.planned, static_cast<uint16_t>(map.size()), map.data()), orm::kOk);
      ASSERT_EQ(table::SetFieldMap(c_.walked, static_cast<uint16_t>(map.size()), map.data()), orm::kOk);
    }
    std::string text = TableText(rng, t, 1);
    if (!t.schema) text.erase(0, text.find('\n') + 1);  // the names' line
    std::vector<char> line(kRoom, ' ');
    std::memcpy(line.data(), text.data(), text.size());
    const auto length = static_cast<uint16_t>(text.size());
    std::fill(a_.begin(), a_.end(), '#');
    std::fill(b_.begin(), b_.end(), '#');
    const uint16_t ca = table::RebuildRecord(c_.planned, a_.data(), line.data(), length);
    const uint16_t cb = table::RebuildRecordByWalk(c_.walked, b_.data(), line.data(), length);
    ASSERT_EQ(ca, cb);
    EXPECT_EQ(0, std::memcmp(a_.data(), b_.data(), kRoom));
    ExpectSameCaches(c_.planned, c_.walked);
  }
}

INSTANTIATE_TEST_SUITE_P(Dialects, FieldPlanEquivalence,
                         ::testing::Values(Table{"flat schema", true, false, false},
                                           Table{"csv schema", true, true, false},
                                           Table{"flat first line", false, false, true},
                                           Table{"csv first line", false, true, false}),
                         [](const ::testing::TestParamInfo<Table>& info) {
                           std::string name = info.param.label;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

// The fixed get and put through the plan against the resolving path, under
// a map too, in both translation modes, on images the caller changed.
TEST(FixedFieldPlan, GetsAndPutsAgreeWithTheResolvingPath) {
  const int32_t live = EngHostLiveBlocks();
  testing_support::TempDir dir;
  dir.Write("f.sch",
            "[F]\r\nFiletype=Fixed\r\nField1=ID,Number,06,00,00\r\nField2=NAME,Char,10,00,06\r\n"
            "Field3=AMOUNT,Float,12,02,16\r\nField4=WHEN,Date,08,00,28\r\nField5=OK,Bool,01,00,36\r\n"
            "Field6=COUNT,Long Integer,08,00,37\r\n");
  std::mt19937 rng(5);
  std::string data;
  static const char kBytes[] = {' ', '1', '7', '-', '.', 'a', 'T', '/', '0'};
  for (int r = 0; r < 200; ++r) {
    for (int i = 0; i < 45; ++i)
      data += kBytes[std::uniform_int_distribution<size_t>(0, sizeof kBytes - 1)(rng)];
    data += "\r\n";
  }
  dir.Write("f.txt", data);
  TableCursor* c = nullptr;
  ASSERT_EQ(table::OpenTableCursor(nullptr, nullptr, dir.File("f.txt").c_str(), "FLATFILE", nullptr, nullptr,
                                   0, 1, 2, 0, &c),
            orm::kOk);
  std::vector<char> record(kRoom, ' ');
  std::vector<char> other(kRoom, ' ');
  c->ops->setToBeginning(c);
  int round = 0;
  while (c->ops->nextRecord(c, 0, record.data(), nullptr) == orm::kOk) {
    SCOPED_TRACE(::testing::Message() << "record " << round);
    if (++round % 25 == 0) {
      const uint16_t mode = c->translationMode == 0 ? 2 : 0;
      ASSERT_EQ(table::SetCursorProperty(c, table::kPropTranslationMode, mode, 0), orm::kOk);
      const std::vector<FieldDesc> map = MapOf(rng, c);
      table::SetFieldMap(c, 0, nullptr);
      if (round % 50 == 0) {
        ASSERT_EQ(table::SetFieldMap(c, static_cast<uint16_t>(map.size()), map.data()), orm::kOk);
      }
    }
    for (uint16_t n = 0; n <= ViewCount(c) + 1; ++n) {
      char va[kValueRoom];
      char vb[kValueRoom];
      std::memset(va, '#', sizeof va);
      std::memset(vb, '#', sizeof vb);
      uint16_t ba = 7;
      uint16_t bb = 7;
      ASSERT_EQ(table::FixedGetField(c, n, record.data(), va, &ba),
                table::FixedGetFieldUnplanned(c, n, record.data(), vb, &bb));
      EXPECT_EQ(ba, bb);
      EXPECT_EQ(0, std::memcmp(va, vb, sizeof va));
      // The value read, and a changed one, put back on two copies.
      const FieldDesc* logical = c->ownLogical != nullptr ? c->ownLogical : c->baseLogical;
      table::ResolvedField f{};
      if (table::ResolveField(c, n, &f) && std::uniform_int_distribution<int>(0, 1)(rng) == 0)
        MakeValue(rng, logical[f.tableField - 1], c->translationMode, va);
      other = record;
      const char* value = n % 4 == 3 ? nullptr : va;
      ASSERT_EQ(table::FixedPutField(c, n, record.data(), value),
                table::FixedPutFieldUnplanned(c, n, other.data(), value));
      EXPECT_EQ(0, std::memcmp(record.data(), other.data(), kRoom));
    }
  }
  EXPECT_EQ(round, 200);
  EXPECT_EQ(table::CloseTableCursor(c), orm::kOk);
  EXPECT_EQ(EngHostLiveBlocks(), live);
}

// Without memory for a plan a get takes the walk: the same answer, and
// nothing is left allocated.
TEST(FieldPlanMemory, AGetWithoutMemoryForThePlanStillAnswers) {
  const int32_t live = EngHostLiveBlocks();
  testing_support::TempDir dir;
  dir.Write("t.sch", SchemaText(Table{"", true, false, false}));
  dir.Write("t.txt", "12,\"Smith, J\",3.5\r\n");
  TableCursor* c = nullptr;
  ASSERT_EQ(table::OpenTableCursor(nullptr, nullptr, dir.File("t.txt").c_str(), "FLATFILE", nullptr, nullptr,
                                   0, 1, 0, 0, &c),
            orm::kOk);
  std::vector<char> record(kRoom, ' ');
  ASSERT_EQ(c->ops->nextRecord(c, 0, record.data(), nullptr), orm::kOk);
  char value[kValueRoom] = {};
  uint16_t blank = 7;
  EngHostFailAlloc(0);
  EXPECT_EQ(table::DelimitedGetField(c, 2, record.data(), value, &blank), orm::kOk);
  EngHostFailAlloc(-1);
  EXPECT_EQ(c->fieldPlans, nullptr);
  EXPECT_EQ(blank, 0);
  EXPECT_EQ(std::string(value, 8), "Smith, J");
  // The next get has its plan.
  EXPECT_EQ(table::DelimitedGetField(c, 3, record.data(), value, &blank), orm::kOk);
  EXPECT_NE(c->fieldPlans, nullptr);
  EXPECT_EQ(table::CloseTableCursor(c), orm::kOk);
  EXPECT_EQ(EngHostLiveBlocks(), live);
}

}  // namespace
