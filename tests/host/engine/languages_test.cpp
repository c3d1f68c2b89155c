// Language driver handles, cursor resources and filter preparation.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/languages.h"
#include "engine_test.h"
#include "orm/lang_handles.h"
#include "orm/records.h"

namespace enginetest {
namespace {

using LanguagesTest = EngineTest;

// Drives the engine services that hand out resources: language handles, cursor resources and
// prepared filter blocks. The tests compare the returned code together with the out-parameter,
// since a refused call has to leave the caller's variable as it was. Host-side counters of open
// languages and live blocks are read around the calls to show that what was opened is given back.
// Expression builds the raw blocks that FilterPreparation passes in, some well formed and some
// with a single field out of range.
TEST_F(LanguagesTest, DefaultHandleIsFixedAndNeverCloses) {
  uint32_t a = 0, b = 0;
  ASSERT_EQ(EngLangDefault(&a), orm::kOk);
  ASSERT_EQ(EngLangDefault(&b), orm::kOk);
  EXPECT_NE(a, 0u);
  EXPECT_EQ(a, b);
  EXPECT_EQ(orm::LangHandleCollation(a), orm::kCollationAscii);
  char name[32];
  ASSERT_EQ(EngLangName(a, name), orm::kOk);
  EXPECT_STREQ(name, "ascii");
  // The refused close must not touch the variable, so a still equals b below; a successful close
  // would have set it to 0.
  EXPECT_EQ(EngLangClose(&a), orm::kEngBadHandle);
  EXPECT_EQ(a, b);
}

TEST_F(LanguagesTest, OpenNameAndClose) {
  struct Case {
    const char* name;
    const char* canonical;
    orm::Collation collation;
  } cases[] = {
      {"ascii", "ascii", orm::kCollationAscii},
      {"ASCII_CI", "ascii_ci", orm::kCollationAsciiCi},
      {"Latin1", "latin1", orm::kCollationLatin1},
  };
  // The count is a baseline, not assumed to be zero. Three opens from the table and the second
  // "ascii" make before + 4.
  int32_t before = EngHostOpenLanguages();
  std::vector<uint32_t> handles;
  for (const Case& c : cases) {
    uint32_t h = 0;
    ASSERT_EQ(EngLangOpen(c.name, &h), orm::kOk) << c.name;
    EXPECT_EQ(orm::LangHandleCollation(h), c.collation);
    char name[32];
    ASSERT_EQ(EngLangName(h, name), orm::kOk);
    EXPECT_STREQ(name, c.canonical);
    handles.push_back(h);
  }
  uint32_t again = 0;
  ASSERT_EQ(EngLangOpen("ascii", &again), orm::kOk);
  EXPECT_NE(again, handles[0]);  // every open is a handle of its own
  uint32_t fixed = 0;
  EngLangDefault(&fixed);
  EXPECT_NE(again, fixed);
  handles.push_back(again);
  EXPECT_EQ(EngHostOpenLanguages(), before + 4);

  for (uint32_t h : handles) {
    // A successful close zeroes the variable it is given, so a copy is passed. h keeps the old
    // number, which lets the stale handle be tried again in a second close and a name look-up.
    uint32_t closing = h;
    EXPECT_EQ(EngLangClose(&closing), orm::kOk);
    EXPECT_EQ(closing, 0u);
    closing = h;
    EXPECT_EQ(EngLangClose(&closing), orm::kEngBadHandle);
    char name[32];
    EXPECT_EQ(EngLangName(h, name), orm::kEngBadHandle);
  }
  EXPECT_EQ(EngHostOpenLanguages(), before);
}

TEST_F(LanguagesTest, UnknownNamesAreRefused) {
  for (const char* name : {"klingon", "", "asci", "ascii ", static_cast<const char*>(nullptr)}) {
    // 77 marks the variable, so a refused open that still wrote a handle would show. The name with
    // a trailing blank is refused too: names are not trimmed.
    uint32_t h = 77;
    EXPECT_EQ(EngLangOpen(name, &h), orm::kEngUnknownLanguage) << (name != nullptr ? name : "null");
    EXPECT_EQ(h, 77u);
  }
  char name[32];
  EXPECT_EQ(EngLangName(0x12345601, name), orm::kEngBadHandle);
}

TEST_F(LanguagesTest, CursorResources) {
  uint32_t a = 0, b = 0;
  ASSERT_EQ(EngCursorResNew(&a), orm::kOk);
  ASSERT_EQ(EngCursorResNew(&b), orm::kOk);
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(EngHostLiveBlocks(), 2);
  int payload = 0;
  EXPECT_EQ(EngCursorResUse(a, 1, 2, 3, 4, &payload), orm::kOk);
  EXPECT_EQ(EngCursorResFree(a), orm::kOk);
  EXPECT_EQ(EngCursorResFree(a), orm::kEngBadHandle);
  EXPECT_EQ(EngCursorResUse(a, 1, 2, 3, 4, &payload), orm::kEngBadHandle);
  EXPECT_EQ(EngCursorResUse(b, 0, 0, 0, 0, nullptr), orm::kOk);
  EXPECT_EQ(EngCursorResFree(b), orm::kOk);
  EXPECT_EQ(EngCursorResFree(0), orm::kEngBadHandle);

  // The argument is the number of allocations that still succeed, so 0 makes the very next one
  // fail.
  EngHostFailAlloc(0);
  uint32_t c = 5;
  EXPECT_EQ(EngCursorResNew(&c), orm::kEngNoMemory);
  EXPECT_EQ(c, 5u);
}

// A filter expression block: header, operand, NUL.
std::vector<uint8_t> Expression(uint16_t kind, uint16_t op, uint16_t width, const char* operand,
                                int lengthAdjust = 0) {
  // The header takes 10 bytes, so "SMITH" gives 10 + 5 + 1 = 16 and an empty operand gives 11.
  // That is why a length of 10 is refused below while 11 passes.
  size_t size = 10 + std::strlen(operand) + 1;
  // Four filler bytes stay behind the NUL, so nothing after the operand is zero by chance.
  std::vector<uint8_t> block(size + 4, 0xEE);
  auto* e = reinterpret_cast<orm::FilterExpression*>(block.data());
  e->kind = kind;
  e->length = static_cast<uint16_t>(size + lengthAdjust);
  e->offset = 3;
  e->width = width;
  e->op = op;
  std::memcpy(e->operand, operand, std::strlen(operand) + 1);
  return block;
}

TEST_F(LanguagesTest, FilterPreparation) {
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
    uint16_t result;
  } cases[] = {
      {"equal", Expression(1, 1, 5, "SMITH"), orm::kOk},
      {"greater or equal, empty operand", Expression(1, 6, 1, ""), orm::kOk},
      {"kind 2", Expression(2, 1, 5, "SMITH"), orm::kEngBadFilter},
      {"op 0", Expression(1, 0, 5, "SMITH"), orm::kEngBadFilter},
      {"op 7", Expression(1, 7, 5, "SMITH"), orm::kEngBadFilter},
      {"width 0", Expression(1, 1, 0, "SMITH"), orm::kEngBadFilter},
      {"length short of the NUL", Expression(1, 1, 5, "SMITH", -1), orm::kEngBadFilter},
      {"length 10", Expression(1, 1, 5, "", -1), orm::kEngBadFilter},
  };
  for (const Case& c : cases) {
    // The pointer starts out holding its own address, which no allocation can return, so the
    // refusal branch can tell that it was not written.
    void* prepared = &prepared;
    EXPECT_EQ(EngFilterPrepare(nullptr, c.block.data(), &prepared), c.result) << c.what;
    if (c.result != orm::kOk) {
      EXPECT_EQ(prepared, &prepared) << c.what;
      continue;
    }
    ASSERT_NE(prepared, nullptr);
    // The length comes from the header because the vector is four bytes longer than the
    // expression.
    uint16_t length = reinterpret_cast<const orm::FilterExpression*>(c.block.data())->length;
    EXPECT_EQ(std::memcmp(prepared, c.block.data(), length), 0) << c.what;
    // One live block is right in each round only because the accepted block of the round before
    // was freed.
    EXPECT_EQ(EngHostLiveBlocks(), 1);
    EngFree(prepared);
  }
  void* prepared = nullptr;
  EXPECT_EQ(EngFilterPrepare(nullptr, nullptr, &prepared), orm::kEngBadFilter);
  std::vector<uint8_t> good = Expression(1, 1, 5, "SMITH");
  EngHostFailAlloc(0);
  EXPECT_EQ(EngFilterPrepare(nullptr, good.data(), &prepared), orm::kEngNoMemory);
  EXPECT_EQ(prepared, nullptr);
}

}  // namespace
}  // namespace enginetest
