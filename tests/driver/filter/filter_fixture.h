// Shared pieces of the filter tests: filter expressions in the engine's
// format, a callback that logs every call and answers from a table of
// verdicts, and a fixture that adds filters through cursor entry 88 and
// reads the filter count and the records the way the engine does.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "orm/le.h"
#include "orm/records.h"
#include "orm/result_codes.h"
#include "orm/tables.h"

namespace filter_tests {

// A range filter expression: bytes [offset, offset + width) of the record
// image compared by `op` (1 =, 2 <>, 3 <, 4 <=, 5 >, 6 >=) with `operand`.
inline std::vector<uint8_t> Expression(uint16_t offset, uint16_t width, uint16_t op,
                                       const std::string& operand, uint16_t kind = 1) {
  std::vector<uint8_t> block(10 + operand.size() + 1, 0);
  orm::Store16(&block[0], kind);
  orm::Store16(&block[2], static_cast<uint16_t>(block.size()));
  orm::Store16(&block[4], offset);
  orm::Store16(&block[6], width);
  orm::Store16(&block[8], op);
  std::memcpy(&block[10], operand.data(), operand.size());
  return block;
}

// One call of the logging callback.
struct Call {
  uint32_t client;
  int32_t number;
  std::string image;  // the image's first kImageBytes bytes
  bool operator==(const Call&) const = default;
};
inline constexpr size_t kImageBytes = 4;

inline std::vector<Call> gCalls;
// Verdict per record number; numbers not listed are accepted (1).
inline std::map<int32_t, int16_t> gVerdicts;

extern "C" inline int16_t Judge(uint32_t client, const void* image, int32_t number) {
  gCalls.push_back({client, number, std::string(static_cast<const char*>(image), kImageBytes)});
  auto it = gVerdicts.find(number);
  return it == gVerdicts.end() ? 1 : it->second;
}

inline std::vector<uint32_t> Clients() {
  std::vector<uint32_t> clients;
  for (const Call& c : gCalls) clients.push_back(c.client);
  return clients;
}

class FilterFixture : public testing_support::DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    gCalls.clear();
    gVerdicts.clear();
  }

  // Opens a fixed table of the given lines (CR LF each), without schema.
  orm::CursorObject* OpenLines(const std::vector<std::string>& lines, const char* type = "FLATFILE") {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    dir_.Write("t.txt", bytes);
    return OpenOrFail("t.txt", type);
  }

  static orm::FilterNode* AddCallback(orm::CursorObject* c, uint32_t client, uint16_t priority,
                                      bool activate = true) {
    orm::FilterNode* handle = nullptr;
    EXPECT_EQ(c->ops->addFilter(c, client, priority, 0, nullptr, Judge, &handle), orm::kOk);
    if (activate) {
      EXPECT_EQ(c->ops->activateFilter(c, handle), orm::kOk);
    }
    return handle;
  }
  static orm::FilterNode* AddExpression(orm::CursorObject* c, const std::vector<uint8_t>& expression,
                                        uint16_t priority = 1, bool activate = true) {
    orm::FilterNode* handle = nullptr;
    EXPECT_EQ(c->ops->addFilter(c, 0, priority, 0, expression.data(), nullptr, &handle), orm::kOk);
    if (activate) {
      EXPECT_EQ(c->ops->activateFilter(c, handle), orm::kOk);
    }
    return handle;
  }

  static uint16_t FilterCount(orm::CursorObject* c) {
    orm::CursorProperties props{};
    EXPECT_EQ(c->ops->getProperties(c, &props), orm::kOk);
    return props.filterCount;
  }
  static uint16_t RecordSize(orm::CursorObject* c) {
    orm::CursorProperties props{};
    c->ops->getProperties(c, &props);
    return props.recordBufferSize;
  }

  // One step (entry 2 next, 3 prior): the record's text before its line end
  // and trailing blanks, or "<code>" on failure.
  static std::string Step(orm::CursorObject* c, uint16_t entry) {
    std::vector<char> record(RecordSize(c));
    const uint16_t code = entry == 2 ? c->ops->nextRecord(c, 0, record.data(), nullptr)
                                     : c->ops->priorRecord(c, 0, record.data(), nullptr);
    if (code != orm::kOk) return "<" + std::to_string(code) + ">";
    std::string text(record.data(), record.size());
    text.resize(std::min(text.find_first_of("\r\n"), text.size()));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  // Every record forwards from the beginning (or backwards from the end).
  static std::vector<std::string> ReadAll(orm::CursorObject* c, bool forward = true) {
    forward ? c->ops->setToBeginning(c) : c->ops->setToEnd(c);
    std::vector<std::string> texts;
    for (std::string text; (text = Step(c, forward ? 2 : 3))[0] != '<';) texts.push_back(text);
    return texts;
  }
};

}  // namespace filter_tests
