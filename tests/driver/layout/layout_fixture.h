// A table cursor and a text file made by hand for the layout, schema and
// language tests, with a temporary directory for schema fixtures.
//
// Both records come zero-filled from the engine, as the open pipeline would
// make them; the text file starts on the client's default language driver.
// Everything is given back at the end of each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "binding/bound_services.h"
#include "orm/host_api.h"
#include "orm/lang_handles.h"
#include "layout/field_layout.h"
#include "layout/table_cursor.h"
#include "textfile/text_file.h"

namespace layout_test {

// The client's format settings at the offsets the driver reads.
inline constexpr size_t kDateFormat = 1021;
inline constexpr size_t kNumberFormat = 1030;

// A descriptor as the schema reader or the engine hands it over.
inline orm::FieldDesc Field(const char* name, uint16_t type, uint16_t width, uint16_t offset,
                            uint16_t decimals = 0, uint16_t number = 0) {
  orm::FieldDesc d{};
  std::strncpy(d.name, name, sizeof d.name - 1);
  d.number = number;
  d.type = type;
  d.units1 = width;
  d.units2 = decimals;
  d.offset = offset;
  d.length = width;
  return d;
}

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orm-layout-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    dir_ = made;
    std::memcpy(savedSettings_, Settings() + kDateFormat, sizeof savedSettings_);
    file_ = static_cast<orm::TextFile*>(host::EngAlloc(1, sizeof(orm::TextFile)));
    ASSERT_NE(file_, nullptr);
    ASSERT_EQ(host::EngLangDefault(&file_->langDriver), 0);
    defaultLanguage_ = file_->langDriver;
    file_->langIsDefault = 1;
    cursor_ = NewCursor();
  }

  void TearDown() override {
    FreeCursor(cursor_);
    ResetLanguage();
    host::EngFree(file_->fieldLayout);
    host::EngFree(file_);
    std::memcpy(Settings() + kDateFormat, savedSettings_, sizeof savedSettings_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  orm::TableCursor* NewCursor() {
    auto* cursor = static_cast<orm::TableCursor*>(host::EngAlloc(1, sizeof(orm::TableCursor)));
    EXPECT_NE(cursor, nullptr);
    if (cursor != nullptr) cursor->textFile = file_;
    return cursor;
  }

  static void FreeCursor(orm::TableCursor* cursor) {
    if (cursor == nullptr) return;
    cursor->layoutFromSchema = 0;
    cursor->mapCount = 0;
    table::BuildFieldLayout(table::LayoutMode::kMap, nullptr, 0, cursor);
    host::EngFree(cursor->workBlock);
    host::EngFree(cursor);
  }

  // Back on the client's default driver, closing one the driver opened.
  void ResetLanguage() {
    if (!file_->langIsDefault && file_->langDriver != 0) host::EngLangClose(&file_->langDriver);
    file_->langDriver = defaultLanguage_;
    file_->langIsDefault = 1;
  }

  // Gives the text file a shared (zero-filled) layout for n fields.
  void GiveSharedLayout(uint16_t n) {
    void* block = host::EngAlloc(1, orm::FieldArraysBytes(n));
    ASSERT_NE(block, nullptr);
    table::SplitFieldArrays(block, n, &file_->fieldLayout, &file_->logicalDescs, &file_->physicalConverters,
                            &file_->logicalConverters);
    file_->layoutCount = n;
  }

  // Writes `<name>.sch` with the text and returns the table path `<name>.txt`.
  std::string WriteSchema(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + "/" + name + ".sch", std::ios::binary) << text;
    return dir_ + "/" + name + ".txt";
  }

  static uint8_t* Settings() { return static_cast<uint8_t*>(host::EngCurrentContext()); }

  orm::Collation FileCollation() const { return orm::LangHandleCollation(file_->langDriver); }

  std::string dir_;
  orm::TextFile* file_ = nullptr;
  orm::TableCursor* cursor_ = nullptr;
  uint32_t defaultLanguage_ = 0;
  uint8_t savedSettings_[1050 - kDateFormat] = {};
};

}  // namespace layout_test
