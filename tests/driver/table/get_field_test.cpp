// Get field on a table cursor made by the open pipeline itself, with its
// converters replaced where a test needs a converter's answer that the
// field types do not give yet.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "orm/host_api.h"
#include "orm/result_codes.h"
#include "table/fixed_records.h"
#include "table/open_pipeline.h"
#include "temp_dir.h"

namespace {

extern "C" uint16_t AlwaysBlank(void*, void*, uint16_t, uint16_t) {
  return orm::kBlankField;
}

class GetFieldUnit : public ::testing::Test {
 protected:
  void SetUp() override {
    live_ = EngHostLiveBlocks();
    dir_.Write("t.sch", "[T]\r\nFiletype=Fixed\r\nField1=N,Number,10,00,00\r\nField2=D,Date,08,00,10\r\n");
    dir_.Write("t.txt", "*********319990101\r\n");
    ASSERT_EQ(table::OpenTableCursor(nullptr, nullptr, dir_.File("t.txt").c_str(), "FLATFILE", nullptr,
                                     nullptr, 0, 1, 2, 0, &cursor_),
              orm::kOk);
    line_ = std::string("*********319990101\r\n");
  }
  void TearDown() override {
    EXPECT_EQ(table::CloseTableCursor(cursor_), orm::kOk);
    EXPECT_EQ(EngHostLiveBlocks(), live_);
  }
  testing_support::TempDir dir_;
  orm::TableCursor* cursor_ = nullptr;
  std::string line_;
  int32_t live_ = 0;
};

TEST_F(GetFieldUnit, BlankValueNeverOverrunsTheEnginesValue) {
  // In logical mode the destination is the engine's value: 2 bytes for a
  // NUMERIC, 4 for a DATE. A blank answer for a field of 10 characters must
  // fill no more than that.
  cursor_->converters[0].parse = AlwaysBlank;
  cursor_->converters[1].parse = AlwaysBlank;
  struct Case {
    uint16_t field;
    size_t valueSize;
  } cases[] = {{1, 2}, {2, 4}};
  for (const Case& t : cases) {
    std::vector<char> value(16, '#');
    uint16_t blank = 0;
    ASSERT_EQ(table::FixedGetField(cursor_, t.field, line_.data(), value.data(), &blank), orm::kOk);
    EXPECT_EQ(blank, 1);
    EXPECT_EQ(std::string(value.data(), 16),
              std::string(t.valueSize, ' ') + std::string(16 - t.valueSize, '#'));
  }
}

}  // namespace

namespace {

TEST(GetFieldCanonicalDate, NarrowDateFieldIsRefusedNotOverrun) {
  const int32_t live = EngHostLiveBlocks();
  testing_support::TempDir dir;
  dir.Write("d.sch", "[D]\r\nFiletype=Fixed\r\nField1=W,Date,08,00,00\r\nField2=N,Date,06,00,08\r\n");
  std::string line = "03/02/953/2/95\r\n";
  dir.Write("d.txt", line);
  orm::TableCursor* cursor = nullptr;
  // Translation mode 0 under the default month/day/year format: dates are
  // handed over as their canonical yyyymmdd text.
  ASSERT_EQ(table::OpenTableCursor(nullptr, nullptr, dir.File("d.txt").c_str(), "FLATFILE", nullptr, nullptr,
                                   0, 1, 0, 0, &cursor),
            orm::kOk);
  std::vector<char> value(16, '#');
  uint16_t blank = 0;
  ASSERT_EQ(table::FixedGetField(cursor, 1, line.data(), value.data(), &blank), orm::kOk);
  EXPECT_EQ(std::string(value.data(), 9), "19950302#");
  EXPECT_EQ(table::FixedGetField(cursor, 2, line.data(), value.data(), &blank), orm::kValueTooWide);
  EXPECT_EQ(table::FixedGetField(cursor, 2, line.data(), nullptr, &blank),
            orm::kOk);  // the blank test still works
  EXPECT_EQ(blank, 0);
  EXPECT_EQ(table::CloseTableCursor(cursor), orm::kOk);
  EXPECT_EQ(EngHostLiveBlocks(), live);
}

}  // namespace
