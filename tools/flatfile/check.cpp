// `flatfile check`: every value of every record read in logical mode; each
// one that does not read is reported with its line, field, text and why.
//
// The driver reads unreadable text as a blank field (that is how the engine
// wants it), so a blank value whose text is not blank is one that did not
// read.
#include <cstdio>
#include <cstring>

#include "orm/result_codes.h"
#include "orm/type_codes.h"
#include "session.h"
#include "verbs.h"

namespace tool {
namespace {

std::string Reason(const orm::FieldDesc& phys) {
  switch (phys.type.get()) {
    case orm::kNumeric:
    case orm::kLong:
      return "not a whole number";
    case orm::kFloat:
    case orm::kMoney:
      return "not a number in the client's number format";
    case orm::kDate:
      return "not a date in the client's date format";
    case orm::kTime:
      return "not a time in the client's time format";
    case orm::kTimestamp:
      return "not a date and time in the client's formats";
    case orm::kLogical:
      return "not a logical value (T, F, Y or N)";
    default:
      return "does not read";
  }
}

// Why a value that the driver did read is still not in its field's form;
// empty when it is.
std::string Loose(const orm::FieldDesc& phys, const std::string& text, const Value& v) {
  switch (phys.type.get()) {
    case orm::kNumeric:
    case orm::kLong:
    case orm::kFloat:
    case orm::kMoney: {
      const bool whole =
          phys.type.get() != orm::kFloat && phys.type.get() != orm::kMoney && phys.units2.get() == 0;
      if (StrictNumber(text, whole)) return {};
      return Reason(phys) + " (the driver reads it as " + PlainText(v) + ")";
    }
    case orm::kLogical:
      if (StrictLogical(text)) return {};
      return Reason(phys) + " (the driver reads it as " + PlainText(v) + ")";
    default:
      return {};
  }
}

}  // namespace

int Check(orm::DriverObject* driver, const CheckOptions& options) {
  Table table(driver);
  if (!table.Open(options.table, options.tableOptions, false)) return kExitFailed;
  const uint64_t firstLine = options.tableOptions.header == "yes" ? 2 : 1;
  uint64_t records = 0, bad = 0;
  ScanOptions scan;
  scan.progress = false;
  const bool ok = Scan(&table, scan, [&] {
    const uint64_t line = firstLine + records++;
    table.KeepRecord();
    for (uint16_t n = 1; n <= table.fieldCount(); ++n) {
      const Value v = table.Get(n);
      const orm::FieldDesc& phys = table.physical()[n - 1u];
      const std::string text = table.RawText(n);
      std::string reason;
      if (v.kind == Value::kError) {
        reason = v.code == orm::kValueTooWide && phys.type.get() == orm::kDate ? Reason(phys) : v.text;
      } else if (v.kind == Value::kBlank) {
        if (text.empty()) continue;
        reason = Reason(phys);
      } else {
        reason = Loose(phys, text, v);
        if (reason.empty()) continue;
      }
      ++bad;
      std::printf("%s:%llu: %s: '%s': %s\n", options.table.c_str(), static_cast<unsigned long long>(line),
                  phys.name, text.c_str(), reason.c_str());
    }
    return true;
  });
  if (!ok || !table.Close()) return kExitFailed;
  if (bad != 0) {
    std::printf("%llu of the values in %llu records do not read\n", static_cast<unsigned long long>(bad),
                static_cast<unsigned long long>(records));
    return kExitFailed;
  }
  std::printf("%llu records, every value reads\n", static_cast<unsigned long long>(records));
  return kExitOk;
}

}  // namespace tool
