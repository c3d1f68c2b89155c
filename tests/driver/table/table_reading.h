// Small readers over a cursor for the table tests: the text of a record
// image, and all records forwards or backwards.
#pragma once

#include <string>
#include <vector>

#include "orm/records.h"
#include "orm/result_codes.h"
#include "orm/tables.h"

namespace testing_support {

// The record image's text before its line end.
inline std::string LineText(const std::vector<char>& record) {
  std::string text(record.data(), record.size());
  size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

inline uint16_t RecordSize(orm::CursorObject* cursor) {
  orm::CursorProperties props{};
  cursor->ops->getProperties(cursor, &props);
  return props.recordBufferSize;
}

// Steps with next (or prior) from the beginning (or end) to the first
// failure; `last` receives that failure.
inline std::vector<std::string> ReadAll(orm::CursorObject* cursor, bool forward, uint16_t* last = nullptr) {
  std::vector<char> record(RecordSize(cursor));
  std::vector<std::string> lines;
  forward ? cursor->ops->setToBeginning(cursor) : cursor->ops->setToEnd(cursor);
  for (;;) {
    uint16_t code = forward ? cursor->ops->nextRecord(cursor, 0, record.data(), nullptr)
                            : cursor->ops->priorRecord(cursor, 0, record.data(), nullptr);
    if (code != orm::kOk) {
      if (last != nullptr) *last = code;
      return lines;
    }
    lines.push_back(LineText(record));
  }
}

}  // namespace testing_support
