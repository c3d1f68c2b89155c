// Schema files the driver did not write: each is opened over a small data
// file; when the open succeeds its schema is written back (cursor entry 95)
// and the table opened again, and the same fields must come back: names,
// types, widths, decimals and offsets.
#include <cstring>
#include <vector>

#include "harness.h"

namespace {

using orm::CursorObject;
using orm::FieldDesc;

// The descriptors are copied into a vector sized by the cursor's own field count, so the list
// stays usable after the cursor is closed. That lets the fields of the first open be compared with
// those of the second.
std::vector<FieldDesc> Fields(CursorObject* c) {
  std::vector<FieldDesc> fields(fuzz::FieldCount(c));
  if (!fields.empty()) c->ops->getFieldDescs(c, fields.data());
  return fields;
}

// The name comparison is bounded by the array, so a name that fills it without a NUL is not read
// past its end.
bool Same(const FieldDesc& a, const FieldDesc& b) {
  return std::strncmp(a.name, b.name, sizeof a.name) == 0 && a.type == b.type && a.units1 == b.units1 &&
         a.units2 == b.units2 && a.offset == b.offset && a.length == b.length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  fuzz::Harness& h = fuzz::Harness::Get();
  const uint8_t flags = in.Byte();
  h.Write("t.txt", (flags & 1) != 0 ? "alpha,12,19991231\r\nbeta,7,20000101\r\n" : "");
  // Writing truncates the file, so a schema left by the previous input, or rewritten by the
  // driver, does not survive into this one.
  h.Write("t.sch", in.Rest());
  CursorObject* c = nullptr;
  // An arbitrary schema may be refused; that is no finding, but the leak check below still covers
  // the failed open.
  if (h.Open("t.txt", "FLATFILE", 0, &c) == orm::kOk) {
    const std::vector<FieldDesc> before = Fields(c);
    // The spare byte gives the buffer storage even when the record size is 0.
    std::vector<char> record(fuzz::RecordSize(c) + 1u);
    c->ops->setToBeginning(c);
    while (c->ops->nextRecord(c, 0, record.data(), nullptr) == orm::kOk) {
    }
    const uint16_t written = c->ops->writeSchema(c, 0, 0, 1);
    fuzz::Harness::Close(c);
    if (written == orm::kOk) {
      if (h.Open("t.txt", "FLATFILE", 0, &c) != orm::kOk) fuzz::Finding("a written schema does not open");
      const std::vector<FieldDesc> after = Fields(c);
      fuzz::Harness::Close(c);
      // The counts must agree before the loop, which indexes both lists by the size of the second.
      if (after.size() != before.size()) fuzz::Finding("a written schema has another number of fields");
      for (size_t i = 0; i < after.size(); ++i)
        if (!Same(before[i], after[i])) {
          std::fprintf(stderr,
                       "field %zu: %s type %x width %u decimals %u offset %u length %u, then %s type %x "
                       "width %u decimals %u offset %u length %u\n",
                       i + 1, before[i].name, before[i].type.get(), before[i].units1.get(),
                       before[i].units2.get(), before[i].offset.get(), before[i].length.get(), after[i].name,
                       after[i].type.get(), after[i].units1.get(), after[i].units2.get(),
                       after[i].offset.get(), after[i].length.get());
          fuzz::Finding("a written schema reads back another field");
        }
    }
  }
  h.CheckNoLeak();
  return 0;
}
