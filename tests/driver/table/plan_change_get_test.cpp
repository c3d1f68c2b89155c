// A get after each change of what a cursor's field plan stands for: the
// translation mode, a layout the caller defines, its removal, and a field
// map. Each get is made twice, through the plan and through the resolving
// path, and must read the field as the cursor now stands, never as the
// plan of the call before had it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "layout/field_layout.h"
#include "orm/host_api.h"
#include "orm/result_codes.h"
#include "orm/type_codes.h"
#include "table/cursor_properties.h"
#include "table/fixed_records.h"
#include "table/open_pipeline.h"
#include "temp_dir.h"

namespace {

using orm::FieldDesc;
using orm::TableCursor;

FieldDesc Field(const char* name, uint16_t type, uint16_t width, uint16_t offset) {
  FieldDesc d{};
  std::strncpy(d.name, name, sizeof d.name - 1);
  d.type = type;
  d.units1 = width;
  d.offset = offset;
  d.length = width;
  return d;
}

// Field 1 read through the plan, checked against the resolving path; its
// value's bytes as text.
std::string GetFirst(TableCursor* c, char* record) {
  char planned[64];
  char resolved[64];
  std::memset(planned, '#', sizeof planned);
  std::memset(resolved, '#', sizeof resolved);
  uint16_t pb = 7;
  uint16_t rb = 7;
  const uint16_t code = table::FixedGetField(c, 1, record, planned, &pb);
  EXPECT_EQ(code, table::FixedGetFieldUnplanned(c, 1, record, resolved, &rb));
  EXPECT_EQ(pb, rb);
  EXPECT_EQ(0, std::memcmp(planned, resolved, sizeof planned));
  if (code != orm::kOk) return "code " + std::to_string(code);
  // A physical value is the field's bytes in its width, with nothing after.
  return std::string(planned, std::strcspn(planned, "#"));
}

// A fixed table of two fields and one record, opened in `mode`.
TableCursor* OpenTwoFields(testing_support::TempDir& dir, uint16_t mode) {
  dir.Write("f.sch", "[F]\r\nFiletype=Fixed\r\nField1=ID,Number,06,00,00\r\nField2=NAME,Char,10,00,06\r\n");
  dir.Write("f.txt", "    42Alice     \r\n");
  TableCursor* c = nullptr;
  return table::OpenTableCursor(nullptr, nullptr, dir.File("f.txt").c_str(), "FLATFILE", nullptr, nullptr, 0,
                                1, mode, 0, &c) == orm::kOk
             ? c
             : nullptr;
}

TEST(PlanChangeGet, EachChangeBetweenTwoGetsIsSeen) {
  const int32_t live = EngHostLiveBlocks();
  testing_support::TempDir dir;
  TableCursor* c = OpenTwoFields(dir, 2);
  ASSERT_NE(c, nullptr);
  // The record image follows the map: it is read again after each change.
  char record[256];
  auto read = [&] {
    std::memset(record, ' ', sizeof record);
    c->ops->setToBeginning(c);
    return c->ops->nextRecord(c, 0, record, nullptr);
  };
  ASSERT_EQ(read(), orm::kOk);

  const FieldDesc own[] = {Field("N", orm::kCharacter, 3, 6), Field("I", orm::kCharacter, 6, 0)};
  const FieldDesc map[] = {Field("NAME", 0, 0, 0), Field("ID", 0, 0, 0)};
  const struct {
    const char* what;
    std::function<uint16_t()> change;
    const char* physical;  // field 1 in translation mode 0
  } steps[] = {
      {"translation mode 0", [&] { return table::SetCursorProperty(c, table::kPropTranslationMode, 0, 0); },
       "    42"},
      {"defined layout", [&] { return table::BuildFieldLayout(table::LayoutMode::kDefine, own, 2, c); },
       "Ali"},
      {"layout removed", [&] { return table::BuildFieldLayout(table::LayoutMode::kDefine, nullptr, 0, c); },
       "    42"},
      {"field map", [&] { return table::SetFieldMap(c, 2, map); }, "Alice     "},
      {"map removed", [&] { return table::SetFieldMap(c, 0, nullptr); }, "    42"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    GetFirst(c, record);  // the plan of the cursor before the change is active
    ASSERT_EQ(step.change(), orm::kOk);
    ASSERT_EQ(read(), orm::kOk);
    EXPECT_EQ(GetFirst(c, record), step.physical);
    // Back to the logical mode and read again: a number reads as its double.
    if (c->translationMode == 0) {
      ASSERT_EQ(table::SetCursorProperty(c, table::kPropTranslationMode, 2, 0), orm::kOk);
      GetFirst(c, record);
      ASSERT_EQ(table::SetCursorProperty(c, table::kPropTranslationMode, 0, 0), orm::kOk);
    }
  }
  EXPECT_EQ(table::CloseTableCursor(c), orm::kOk);
  EXPECT_EQ(EngHostLiveBlocks(), live);
}

// A fixed get whose plan cannot be allocated takes the resolving path, and
// the next one builds its plan: the same answers, nothing left allocated.
TEST(PlanChangeGet, AFixedGetWithoutMemoryForItsPlan) {
  const int32_t live = EngHostLiveBlocks();
  testing_support::TempDir dir;
  TableCursor* c = OpenTwoFields(dir, 0);
  ASSERT_NE(c, nullptr);
  char record[256];
  std::memset(record, ' ', sizeof record);
  ASSERT_EQ(c->ops->nextRecord(c, 0, record, nullptr), orm::kOk);
  EngHostFailAlloc(0);
  EXPECT_EQ(GetFirst(c, record), "    42");
  EngHostFailAlloc(-1);
  EXPECT_EQ(c->fieldPlans, nullptr);
  EXPECT_EQ(GetFirst(c, record), "    42");
  EXPECT_NE(c->fieldPlans, nullptr);
  EXPECT_EQ(table::CloseTableCursor(c), orm::kOk);
  EXPECT_EQ(EngHostLiveBlocks(), live);
}

}  // namespace
