// A test fixture that drives the driver the way the engine does: the module
// loaded through EngHostDriverLoad (FLATFILEINIT), tables opened through
// driver slot 6 in a database over a temporary directory, cursors used
// through their entry tables. At the end it checks that everything the
// driver allocated was freed.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "orm/host_api.h"
#include "orm/result_codes.h"
#include "orm/tables.h"
#include "temp_dir.h"

namespace testing_support {

class DriverFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    liveAtStart_ = EngHostLiveBlocks();
    ASSERT_EQ(EngHostDriverLoad(ORM_LIB_DIR "/libormflt01.so", &driver_), orm::kOk);
    ASSERT_EQ(EngHostDatabaseOpen(dir_.path().c_str(), &database_), orm::kOk);
  }
  void TearDown() override {
    if (database_ != nullptr) EngHostDatabaseClose(database_);
    if (driver_ != nullptr) {
      EXPECT_EQ(EngHostDriverUnload(driver_), orm::kOk);
    }
    EXPECT_EQ(EngHostLiveBlocks(), liveAtStart_) << "blocks left allocated";
  }

  // Opens a table of the temporary directory through slot 6.
  uint16_t Open(const std::string& name, orm::CursorObject** cursor, const char* type = "FLATFILE",
                uint16_t translationMode = 0, uint16_t openMode = 0) {
    const std::string path = dir_.File(name);
    return driver_->ops->openTable(driver_, database_, path.c_str(), type, nullptr, nullptr, 0, openMode, 1,
                                   translationMode, 0, cursor);
  }
  orm::CursorObject* OpenOrFail(const std::string& name, const char* type = "FLATFILE", uint16_t mode = 0) {
    orm::CursorObject* cursor = nullptr;
    EXPECT_EQ(Open(name, &cursor, type, mode), orm::kOk) << name;
    return cursor;
  }
  static uint16_t Close(orm::CursorObject* cursor) { return cursor->ops->close(cursor); }

  TempDir dir_;
  orm::DriverObject* driver_ = nullptr;
  orm::EngineDatabase* database_ = nullptr;
  int32_t liveAtStart_ = 0;
};

}  // namespace testing_support
