// Data files the driver did not write, under each layout: a fixed schema, a
// delimited schema, the first line of a delimited table and the first line
// of a fixed one, a CSV schema with a header line and tabs, a CSV table
// laid out from a scan of its data. Each is opened in both translation modes and read every
// way the engine reads: forward and backward, by relative steps, through
// bookmarks and with every field of every record taken. Nothing may crash,
// leak, or answer a result that breaks its own rules (a record delivered
// after the end, a bookmark that does not lead back).
#include <cstring>
#include <vector>

#include "harness.h"

namespace {

using orm::CursorObject;

struct Layout {
  const char* schema;  // null: none, the first line decides
  const char* type;
};

constexpr Layout kLayouts[] = {
    {"[T]\r\nFiletype=Fixed\r\nField1=A,Char,05,00,00\r\nField2=N,Number,06,00,05\r\n"
     "Field3=D,Date,08,00,11\r\nField4=B,Bool,01,00,19\r\nField5=F,Float,09,02,20\r\n"
     "Field6=T,Time,08,00,29\r\nField7=S,TimeStamp,17,00,37\r\nField8=L,Long,07,00,54\r\n",
     "FLATFILE"},
    {"[T]\r\nFiletype=Delimited\r\nDelimiter=\"\r\nSeparator=,\r\nField1=A,Char,10,00,00\r\n"
     "Field2=N,Number,06,00,00\r\nField3=D,Date,10,00,00\r\nField4=F,Float,12,03,00\r\n"
     "Field5=B,Bool,01,00,00\r\nField6=L,Long,09,00,00\r\n",
     "FLATFILE"},
    {nullptr, "FLATFILE-\"-,"},
    {nullptr, "FLATFILE"},
    {"[T]\r\nFiletype=Delimited\r\nDialect=CSV\r\nHeader=Yes\r\nDelimiter=\"\r\nSeparator=\\t\r\n"
     "Field1=A,Char,10,00,00\r\nField2=N,Number,06,00,00\r\nField3=D,Date,10,00,00\r\n",
     "FLATFILE"},
    {nullptr, "FLATFILE-\"-,+csv+header+scan"},
};

constexpr int kMaxRecords = 300;

void TakeFields(CursorObject* c, std::vector<char>& record, uint16_t fields) {
  // A value takes at most the record's size (a field's text) or 8 bytes.
  std::vector<uint64_t> value(record.size() / 8 + 2);
  for (uint16_t f = 1; f <= fields; ++f) {
    uint16_t blank = 0;
    c->ops->getField(c, f, record.data(), value.data(), &blank);
    c->ops->getField(c, f, record.data(), nullptr, &blank);
  }
}

void ReadEveryWay(CursorObject* c, uint8_t steps) {
  const uint16_t size = fuzz::RecordSize(c);
  const uint16_t fields = fuzz::FieldCount(c);
  std::vector<char> record(size + 1u);
  orm::Bookmark first{}, here{};
  bool marked = false;
  c->ops->setToBeginning(c);
  int forward = 0;
  for (; forward < kMaxRecords; ++forward) {
    if (c->ops->nextRecord(c, 0, record.data(), nullptr) != orm::kOk) break;
    TakeFields(c, record, fields);
    if (!marked && c->ops->getBookmark(c, &first) == orm::kOk) marked = true;
  }
  c->ops->setToEnd(c);
  for (int backward = 0; backward < kMaxRecords; ++backward) {
    if (c->ops->priorRecord(c, 0, record.data(), nullptr) != orm::kOk) break;
    TakeFields(c, record, fields);
  }
  // Relative steps of the input's sizes, both ways.
  c->ops->setToBeginning(c);
  for (int i = 0; i < 8; ++i) {
    const int32_t distance = static_cast<int8_t>(steps * (i + 1));
    c->ops->relativeRecord(c, distance, 0, record.data(), nullptr, 0, 0);
  }
  if (marked && c->ops->setToBookmark(c, &first) == orm::kOk &&
      c->ops->currentRecord(c, 0, record.data(), nullptr) == orm::kOk &&
      c->ops->getBookmark(c, &here) == orm::kOk) {
    int16_t order = 1;
    if (c->ops->compareBookmarks(c, &first, &here, &order) == orm::kOk && order != 0)
      fuzz::Finding("a bookmark does not lead back to its record");
  }
  uint32_t count = 0;
  c->ops->recordCount(c, &count);
  uint16_t back = 3, ahead = 3;
  c->ops->probeCounts(c, &back, &ahead);
  // A raw block transfer of a few records.
  uint32_t asked = 4;
  std::vector<char> buffer(size_t{size} * asked + 1);
  c->ops->setToBeginning(c);
  c->ops->readRecords(c, &asked, buffer.data(), 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  fuzz::Harness& h = fuzz::Harness::Get();
  const Layout& layout = kLayouts[in.Byte() % std::size(kLayouts)];
  const uint8_t steps = in.Byte();
  if (layout.schema != nullptr)
    h.Write("t.sch", layout.schema);
  else
    h.Remove("t.sch");
  h.Write("t.txt", in.Rest());
  for (uint16_t mode : {uint16_t{0}, uint16_t{2}}) {
    CursorObject* c = nullptr;
    if (h.Open("t.txt", layout.type, mode, &c) != orm::kOk) continue;
    ReadEveryWay(c, steps);
    fuzz::Harness::Close(c);
  }
  h.CheckNoLeak();
  return 0;
}
