// The record walk.
#include <strings.h>

#include "scan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "orm/result_codes.h"
#include "session.h"

namespace tool {
namespace {

// "\r  12345 records  37%" on stderr about four times a second, once a run
// has taken a second; only when stderr is a terminal and the output goes to
// a file, not to the terminal itself or into a pipe.
class Progress {
 public:
  Progress(bool wanted, int outputFd, const std::string& path) {
    struct stat out {};
    enabled_ = wanted && ::isatty(2) && !::isatty(outputFd) && ::fstat(outputFd, &out) == 0 &&
               !S_ISFIFO(out.st_mode);
    struct stat data {};
    if (enabled_ && ::stat(DataFilePath(path).c_str(), &data) == 0)
      size_ = static_cast<uint64_t>(data.st_size);
    next_ = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  }
  ~Progress() {
    if (shown_) std::fprintf(stderr, "\r%40s\r", "");
  }
  void Tick(orm::CursorObject* cursor, uint64_t rows) {
    if (!enabled_ || (rows & 1023) != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return;
    next_ = now + std::chrono::milliseconds(250);
    orm::Bookmark mark{};
    cursor->ops->getBookmark(cursor, &mark);
    const int64_t at = mark.position.get();
    if (size_ > 0)
      std::fprintf(stderr, "\r  %llu records  %3d%%", static_cast<unsigned long long>(rows),
                   static_cast<int>(100 * static_cast<uint64_t>(at > 0 ? at : 0) / size_));
    else
      std::fprintf(stderr, "\r  %llu records", static_cast<unsigned long long>(rows));
    shown_ = true;
  }

 private:
  bool enabled_ = false;
  bool shown_ = false;
  uint64_t size_ = 0;
  std::chrono::steady_clock::time_point next_;
};

}  // namespace

bool PrepareScan(Table* table, const ScanOptions& options) {
  std::string error;
  std::vector<std::string> fields = options.fields;
  if (!fields.empty()) {
    // The filters read the record image the map makes, so fields a clause
    // names are mapped too (after the ones asked for).
    for (const WhereClause& w : options.where) {
      bool present = false;
      for (const std::string& f : fields) present |= strcasecmp(f.c_str(), w.field.c_str()) == 0;
      if (!present) fields.push_back(w.field);
    }
    if (!table->SelectFields(fields, &error)) {
      ReportError(table->path() + ": --fields: " + error);
      return false;
    }
  }
  if (!AddFilters(table, options.where, &error)) {
    ReportError(table->path() + ": " + error);
    return false;
  }
  return true;
}

bool Scan(Table* table, const ScanOptions& options, const std::function<bool()>& row) {
  orm::CursorObject* cursor = table->cursor();
  const orm::CursorOpsTable* ops = cursor->ops;
  uint16_t code = options.backward ? ops->setToEnd(cursor) : ops->setToBeginning(cursor);
  if (code == orm::kOk && options.offset > 0) {
    const int32_t distance = static_cast<int32_t>(options.offset);
    code = ops->relativeRecord(cursor, options.backward ? -distance : distance, 0, nullptr, nullptr, 0, 0);
  }
  Progress progress(options.progress, options.outputFd, table->path());
  uint64_t rows = 0;
  while (code == orm::kOk && (options.limit == 0 || rows < options.limit)) {
    code = options.backward ? ops->priorRecord(cursor, 0, table->record(), nullptr)
                            : ops->nextRecord(cursor, 0, table->record(), nullptr);
    if (code != orm::kOk) break;
    ++rows;
    progress.Tick(cursor, rows);
    if (!row()) return true;
  }
  if (code != orm::kOk && code != orm::kEndOfTable && code != orm::kBeginOfTable) {
    ReportFailure(table->path() + ": reading", code);
    return false;
  }
  return true;
}

}  // namespace tool
