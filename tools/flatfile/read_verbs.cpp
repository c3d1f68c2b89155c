// The reading verbs: show, count, fields, export.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "orm/result_codes.h"
#include "orm/type_codes.h"
#include "output.h"
#include "session.h"
#include "verbs.h"

namespace tool {
namespace {

// Runs four commands that read a table and write to standard output or, for an export, to a file.
// Each opens its own Table from the driver. Showing and exporting narrow and filter it with
// PrepareScan, then let Scan call back per record, turn values into Cells and pass them to a
// RowWriter between Begin and End. Counting sets the same filters but steps the cursor itself, and
// the field listing reads descriptors alone. A value that cannot be read does not stop the walk;
// it is remembered and turns the exit status into a failure.
const char* TypeWord(uint16_t type) {
  switch (type) {
    case orm::kCharacter:
      return "CHARACTER";
    case orm::kNumeric:
      return "NUMERIC";
    case orm::kLogical:
      return "LOGICAL";
    case orm::kDate:
      return "DATE";
    case orm::kFloat:
      return "FLOAT";
    case orm::kKorbaLock:
      return "KORBALOCK";
    case orm::kTimestamp:
      return "TIMESTAMP";
    case orm::kTime:
      return "TIME";
    case orm::kLong:
      return "LONG";
    case orm::kMoney:
      return "MONEY";
  }
  return "?";
}

// The width a column needs for any value of the field: from the field's
// type and width, never from the data.
size_t ColumnWidth(const orm::FieldDesc& phys, bool physical) {
  // The stored width stands for physical output and for the types not listed below; the listed
  // ones get a fixed width for their converted text. The name sets the lower bound: a logical
  // field named SHIPPED gets max(5, 7) = 7.
  size_t width = phys.units1.get();
  if (!physical) {
    switch (phys.type.get()) {
      case orm::kDate:
        width = 10;
        break;
      case orm::kTime:
        width = 12;
        break;
      case orm::kTimestamp:
        width = 23;
        break;
      case orm::kLogical:
        width = 5;
        break;
      default:
        break;
    }
  }
  return std::max(width, std::strlen(phys.name));
}

// For aligned output an unreadable value becomes its error text behind a '#', so it stands out
// among real data; in JSON it becomes a bare null. The second member of the Cell asks for right
// alignment.
Cell CellOf(const Value& v, bool json) {
  if (v.kind == Value::kError) return {json ? "null" : "#" + v.text, false};
  return {json ? JsonText(v) : PlainText(v), AlignsRight(v)};
}

// The fields shown: those asked for, or all.
size_t Shown(const Table& table, const ScanOptions& scan) {
  // PrepareScan maps fields that only a where clause names after the ones asked for. Counting the
  // request, not the mapped fields, keeps those extras out of the output: one field asked for and
  // another filtered on gives 1.
  return scan.fields.empty() ? table.fieldCount() : scan.fields.size();
}

}  // namespace

int Show(orm::DriverObject* driver, const ShowOptions& options) {
  Table table(driver);
  if (!table.Open(options.table, options.tableOptions, false) || !PrepareScan(&table, options.scan))
    return kExitFailed;
  const size_t shown = Shown(table, options.scan);
  std::vector<size_t> widths;
  std::vector<std::string> names;
  for (size_t i = 0; i < shown; ++i) {
    // maxWidth caps wide columns but never below the name's length. With maxWidth 40, a 200-wide
    // field named NOTE gets min(200, max(40, 4)) = 40, and a 10-wide one stays at 10.
    widths.push_back(std::min(ColumnWidth(table.physical()[i], options.physical),
                              std::max<size_t>(options.maxWidth, std::strlen(table.physical()[i].name))));
    names.emplace_back(table.physical()[i].name);
  }
  auto writer = AlignedWriter(widths);
  writer->Begin(names);
  std::vector<Cell> cells(shown);
  int status = kExitOk;
  const bool ok = Scan(&table, options.scan, [&] {
    for (size_t i = 0; i < shown; ++i) {
      // Field numbers passed to the table start at 1, while the descriptor and cell vectors start
      // at 0.
      const auto n = static_cast<uint16_t>(i + 1);
      if (options.physical) {
        cells[i] = {table.Text(n), false};
      } else {
        const Value v = table.Get(n);
        // Only the status changes here and the walk goes on, so one bad value doesn't hide the
        // records after it. Physical text takes the other branch and never sets it.
        if (v.kind == Value::kError) status = kExitFailed;
        cells[i] = CellOf(v, false);
      }
    }
    writer->Row(cells);
    return true;
  });
  // The table is ended and flushed before the message goes to stderr, so on a terminal the error
  // appears below the rows.
  writer->End();
  std::fflush(stdout);
  if (status != kExitOk)
    ReportError(options.table + ": some values could not be read (see `flatfile check`)");
  return ok && table.Close() ? status : kExitFailed;
}

int Count(orm::DriverObject* driver, const CountOptions& options) {
  Table table(driver);
  if (!table.Open(options.table, options.tableOptions, false)) return kExitFailed;
  // The estimate is the driver's own figure and returns before any filter is set, so options.where
  // plays no part in it.
  if (options.estimate) {
    uint32_t count = 0;
    const uint16_t code = table.ops()->recordCount(table.cursor(), &count);
    if (code != orm::kOk) {
      ReportFailure(options.table + ": record count", code);
      return kExitFailed;
    }
    std::printf("%u\n", count);
    return table.Close() ? kExitOk : kExitFailed;
  }
  // The fields stay empty, so PrepareScan leaves the field map alone and only adds the filters.
  ScanOptions scan;
  scan.where = options.where;
  if (!PrepareScan(&table, scan)) return kExitFailed;
  uint64_t count = 0;
  // Stepping without a record buffer: the driver reads each line, nothing is
  // converted.
  orm::CursorObject* cursor = table.cursor();
  // Each move of one record that succeeds counts one. With three matching records the fourth move
  // returns kEndOfTable and the count is 3. A failed setToBeginning skips the loop and is reported
  // by the check below.
  uint16_t code = cursor->ops->setToBeginning(cursor);
  while (code == orm::kOk &&
         (code = cursor->ops->relativeRecord(cursor, 1, 0, nullptr, nullptr, 0, 0)) == orm::kOk)
    ++count;
  if (code != orm::kEndOfTable) {
    ReportFailure(options.table + ": reading", code);
    return kExitFailed;
  }
  std::printf("%llu\n", static_cast<unsigned long long>(count));
  return table.Close() ? kExitOk : kExitFailed;
}

int Fields(orm::DriverObject* driver, const FieldsOptions& options) {
  Table table(driver);
  if (!table.Open(options.table, options.tableOptions, false)) return kExitFailed;
  std::printf("%-3s  %-20s  %-9s  %5s  %8s  %6s\n", "No", "Name", "Type", "Width", "Decimals", "Offset");
  std::printf("%s\n", std::string(3 + 2 + 20 + 2 + 9 + 2 + 5 + 2 + 8 + 2 + 6, '-').c_str());
  for (uint16_t i = 0; i < table.fieldCount(); ++i) {
    const orm::FieldDesc& f = table.physical()[i];
    std::printf("%-3u  %-20s  %-9s  %5u  %8u  %6u\n", i + 1u, f.name, TypeWord(f.type.get()), f.units1.get(),
                f.units2.get(), f.offset.get());
  }
  std::printf("\n%s table, %u fields\n", table.fixedFormat() ? "Fixed" : "Delimited", table.fieldCount());
  return table.Close() ? kExitOk : kExitFailed;
}

int Export(orm::DriverObject* driver, const ExportOptions& options) {
  std::FILE* out = stdout;
  if (!options.output.empty() && options.output != "-") {
    // From here on, an early return has to close the file, unless it is stdout.
    out = std::fopen(AbsolutePath(options.output).c_str(), "wb");
    if (out == nullptr) {
      ReportError(options.output + ": cannot write: " + std::strerror(errno));
      return kExitFailed;
    }
  }
  Table table(driver);
  if (!table.Open(options.table, options.tableOptions, false) || !PrepareScan(&table, options.scan)) {
    if (out != stdout) std::fclose(out);
    return kExitFailed;
  }
  ScanOptions scan = options.scan;
  // Scan judges by this descriptor whether to show progress, so it must name the file really
  // written; the copy is needed because the options are const.
  scan.outputFd = fileno(out);
  std::unique_ptr<RowWriter> writer = options.format == "json"  ? JsonWriter(out)
                                      : options.format == "tsv" ? TsvWriter(out)
                                                                : CsvWriter(',', true, out);
  const size_t shown = Shown(table, options.scan);
  std::vector<std::string> names;
  for (size_t i = 0; i < shown; ++i) names.emplace_back(table.physical()[i].name);
  writer->Begin(names);
  std::vector<Cell> cells(shown);
  std::string bad;
  uint64_t line = 0;
  const bool ok = Scan(&table, scan, [&] {
    // Counts the records handed over, after filters and offset, so the number in the message is
    // the row's place in the export, not in the table.
    ++line;
    for (size_t i = 0; i < shown; ++i) {
      const Value v = table.Get(static_cast<uint16_t>(i + 1));
      // Only the first bad value is kept for the message; the cell itself is left empty or null,
      // so no error text gets into the exported data.
      if (v.kind == Value::kError && bad.empty())
        bad = "record " + std::to_string(line) + ", field " + table.physical()[i].name + ": " + v.text;
      cells[i] = v.kind == Value::kError ? Cell{writer->wantsJson() ? "null" : "", false}
                                         : CellOf(v, writer->wantsJson());
    }
    writer->Row(cells);
    return true;
  });
  writer->End();
  // The flush pushes out what is still buffered, and ferror catches a write that failed earlier.
  // Both need the stream open, so they come before fclose.
  const bool written = std::fflush(out) == 0 && !std::ferror(out);
  if (out != stdout) std::fclose(out);
  if (!written)
    ReportError((options.output.empty() ? std::string("standard output") : options.output) +
                ": writing failed");
  if (!bad.empty()) ReportError(options.table + ": a value could not be read (" + bad + ")");
  return ok && written && bad.empty() && table.Close() ? kExitOk : kExitFailed;
}

}  // namespace tool
