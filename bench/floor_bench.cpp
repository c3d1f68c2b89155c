// Floors: the shape of the driver's interface with nothing behind it. Each
// floor does, the cheapest way and with no checks, only what any driver
// behind these entry tables must do on the path:
//  - every record is one call through the cursor table that goes on
//    through the table cursor's own table, and is copied into the caller's
//    record image; every field is one call through each table and one
//    through the field's converter pointer;
//  - a write is one call a record (or a batch) through both tables; a
//    delimited record image carries no length, so its line end is
//    searched; the bytes go into 4096-byte cache blocks, written back at
//    most 15 blocks a transfer; the last close syncs the file.
// The physical floor's converters copy text and fill blanks; the logical
// floor's read numbers with std::from_chars and dates by arithmetic, with
// none of the client's formats; the puts place texts already formatted.
// So a driver comes no closer to the yardstick than its floor. The ratio
// table prints each floor against its yardstick and the driver against it.
#include <emmintrin.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "bench_tables.h"

namespace bench {
namespace {

constexpr uint16_t kFields = 8;
constexpr uint32_t kBlock = 4096;
constexpr uint32_t kTransfer = 15 * kBlock;  // the most one block transfer moves

// The fixed table's field widths (bench/table_generator.cpp); a delimited
// field's value has the same width.
constexpr std::array<uint16_t, kFields> kWidths = {6, 20, 15, 12, 10, 1, 10, 6};
constexpr uint32_t kFixedLine = 82;

struct FloorCursor;
using GetFn = uint16_t (*)(FloorCursor*, uint16_t field, char* record, char* value, uint16_t* blank);
using PutFn = uint16_t (*)(FloorCursor*, uint16_t field, char* record, const char* text);
using WriteFn = uint16_t (*)(FloorCursor*, const char* records, uint32_t count);
using ParseFn = uint16_t (*)(const char* text, char* value, uint16_t count, uint16_t width);
using FormatFn = uint16_t (*)(const char* text, char* out, uint16_t width);
using NextFn = bool (*)(FloorCursor*, char* record);

// The shape of both tables: the cursor table the engine calls, and the
// table cursor's own, which it goes on to.
struct FloorTable {
  NextFn nextRecord;
  GetFn getField;
  PutFn putField;
  WriteFn insertRecord;
  WriteFn writeRecords;
};

// What a floor cursor keeps: the read side's buffer and the current line,
// the field places, the write side's blocks.
struct FloorCursor {
  const FloorTable* tableOps = nullptr;  // the table cursor's own table
  std::array<ParseFn, kFields> parse{};
  std::array<FormatFn, kFields> format{};
  std::array<uint16_t, kFields> offset{};
  bool delimited = false;
  int fd = -1;
  // Reading.
  std::vector<char> buffer;
  uint32_t at = 0;
  uint32_t filled = 0;
  uint32_t lineLength = 0;
  uint16_t getField = 0;
  uint32_t getOffset = 0;
  // Writing.
  std::vector<char> blocks;
  uint32_t used = 0;
  bool sync = true;        // the last close syncs the file
  uint32_t unflushed = 0;  // bytes written since write-out was last started
  uint16_t putField = 0;
  uint32_t putOffset = 0;
};

// Every buffer a floor reads or writes has this much room past its bytes,
// so the floor may move 16 bytes at a time without a library call.
constexpr uint32_t kSlack = 64;

// The first separator or CR at or after `p` (the line's CR is known to
// come).
inline const char* FieldStop(const char* p) {
  const __m128i separator = _mm_set1_epi8(',');
  const __m128i cr = _mm_set1_epi8('\r');
  for (;; p += 16) {
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto mask = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(in, separator), _mm_cmpeq_epi8(in, cr))));
    if (mask != 0) return p + __builtin_ctz(mask);
  }
}

// Copies `n` bytes, 16 at a time (up to 15 more are written).
inline void Move(char* out, const char* in, uint32_t n) {
  for (uint32_t i = 0; i < n; i += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
}

// The value: the text's first `count` bytes, blank-filled to `width`.
uint16_t CopyText(const char* text, char* value, uint16_t count, uint16_t width) {
  const __m128i blanks = _mm_set1_epi8(' ');
  const __m128i steps = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  for (int i = 0; i < width; i += 16) {
    const __m128i keep = _mm_cmplt_epi8(_mm_add_epi8(steps, _mm_set1_epi8(static_cast<char>(i))),
                                        _mm_set1_epi8(static_cast<char>(std::min(count, width))));
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(value + i),
                     _mm_or_si128(_mm_and_si128(keep, in), _mm_andnot_si128(keep, blanks)));
  }
  return 0;
}

// The cheapest conversions of the table's texts into engine values.
inline const char* SkipBlanks(const char* p, const char* end) {
  while (p < end && *p == ' ') ++p;
  return p;
}

template <typename T>
uint16_t ReadNumber(const char* text, char* value, uint16_t count, uint16_t) {
  T v{};
  const char* end = text + count;
  if (std::from_chars(SkipBlanks(text, end), end, v).ec != std::errc()) return 1;
  std::memcpy(value, &v, sizeof v);
  return 0;
}

uint16_t ReadLogical(const char* text, char* value, uint16_t count, uint16_t) {
  const uint16_t v = count > 0 && (text[0] == 'T' || text[0] == 'Y');
  std::memcpy(value, &v, sizeof v);
  return 0;
}

// "mm/dd/yyyy" as a count of days.
uint16_t ReadDate(const char* text, char* value, uint16_t count, uint16_t) {
  if (count != 10) return 1;
  const int m = (text[0] - '0') * 10 + text[1] - '0';
  const int d = (text[3] - '0') * 10 + text[4] - '0';
  int y = (text[6] - '0') * 1000 + (text[7] - '0') * 100 + (text[8] - '0') * 10 + text[9] - '0';
  y -= m <= 2;
  const int era = y / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const auto days = static_cast<uint32_t>(era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy);
  std::memcpy(value, &days, sizeof days);
  return 0;
}

// The table's fields read as engine values.
constexpr std::array<ParseFn, kFields> kLogicalReads = {
    ReadNumber<int16_t>, CopyText,    CopyText, ReadNumber<double>,
    ReadNumber<int32_t>, ReadLogical, ReadDate, ReadNumber<int16_t>};

// Places a text of `width` bytes, and no byte more, with two overlapping
// moves.
uint16_t PlaceText(const char* text, char* out, uint16_t width) {
  if (width >= 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(text)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + width - 16),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + width - 16)));
  } else if (width >= 8) {
    uint64_t a, b;
    std::memcpy(&a, text, 8);
    std::memcpy(&b, text + width - 8, 8);
    std::memcpy(out, &a, 8);
    std::memcpy(out + width - 8, &b, 8);
  } else if (width >= 4) {
    uint32_t a, b;
    std::memcpy(&a, text, 4);
    std::memcpy(&b, text + width - 4, 4);
    std::memcpy(out, &a, 4);
    std::memcpy(out + width - 4, &b, 4);
  } else {
    for (uint16_t i = 0; i < width; ++i) out[i] = text[i];
  }
  return 0;
}

// The delimited field `field` of the current line: from where the field
// before it ended, else from the line's start, one search a field.
uint16_t DelimitedGet(FloorCursor* c, uint16_t field, char* record, char* value, uint16_t* blank) {
  const char* end = record + c->lineLength;
  const char* p = record;
  uint16_t n = 1;
  if (c->getField == field - 1 && field > 1) {
    p = record + c->getOffset;
    n = field;
  }
  for (; n < field && p < end; ++n) p = FieldStop(p) + 1;
  const char* e = std::min(FieldStop(p), end);
  c->getField = field;
  c->getOffset = static_cast<uint32_t>(e + 1 - record);
  const char* t = p;
  if (t < e && *t == '"') ++t;
  if (e > t && e[-1] == '"') --e;
  *blank = t == e;
  return c->parse[field - 1](t, value, static_cast<uint16_t>(e - t), kWidths[field - 1]);
}

uint16_t FixedGet(FloorCursor* c, uint16_t field, char* record, char* value, uint16_t* blank) {
  *blank = 0;
  const uint16_t w = kWidths[field - 1];
  return c->parse[field - 1](record + c->offset[field - 1], value, w, w);
}

// Copies the next line into `record`; false at the end of the file. The
// file is read 15 blocks a call.
bool NextLine(FloorCursor* c, char* record) {
  for (;;) {
    const char* p = c->buffer.data() + c->at;
    const auto* nl = static_cast<const char*>(std::memchr(p, '\n', c->filled - c->at));
    if (nl != nullptr) {
      c->lineLength = static_cast<uint32_t>(nl - p - 1);  // without CR LF
      Move(record, p, c->lineLength + 2);
      c->at += c->lineLength + 2;
      c->getField = 0;
      return true;
    }
    const uint32_t rest = c->filled - c->at;
    std::memmove(c->buffer.data(), p, rest);
    const ssize_t n = read(c->fd, c->buffer.data() + rest, kTransfer);
    c->at = 0;
    c->filled = rest + static_cast<uint32_t>(std::max<ssize_t>(n, 0));
    if (n <= 0) return false;
  }
}

// The cursor table's entries: each goes on through the table cursor's table.
bool CursorNext(FloorCursor* c, char* record) {
  return c->tableOps->nextRecord(c, record);
}
uint16_t CursorGet(FloorCursor* c, uint16_t field, char* record, char* value, uint16_t* blank) {
  return c->tableOps->getField(c, field, record, value, blank);
}
uint16_t CursorPut(FloorCursor* c, uint16_t field, char* record, const char* text) {
  return c->tableOps->putField(c, field, record, text);
}
uint16_t CursorInsert(FloorCursor* c, const char* record, uint32_t count) {
  return c->tableOps->insertRecord(c, record, count);
}
uint16_t CursorWrite(FloorCursor* c, const char* records, uint32_t count) {
  return c->tableOps->writeRecords(c, records, count);
}

// Appends `n` bytes to the cache blocks; every 15 full blocks go out in one
// transfer.
void Append(FloorCursor* c, const char* bytes, uint32_t n) {
  while (n > 0) {
    const uint32_t k = std::min(n, kTransfer - c->used);
    Move(c->blocks.data() + c->used, bytes, k);
    c->used += k;
    bytes += k;
    n -= k;
    if (c->used == kTransfer) {
      if (write(c->fd, c->blocks.data(), kTransfer) != static_cast<ssize_t>(kTransfer))
        Require(1, 0, "write");
      c->used = 0;
      // As the engine does: write-out starts every 4 MiB, so the sync at
      // close waits for little more than the last of it.
      c->unflushed += kTransfer;
      if (c->sync && c->unflushed >= (4u << 20)) {
        c->unflushed = 0;
        sync_file_range(c->fd, 0, 0, SYNC_FILE_RANGE_WRITE);
      }
    }
  }
}

// A delimited record image carries no length: its line end is searched.
uint16_t InsertLine(FloorCursor* c, const char* record, uint32_t) {
  const auto* nl = static_cast<const char*>(std::memchr(record, '\n', 1 << 16));
  Append(c, record, static_cast<uint32_t>(nl - record + 1));
  return 0;
}

uint16_t WriteLines(FloorCursor* c, const char* records, uint32_t count) {
  const char* p = records;
  for (uint32_t i = 0; i < count; ++i) p = static_cast<const char*>(std::memchr(p, '\n', 1 << 16)) + 1;
  Append(c, records, static_cast<uint32_t>(p - records));
  return 0;
}

// A fixed record is the record length long.
uint16_t InsertFixed(FloorCursor* c, const char* record, uint32_t) {
  Append(c, record, kFixedLine);
  return 0;
}

uint16_t WriteFixed(FloorCursor* c, const char* records, uint32_t count) {
  Append(c, records, count * kFixedLine);
  return 0;
}

// Puts `text` (already the field's width) as field `field`; the record
// image holds a whole line after each put.
uint16_t DelimitedPut(FloorCursor* c, uint16_t field, char* record, const char* text) {
  uint32_t p = field > 1 && c->putField == field - 1 ? c->putOffset : 0;
  if (field > 1) record[p++] = ',';
  const uint16_t w = kWidths[field - 1];
  c->format[field - 1](text, record + p, w);
  p += w;
  record[p] = '\r';
  record[p + 1] = '\n';
  c->putField = field;
  c->putOffset = p;
  return 0;
}

uint16_t FixedPut(FloorCursor* c, uint16_t field, char* record, const char* text) {
  return c->format[field - 1](text, record + c->offset[field - 1], kWidths[field - 1]);
}

const FloorTable kCursorOps = {CursorNext, CursorGet, CursorPut, CursorInsert, CursorWrite};
const FloorTable kDelimitedOps = {NextLine, DelimitedGet, DelimitedPut, InsertLine, WriteLines};
const FloorTable kFixedOps = {NextLine, FixedGet, FixedPut, InsertFixed, WriteFixed};

// The cursor table as the engine holds it: the compiler may not see
// through it, so every call is an indirect one.
const FloorTable* EngineView() {
  const FloorTable* ops = &kCursorOps;
  benchmark::DoNotOptimize(ops);
  return ops;
}

// The table's bytes with room past them.
const std::vector<char>& Padded(Format format) {
  static std::vector<char> padded[2];
  std::vector<char>& p = padded[format == Format::kFixed ? 0 : 1];
  if (p.empty()) {
    const std::string& bytes = Table(format).bytes;
    p.assign(bytes.begin(), bytes.end());
    p.resize(bytes.size() + kSlack, '\0');
  }
  return p;
}

FloorCursor MakeCursor(Format format) {
  FloorCursor c;
  c.delimited = format == Format::kDelimited;
  c.tableOps = c.delimited ? &kDelimitedOps : &kFixedOps;
  uint16_t at = 0;
  for (uint16_t f = 0; f < kFields; ++f) {
    c.parse[f] = CopyText;
    c.format[f] = PlaceText;
    c.offset[f] = at;
    at = static_cast<uint16_t>(at + kWidths[f]);
  }
  return c;
}

void CloseWriter(FloorCursor* c) {
  if (c->used > 0 && write(c->fd, c->blocks.data(), c->used) != static_cast<ssize_t>(c->used))
    Require(1, 0, "write");
  c->used = 0;
  if (c->sync) fdatasync(c->fd);
  close(c->fd);
}

// With `kLogical` every field is converted into its engine value, else it is
// its text in its width.
template <bool kLogical>
void ScanFloor(benchmark::State& state, Format format) {
  BenchTable& t = Table(format);
  FloorCursor c = MakeCursor(format);
  if (kLogical) c.parse = kLogicalReads;
  c.buffer.resize(2 * kTransfer + (1 << 16) + kSlack);
  std::vector<char> record(1 << 16);
  char value[64];
  for (auto _ : state) {
    c.fd = open(t.table.dataPath.c_str(), O_RDONLY);
    c.at = c.filled = 0;
    FloorCursor* cursor = &c;
    benchmark::DoNotOptimize(cursor);
    const FloorTable* ops = EngineView();
    uint32_t records = 0;
    uint32_t refused = 0;
    while (ops->nextRecord(cursor, record.data())) {
      for (uint16_t f = 1; f <= kFields; ++f) {
        uint16_t blank = 0;
        refused += ops->getField(cursor, f, record.data(), value, &blank);
      }
      ++records;
    }
    close(c.fd);
    if (records != t.table.records) Require(1, 0, "floor scan stopped early");
    if (refused != 0) Require(1, 0, "floor scan refused a value");
    benchmark::DoNotOptimize(value);
  }
  CountTable(state, t);
}

// Runs `fill` on a floor cursor writing a new empty file every iteration.
// Without `sync` nothing is synced, as the yardstick does not sync.
template <typename Fill>
void FillFloor(benchmark::State& state, Format format, Fill fill, bool sync = true) {
  BenchTable& t = Table(format);
  const std::string path = t.table.directory + "/floor.txt";
  FloorCursor c = MakeCursor(format);
  c.blocks.resize(kTransfer + kSlack);
  c.sync = sync;
  for (auto _ : state) {
    state.PauseTiming();
    close(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    state.ResumeTiming();
    c.fd = open(path.c_str(), O_WRONLY);
    FloorCursor* cursor = &c;
    benchmark::DoNotOptimize(cursor);
    fill(cursor);
    CloseWriter(cursor);
  }
  CountTable(state, t);
}

template <bool kSync>
void InsertFloor(benchmark::State& state, Format format) {
  const char* bytes = Padded(format).data();
  const std::vector<uint32_t>& starts = LineStarts(format);
  FillFloor(
      state, format,
      [&](FloorCursor* c) {
        for (size_t i = 0; i + 1 < starts.size(); ++i) EngineView()->insertRecord(c, bytes + starts[i], 1);
      },
      kSync);
}

template <bool kSync>
void WriteRecordsFloor(benchmark::State& state, Format format) {
  const char* bytes = Padded(format).data();
  const std::vector<uint32_t>& starts = LineStarts(format);
  constexpr uint32_t kBatchBytes = 60000;  // as the driver's write records run
  FillFloor(
      state, format,
      [&](FloorCursor* c) {
        for (size_t first = 0; first + 1 < starts.size();) {
          size_t last = first + 1;
          while (last + 1 < starts.size() && starts[last + 1] - starts[first] <= kBatchBytes) ++last;
          EngineView()->writeRecords(c, bytes + starts[first], static_cast<uint32_t>(last - first));
          first = last;
        }
      },
      kSync);
}

// Every field put from a text of its width (nothing to convert), then the
// record inserted.
void PutFloor(benchmark::State& state, Format format) {
  BenchTable& t = Table(format);
  static const char kText[64] = "12345678901234567890";
  const bool delimited = format == Format::kDelimited;
  FillFloor(state, format, [&](FloorCursor* c) {
    char record[128];
    for (uint32_t i = 0; i < t.table.records; ++i) {
      if (delimited) {
        record[0] = '\r';
        record[1] = '\n';
        c->putField = 0;
      } else {
        std::memset(record, ' ', kFixedLine - 2);
        record[kFixedLine - 2] = '\r';
        record[kFixedLine - 1] = '\n';
      }
      const FloorTable* ops = EngineView();
      for (uint16_t f = 1; f <= kFields; ++f) ops->putField(c, f, record, kText);
      ops->insertRecord(c, record, 1);
    }
  });
}

}  // namespace

void RegisterFloorBenchmarks() {
  for (Format format : {Format::kDelimited, Format::kFixed}) {
    const std::string f = FormatName(format);
    const std::string scan = "floor-physical/" + f;
    const std::string logical = "floor-logical/" + f;
    const std::string insert = "floor-insert/" + f;
    const std::string write = "floor-write-records/" + f;
    const std::string put = "floor-put-fields/" + f;
    Register(scan, ScanFloor<false>, format);
    Register(logical, ScanFloor<true>, format);
    Register(insert, InsertFloor<true>, format);
    Register("floor-insert-unsynced/" + f, InsertFloor<false>, format);
    Register(write, WriteRecordsFloor<true>, format);
    Register("floor-write-records-unsynced/" + f, WriteRecordsFloor<false>, format);
    Register(put, PutFloor, format);
    Ratio("floor of a physical scan, " + f + " / memchr", scan, "memchr/" + f, 0);
    Ratio("floor of a logical scan, " + f + " / memchr", logical, "memchr/" + f, 0);
    Ratio("logical scan, " + f + " / its floor", "logical/" + f, logical, 0);
    Ratio("physical scan, " + f + " / its floor", "physical/" + f, scan, 0);
    Ratio("floor of insert, " + f + " / write(2)", insert, "write(2)/" + f, 0);
    Ratio("insert, " + f + " / its floor", "insert/" + f, insert, 0);
    Ratio("floor of insert unsynced, " + f + " / write(2)", "floor-insert-unsynced/" + f, "write(2)/" + f, 0);
    Ratio("floor of write records, " + f + " / write(2)", write, "write(2)/" + f, 0);
    Ratio("write records, " + f + " / its floor", "write-records/" + f, write, 0);
    Ratio("floor of write records unsynced, " + f + " / write(2)", "floor-write-records-unsynced/" + f,
          "write(2)/" + f, 0);
    Ratio("floor of put fields, " + f + " / write(2)", put, "write(2)/" + f, 0);
    Ratio("put fields, " + f + " / its floor", "put-fields/" + f, put, 0);
  }
}

}  // namespace bench
