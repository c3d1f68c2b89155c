// Writing with a read-back oracle: records are built field by field in
// logical mode (put field with values from the input, or blank), inserted,
// and read back; every field that put field accepted, of every record that
// insert accepted, must read back equal (texts without their trailing
// blanks, floating values to the field's decimals).
#include <cmath>
#include <cstring>
#include <vector>

#include "harness.h"
#include "orm/services.h"

namespace {

using orm::CursorObject;

enum Kind : uint8_t { kText, kShort, kLong, kFloat, kDate, kLogical };

struct Field {
  Kind kind;
  uint16_t width;
  uint16_t decimals;
};

// The order must match Field1 to Field6 in each schema below, because entry f is put and read as
// field number f + 1.
constexpr Field kFields[] = {{kText, 10, 0},  {kShort, 6, 0}, {kLong, 11, 0},
                             {kFloat, 12, 3}, {kDate, 10, 0}, {kLogical, 1, 0}};

// In the fixed layout each offset is the sum of the widths before it: 0, 10, 16, 27, 39, 49. A
// width changed here must move the later offsets and be changed in kFields too.
const char* kSchemas[] = {
    "[T]\r\nFiletype=Fixed\r\nField1=A,Char,10,00,00\r\nField2=N,Number,06,00,10\r\n"
    "Field3=L,Long Integer,11,00,16\r\nField4=F,Float,12,03,27\r\nField5=D,Date,10,00,39\r\n"
    "Field6=B,Bool,01,00,49\r\n",
    "[T]\r\nFiletype=Delimited\r\nDelimiter=\"\r\nSeparator=,\r\nField1=A,Char,10,00,00\r\n"
    "Field2=N,Number,06,00,00\r\nField3=L,Long Integer,11,00,00\r\nField4=F,Float,12,03,00\r\n"
    "Field5=D,Date,10,00,00\r\nField6=B,Bool,01,00,00\r\n",
    "[T]\r\nFiletype=Delimited\r\nDialect=CSV\r\nDelimiter=\"\r\nSeparator=;\r\nLineEnd=LF\r\n"
    "Field1=A,Char,10,00,00\r\nField2=N,Number,06,00,00\r\nField3=L,Long Integer,11,00,00\r\n"
    "Field4=F,Float,12,03,00\r\nField5=D,Date,10,00,00\r\nField6=B,Bool,01,00,00\r\n",
};

constexpr size_t kFieldCount = std::size(kFields);
constexpr int kMaxRecords = 24;

// One field's value as put: `set` false for a blank field or one refused.
struct Value {
  bool set = false;
  // Holds the binary form of every kind but text; the alignment suits the widest of them, a
  // double.
  alignas(8) char bytes[16] = {};
  std::string text;
};

// Builds a value of the field's kind from the next input bytes. An exhausted input yields zeros,
// so a value comes out even then; `set` is provisional until putField has answered.
Value MakeValue(const Field& f, fuzz::Input& in) {
  Value v;
  v.set = true;
  switch (f.kind) {
    case kText: {
      // The length runs from 0 to the width inclusive: for width 10 a byte of 25 gives 25 % 11 = 3
      // characters, or fewer if the input ends first.
      v.text = std::string(in.Bytes(in.Byte() % (f.width + 1)));
      // The driver gets the text as a C string, so what follows a NUL would never reach it and
      // must not be expected back. Without a NUL, find gives npos and the whole text stays.
      v.text = v.text.substr(0, v.text.find('\0'));
      break;
    }
    case kShort: {
      const auto x = static_cast<int16_t>(in.Word());
      std::memcpy(v.bytes, &x, sizeof x);
      break;
    }
    case kLong: {
      const auto x = static_cast<int32_t>(in.Word() | uint32_t{in.Word()} << 16);
      std::memcpy(v.bytes, &x, sizeof x);
      break;
    }
    case kFloat: {
      // Fixed-point values of the field's own kind, large and small.
      const auto raw = static_cast<int32_t>(in.Word() | uint32_t{in.Word()} << 16);
      // A raw value of 12345 and a scale byte of 8 give 12345 / 10^2 = 123.45.
      const double x = raw / std::pow(10.0, in.Byte() % 6);
      std::memcpy(v.bytes, &x, sizeof x);
      break;
    }
    case kDate: {
      static const uint32_t first = EngEncodeDate(1, 1, 1);
      static const uint32_t last = EngEncodeDate(12, 31, 9999);
      // The unsigned remainder keeps the day number between the two ends, both included, whatever
      // the input holds.
      const uint32_t x = first + (in.Word() | uint32_t{in.Word()} << 16) % (last - first + 1);
      std::memcpy(v.bytes, &x, sizeof x);
      break;
    }
    case kLogical: {
      const int16_t x = in.Byte() & 1;
      std::memcpy(v.bytes, &x, sizeof x);
      break;
    }
  }
  return v;
}

// The pointer leads into the value itself, so it holds only while that Value lives unchanged.
const void* ValuePointer(const Field& f, const Value& v) {
  return f.kind == kText ? static_cast<const void*>(v.text.c_str()) : v.bytes;
}

bool ReadsBackEqual(const Field& f, const Value& put, const char* got) {
  switch (f.kind) {
    case kText: {
      // Trailing blanks are no part of a text (the CSV dialect keeps them).
      std::string want = put.text, have = got;
      while (!want.empty() && want.back() == ' ') want.pop_back();
      while (!have.empty() && have.back() == ' ') have.pop_back();
      return want == have;
    }
    case kShort:
      return std::memcmp(put.bytes, got, 2) == 0;
    case kLong:
    case kDate:
      return std::memcmp(put.bytes, got, 4) == 0;
    case kLogical:
      // Logicals are compared as truth values: a non-zero in either byte read back counts as true.
      return (put.bytes[0] != 0) == (got[0] != 0 || got[1] != 0);
    case kFloat: {
      double a = 0, b = 0;
      std::memcpy(&a, put.bytes, sizeof a);
      std::memcpy(&b, got, sizeof b);
      // Half a unit of the third decimal is allowed, plus a little for binary rounding. For
      // 1.23456, reading back 1.235 is off by 0.00044 and passes, while 1.234 is off by 0.00056
      // and fails.
      return std::fabs(a - b) <= 0.0005 * (1 + 1e-9) + std::fabs(a) * 1e-12;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  fuzz::Harness& h = fuzz::Harness::Get();
  h.Write("t.sch", kSchemas[in.Byte() % std::size(kSchemas)]);
  h.Write("t.txt", "");
  CursorObject* c = nullptr;
  // These schemas are fixed and known, so here a refused open is itself a finding.
  if (h.Open("t.txt", "FLATFILE", 2, &c) != orm::kOk) fuzz::Finding("the table does not open");
  std::vector<char> record(fuzz::RecordSize(c) + 1u);
  std::vector<std::vector<Value>> written;
  for (int r = 0; r < kMaxRecords && !in.Empty(); ++r) {
    // The buffer is reused, so each record starts from a fresh one; otherwise a skipped field
    // would keep the value of the record before.
    c->ops->initRecord(c, record.data());
    std::vector<Value> values(kFieldCount);
    for (uint16_t f = 0; f < kFieldCount; ++f) {
      const uint8_t how = in.Byte();
      if ((how & 3) == 0) continue;  // left as initialised: blank
      if ((how & 3) == 1) {
        // A null value puts a blank. The entry in `values` stays unset, so the read-back does not
        // compare this field.
        c->ops->putField(c, f + 1, record.data(), nullptr);
        continue;
      }
      Value v = MakeValue(kFields[f], in);
      v.set = c->ops->putField(c, f + 1, record.data(), ValuePointer(kFields[f], v)) == orm::kOk;
      // A refused value may leave the field anything; it is not checked.
      values[f] = v;
    }
    // Only accepted records are kept, in insertion order, which is the order the scan below
    // expects. A refused insert that still left a record would put the scan out of step.
    if (c->ops->insertRecord(c, 0, record.data(), 0, nullptr) == orm::kOk) written.push_back(values);
  }
  c->ops->setToBeginning(c);
  for (const std::vector<Value>& values : written) {
    const uint16_t next = c->ops->nextRecord(c, 0, record.data(), nullptr);
    if (next != orm::kOk) {
      std::fprintf(stderr, "record after %zu: %04x\n", static_cast<size_t>(&values - written.data()), next);
      c->ops->setProperty(c, orm::kCursorPropertyFlush, 0, 0);
      fuzz::Finding("an inserted record is missing");
    }
    for (uint16_t f = 0; f < kFieldCount; ++f) {
      alignas(8) char got[64] = {};
      uint16_t blank = 0;
      // Fields that were left blank or refused are read as well, to exercise the driver, but their
      // result is ignored.
      const uint16_t code = c->ops->getField(c, f + 1, record.data(), got, &blank);
      if (!values[f].set) continue;
      // A text of nothing but blanks is a blank field (or, in the CSV
      // dialect, blanks).
      if (kFields[f].kind == kText && values[f].text.find_first_not_of(' ') == std::string::npos) {
        // Either answer passes: the blank flag set, or a text made up of blanks only.
        if (blank == 0 && std::string(got).find_first_not_of(' ') != std::string::npos)
          fuzz::Finding("a blank text reads back as a text");
        continue;
      }
      if (code != orm::kOk || blank != 0) {
        std::fprintf(stderr, "field %u (%04x, blank %u), record line: %.*s\n", f + 1, code, blank,
                     static_cast<int>(record.size()), record.data());
        fuzz::Finding("an accepted field reads back blank or unreadable");
      }
      if (!ReadsBackEqual(kFields[f], values[f], got)) {
        std::fprintf(stderr, "field %u, got [%s], record line: %.*s\n", f + 1,
                     kFields[f].kind == kText ? got : "", static_cast<int>(record.size()), record.data());
        fuzz::Finding("an accepted field reads back another value");
      }
    }
  }
  // After the last expected record the scan must end; this catches a duplicate at the end or a
  // trace of a refused insert.
  if (c->ops->nextRecord(c, 0, record.data(), nullptr) == orm::kOk) fuzz::Finding("a record nobody inserted");
  fuzz::Harness::Close(c);
  h.CheckNoLeak();
  return 0;
}
