// Reading a table through the driver's cursor table, the way the engine
// does: open (driver slot 6), properties and field descriptors, set to the
// beginning or the end, next or prior record, get field, close.
#include "show_table.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "driver_session.h"
#include "orm/host_api.h"
#include "orm/le.h"
#include "orm/records.h"
#include "orm/result_codes.h"
#include "orm/services.h"
#include "orm/type_codes.h"

namespace tool {
namespace {

using Row = std::vector<std::string>;

// Drops spaces and NULs at the end but only spaces at the start. Six characters of "  AB  " move
// end from 6 to 4 and start from 0 to 2, giving "AB"; an all-blank text gives an empty string.
std::string Trimmed(const char* text, size_t length) {
  size_t end = length;
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\0')) --end;
  size_t start = 0;
  while (start < end && text[start] == ' ') ++start;
  return std::string(text + start, end - start);
}

// Needs all rows in memory, since each column is as wide as its longest value or name. No row may
// have more cells than there are names, because widths is sized by the names.
void PrintTable(const Row& names, const std::vector<Row>& rows) {
  std::vector<size_t> widths;
  for (const auto& n : names) widths.push_back(n.size());
  for (const auto& row : rows)
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  auto print = [&](const Row& row) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      // Pads to the column width plus a gap of two. The last cell gets no padding, so lines carry
      // no trailing blanks from it.
      if (i + 1 < row.size()) line += std::string(widths[i] - row[i].size() + 2, ' ');
    }
    std::printf("%s\n", line.c_str());
  };
  print(names);
  Row rule;
  for (size_t w : widths) rule.push_back(std::string(w, '-'));
  print(rule);
  for (const auto& row : rows) print(row);
}

// An engine value of a logical field as text.
std::string EngineValueText(const orm::FieldDesc& field, const char* value) {
  char text[64] = {};
  switch (field.type) {
    case orm::kEngText:
      return Trimmed(value, field.length);
    case orm::kEngDate: {
      int16_t month = 0, day = 0, year = 0;
      EngDecodeDate(orm::Load32(value), &month, &day, &year);
      std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
      break;
    }
    case orm::kEngLogical:
      return orm::Load16(value) != 0 ? "true" : "false";
    case orm::kEngShort:
      // The raw bits load as unsigned; the cast restores the sign, so 0xFFFF prints as -1.
      std::snprintf(text, sizeof text, "%d", static_cast<int16_t>(orm::Load16(value)));
      break;
    case orm::kEngLong:
      std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(orm::Load32(value)));
      break;
    case orm::kEngFloat: {
      double d = 0;
      std::memcpy(&d, value, sizeof d);
      // The number of decimals comes from the field's units2, not from the value.
      std::snprintf(text, sizeof text, "%.*f", static_cast<int>(field.units2.get()), d);
      break;
    }
    case orm::kEngTime: {
      // Milliseconds since midnight: 45296789 gives 12, then 754 % 60 = 34, then 45296 % 60 = 56,
      // printed as 12:34:56 with the fraction dropped.
      const uint32_t ms = orm::Load32(value);
      std::snprintf(text, sizeof text, "%02u:%02u:%02u", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60);
      break;
    }
    case orm::kEngTimestamp: {
      double stamp = 0;
      std::memcpy(&stamp, value, sizeof stamp);
      uint32_t date = 0, time = 0;
      int16_t month = 0, day = 0, year = 0;
      // The double splits into a date and a time in milliseconds, which are then formatted like
      // the two types above.
      EngDecodeTimestamp(stamp, &date, &time);
      EngDecodeDate(date, &month, &day, &year);
      std::snprintf(text, sizeof text, "%04d-%02d-%02d %02u:%02u:%02u", year, month, day, time / 3600000,
                    time / 60000 % 60, time / 1000 % 60);
      break;
    }
    default:
      return "?";
  }
  return text;
}

// Owns an open cursor and closes it when the scope ends; not copyable, as a copy would close it
// twice.
class OpenCursor {
 public:
  explicit OpenCursor(orm::CursorObject* cursor) : cursor_(cursor) {}
  OpenCursor(const OpenCursor&) = delete;
  OpenCursor& operator=(const OpenCursor&) = delete;
  ~OpenCursor() {
    if (cursor_ != nullptr) cursor_->ops->close(cursor_);
  }
  orm::CursorObject* get() const { return cursor_; }

 private:
  orm::CursorObject* cursor_;
};

}  // namespace

// Opens the database of the file's directory, then the table in it, collects up to `limit` records
// as text and prints them at the end. Returns 0, or 1 once a failure has been reported.
int ShowTable(orm::DriverObject* driver, const ShowOptions& options) {
  const std::filesystem::path table = std::filesystem::absolute(options.table);
  orm::EngineDatabase* database = nullptr;
  uint16_t code = EngHostDatabaseOpen(table.parent_path().c_str(), &database);
  if (code != orm::kOk) {
    ReportFailure("cannot open the database of " + options.table, code);
    return 1;
  }
  orm::CursorObject* raw = nullptr;
  // The 2 requests engine values, which EngineValueText then formats; with 0 the fields arrive as
  // text and are only trimmed.
  code = driver->ops->openTable(driver, database, table.c_str(), options.typeName.c_str(), nullptr, nullptr,
                                0, 1, 1, options.logical ? 2 : 0, 0, &raw);
  if (code != orm::kOk) {
    EngHostDatabaseClose(database);
    ReportFailure("cannot open " + options.table, code);
    return 1;
  }
  int status = 0;
  {
    // The inner block makes the cursor close before EngHostDatabaseClose below, which must not run
    // under an open cursor.
    OpenCursor cursor(raw);
    const orm::CursorOpsTable* ops = raw->ops;
    orm::CursorProperties props{};
    ops->getProperties(raw, &props);
    const uint16_t fieldCount = props.fieldCount;
    std::vector<orm::FieldDesc> fields(fieldCount);
    ops->getFieldDescs(raw, fields.data());
    Row names;
    size_t widest = 0;
    for (const auto& f : fields) {
      names.emplace_back(f.name);
      widest = std::max<size_t>(widest, f.length);
    }
    std::vector<char> record(props.recordBufferSize + 1u);
    // One buffer serves all fields in turn, so it is sized by the longest, with 64 bytes to spare.
    std::vector<char> value(widest + 64);
    std::vector<Row> rows;
    code = options.backward ? ops->setToEnd(raw) : ops->setToBeginning(raw);
    while (code == orm::kOk && (options.limit == 0 || rows.size() < options.limit)) {
      code = options.backward ? ops->priorRecord(raw, 0, record.data(), nullptr)
                              : ops->nextRecord(raw, 0, record.data(), nullptr);
      if (code != orm::kOk) break;
      Row row;
      for (uint16_t i = 0; i < fieldCount; ++i) {
        // Clears the previous field's bytes. Otherwise a shorter text could keep the tail of a
        // longer one, as Trimmed looks at the field's full length.
        std::fill(value.begin(), value.end(), '\0');
        uint16_t blank = 0;
        // Fields are numbered from 1. A failure puts '#' and the result text in that cell alone
        // and leaves the exit status as it is.
        uint16_t r = ops->getField(raw, static_cast<uint16_t>(i + 1), record.data(), value.data(), &blank);
        if (r != orm::kOk)
          row.push_back(std::string(1, '#').append(orm::ResultText(r)));
        else
          row.push_back(blank             ? std::string()
                        : options.logical ? EngineValueText(fields[i], value.data())
                                          : Trimmed(value.data(), fields[i].length));
      }
      rows.push_back(std::move(row));
    }
    // Running off either end is the normal finish, depending on direction. After a real error the
    // rows read so far are still printed.
    if (code != orm::kOk && code != orm::kEndOfTable && code != orm::kBeginOfTable) {
      ReportFailure("reading " + options.table, code);
      status = 1;
    }
    PrintTable(names, rows);
  }
  EngHostDatabaseClose(database);
  return status;
}

}  // namespace tool
