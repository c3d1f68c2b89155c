// A fixture for the record tests: tables written into the temporary
// directory (data and schema), opened through driver slot 6, and small
// helpers over the cursor entries the engine uses for records.
#pragma once

#include <string>
#include <vector>

#include "table_reading.h"
#include "driver_fixture.h"
#include "orm/records.h"
#include "orm/result_codes.h"

namespace testing_support {

class RecordsFixture : public DriverFixture {
 protected:
  // Writes t.txt (and t.sch when a schema is given) and opens it.
  orm::CursorObject* OpenTable(const std::string& data, const std::string& schema = "",
                               const char* type = "FLATFILE", uint16_t mode = 0) {
    if (!schema.empty()) dir_.Write("t.sch", schema);
    dir_.Write("t.txt", data);
    return OpenOrFail("t.txt", type, mode);
  }
  static std::vector<char> Blank(orm::CursorObject* c) {
    std::vector<char> record(RecordSize(c));
    c->ops->initRecord(c, record.data());
    return record;
  }
  static std::vector<char> Next(orm::CursorObject* c, uint16_t expect = orm::kOk) {
    std::vector<char> record(RecordSize(c));
    EXPECT_EQ(c->ops->nextRecord(c, 0, record.data(), nullptr), expect);
    return record;
  }
  // The record image up to and including its first line end.
  static std::string Line(const std::vector<char>& record) {
    std::string text(record.data(), record.size());
    size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end + 1);
  }
  std::string FileText() const { return dir_.Read("t.txt"); }
};

}  // namespace testing_support
