// The CSV dialect, read and written again: a data file from the input is
// read as CSV (separator and header from the input), every record's texts
// are put into a fresh CSV table of the same layout and inserted, and the
// new table must read back the same texts, record by record. Quoting,
// separators, line ends and blanks inside delimited texts all have to
// survive the round trip.
#include <string>
#include <vector>

#include "harness.h"

namespace {

using orm::CursorObject;

constexpr int kMaxRecords = 200;
constexpr uint16_t kFields = 4;

std::string Schema(const char* name, char separator, bool header) {
  std::string s = std::string("[") + name + "]\r\nFiletype=Delimited\r\nDialect=CSV\r\nDelimiter=\"\r\n";
  s += separator == '\t' ? std::string("Separator=\\t\r\n") : std::string("Separator=") + separator + "\r\n";
  if (header) s += "Header=Yes\r\n";
  for (int f = 1; f <= kFields; ++f)
    s += "Field" + std::to_string(f) + "=F" + std::to_string(f) + ",Char,24,00,00\r\n";
  return s;
}

using Record = std::vector<std::string>;

// Every record's texts (logical mode: each text without trailing blanks).
std::vector<Record> ReadTexts(CursorObject* c) {
  std::vector<Record> out;
  std::vector<char> image(fuzz::RecordSize(c) + 1u);
  c->ops->setToBeginning(c);
  for (int r = 0; r < kMaxRecords && c->ops->nextRecord(c, 0, image.data(), nullptr) == orm::kOk; ++r) {
    Record record;
    for (uint16_t f = 1; f <= kFields; ++f) {
      char text[64] = {};
      uint16_t blank = 0;
      const uint16_t code = c->ops->getField(c, f, image.data(), text, &blank);
      record.emplace_back(code == orm::kOk && blank == 0 ? text : "");
    }
    out.push_back(record);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  fuzz::Harness& h = fuzz::Harness::Get();
  const uint8_t flags = in.Byte();
  const char separator = ",;\t|"[flags % 4];
  const bool header = (flags & 4) != 0;
  h.Write("a.sch", Schema("A", separator, header));
  h.Write("a.txt", in.Rest());
  CursorObject* a = nullptr;
  if (h.Open("a.txt", "FLATFILE", 2, &a) == orm::kOk) {
    const std::vector<Record> read = ReadTexts(a);
    fuzz::Harness::Close(a);

    h.Write("b.sch", Schema("B", separator, header));
    h.Write("b.txt", "");
    CursorObject* b = nullptr;
    if (h.Open("b.txt", "FLATFILE", 2, &b) != orm::kOk) fuzz::Finding("the copy does not open");
    std::vector<char> image(fuzz::RecordSize(b) + 1u);
    std::vector<Record> written;
    for (const Record& record : read) {
      b->ops->initRecord(b, image.data());
      bool accepted = true;
      for (uint16_t f = 1; f <= kFields; ++f) {
        const std::string& text = record[f - 1];
        accepted = b->ops->putField(b, f, image.data(), text.empty() ? nullptr : text.c_str()) == orm::kOk &&
                   accepted;
      }
      // A text the dialect cannot write is refused; what is accepted must
      // come back.
      if (accepted && b->ops->insertRecord(b, 0, image.data(), 0, nullptr) == orm::kOk)
        written.push_back(record);
    }
    const std::vector<Record> back = ReadTexts(b);
    fuzz::Harness::Close(b);
    if (back.size() != written.size()) fuzz::Finding("the copy holds another number of records");
    for (size_t r = 0; r < back.size(); ++r)
      for (uint16_t f = 0; f < kFields; ++f) {
        std::string want = written[r][f], have = back[r][f];
        while (!want.empty() && want.back() == ' ') want.pop_back();
        while (!have.empty() && have.back() == ' ') have.pop_back();
        if (want != have) {
          std::fprintf(stderr, "record %zu field %u: [%s] reads back [%s]\n", r + 1, f + 1u, want.c_str(),
                       have.c_str());
          fuzz::Finding("a CSV text reads back another text");
        }
      }
  }
  h.CheckNoLeak();
  return 0;
}
