// Reading through filters: next and prior skip rejected records, each
// callback gets the record's number counted from the beginning, the stop
// verdict ends a move where it is, expression filters see a fixed-layout
// image of fixed and delimited records, and a clone of a cursor with a
// stand-alone expression filters its reads too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fault_sweep.h"
#include "filter_fixture.h"
#include "layout/table_cursor.h"
#include "orm/host_api.h"
#include "orm/services.h"

namespace {

using filter_tests::Call;
using filter_tests::Expression;
using filter_tests::gCalls;
using filter_tests::gVerdicts;
using orm::CursorObject;

using Texts = std::vector<std::string>;

class FilterReading : public filter_tests::FilterFixture {
 protected:
  CursorObject* FiveRecords() { return OpenLines({"r1", "r2", "r3", "r4", "r5"}); }
  static std::vector<int32_t> Numbers() {
    std::vector<int32_t> numbers;
    for (const Call& c : gCalls) numbers.push_back(c.number);
    return numbers;
  }
};

TEST_F(FilterReading, NextAndPriorSkipRejectedRecords) {
  struct Case {
    std::vector<int32_t> rejected;
    Texts forward;
  } cases[] = {
      {{}, {"r1", "r2", "r3", "r4", "r5"}}, {{1, 2}, {"r3", "r4", "r5"}}, {{2, 4}, {"r1", "r3", "r5"}},
      {{5}, {"r1", "r2", "r3", "r4"}},      {{1, 2, 3, 4, 5}, {}},
  };
  CursorObject* c = FiveRecords();
  AddCallback(c, 7, 1);
  for (const Case& t : cases) {
    gVerdicts.clear();
    for (int32_t n : t.rejected) gVerdicts[n] = 0;
    EXPECT_EQ(ReadAll(c), t.forward);
    EXPECT_EQ(ReadAll(c, false), Texts(t.forward.rbegin(), t.forward.rend()));
  }
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(FilterReading, CallbackGetsTheRecordNumberAndImage) {
  CursorObject* c = FiveRecords();
  AddCallback(c, 7, 1);
  gVerdicts = {{1, 0}, {2, 0}, {4, 0}};
  EXPECT_EQ(Step(c, 2), "r3");  // records 1 and 2 skipped
  EXPECT_EQ(gCalls, (std::vector<Call>{{7, 1, "r1\r\n"}, {7, 2, "r2\r\n"}, {7, 3, "r3\r\n"}}));
  gCalls.clear();
  EXPECT_EQ(Step(c, 2), "r5");  // the cursor counted the skipped records
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{4, 5}));
  gCalls.clear();
  EXPECT_EQ(Step(c, 2), "<" + std::to_string(orm::kEndOfTable) + ">");
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(Step(c, 3), "r5");
  EXPECT_EQ(Step(c, 3), "r3");
  EXPECT_EQ(Step(c, 3), "<" + std::to_string(orm::kBeginOfTable) + ">");
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{5, 4, 3, 2, 1}));
  // A move without record buffer still hands the callback the record.
  gCalls.clear();
  c->ops->setToBeginning(c);
  EXPECT_EQ(c->ops->relativeRecord(c, 2, 0, nullptr, nullptr, 0, 0), orm::kOk);
  EXPECT_EQ(gCalls.back(), (Call{7, 5, "r5\r\n"}));
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(FilterReading, StopEndsTheMoveWhereItIs) {
  CursorObject* c = FiveRecords();
  orm::FilterNode* stop = AddCallback(c, 7, 1);
  gVerdicts = {{2, 0}, {4, -2}};
  const std::string end = "<" + std::to_string(orm::kEndOfTable) + ">";
  EXPECT_EQ(Step(c, 2), "r1");
  EXPECT_EQ(Step(c, 2), "r3");
  EXPECT_EQ(Step(c, 2), end);   // stop on record 4
  EXPECT_EQ(Step(c, 2), end);   // the cursor stayed after record 3
  EXPECT_EQ(Step(c, 3), "r1");  // not at end: prior steps over record 3
  EXPECT_EQ(c->ops->deactivateFilter(c, stop), orm::kOk);
  for (const char* text : {"r2", "r3", "r4", "r5"}) EXPECT_EQ(Step(c, 2), text);
  // Backwards too: prior from the end stops on record 4, and stays.
  EXPECT_EQ(c->ops->activateFilter(c, stop), orm::kOk);
  EXPECT_EQ(Step(c, 2), end);
  EXPECT_EQ(Step(c, 3), "r5");
  EXPECT_EQ(Step(c, 3), end);
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(FilterReading, ExpressionFiltersOnAFixedTable) {
  CursorObject* c = OpenLines({"ann  Paris ", "bob  Rome  ", "cid  Oslo  ", "dan  Paris "});
  struct Case {
    uint16_t op;
    const char* operand;
    Texts names;
  } cases[] = {
      {1, "Paris", {"ann", "dan"}},        {2, "Paris", {"bob", "cid"}}, {3, "Paris", {"cid"}},
      {4, "Paris", {"ann", "cid", "dan"}}, {5, "Paris", {"bob"}},        {6, "Rome", {"bob"}},
  };
  for (const Case& t : cases) {
    orm::FilterNode* handle = AddExpression(c, Expression(5, 6, t.op, t.operand));
    Texts names;
    for (const std::string& text : ReadAll(c)) names.push_back(text.substr(0, 3));
    EXPECT_EQ(names, t.names) << t.op << " " << t.operand;
    EXPECT_EQ(c->ops->dropFilter(c, handle), orm::kOk);
  }
  // Two filters: a record passes only when every active one accepts it.
  AddExpression(c, Expression(5, 6, 1, "Paris"));
  AddExpression(c, Expression(0, 3, 2, "ann"), 2);
  ASSERT_EQ(ReadAll(c).size(), 1u);
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(FilterReading, DelimitedRecordsAreFilteredOnAFixedImage) {
  // Without schema each of the two fields is 255 wide in the image.
  CursorObject* c = OpenLines({"\"ann\",Paris", "\"bob\",Rome", "\"dan\",Paris"}, "FLATFILE-\"-,");
  std::vector<char> record(RecordSize(c)), value(256);
  uint16_t blank = 0;
  if (c->ops->getField(c, 1, record.data(), value.data(), &blank) == orm::kNotSupported) {
    EXPECT_EQ(Close(c), orm::kOk);
    GTEST_SKIP() << "delimited records cannot be read yet";
  }
  AddCallback(c, 7, 1);
  AddExpression(c, Expression(255, 255, 1, "Paris"), 2);
  EXPECT_EQ(ReadAll(c).size(), 2u);
  ASSERT_EQ(gCalls.size(), 3u);
  EXPECT_EQ(gCalls[0].image, "ann ");
  EXPECT_EQ(gCalls[1].image, "bob ");
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(FilterReading, WideDelimitedRecordsAreFilteredOnTheWholeImage) {
  // The image is wider than the cursor's work area: its fields past that
  // point must still hold the record's own values while the filter runs.
  // The last field's value passes through the scratch record after the wide
  // field is in the image. The image holds the fields end to end, whatever
  // offsets the schema gives them.
  dir_.Write("t.sch",
             "[T]\r\nFiletype=Delimited\r\nSeparator=;\r\nCharSet=ascii\r\n"
             "Field1=A,Char,12000,00,00\r\nField2=B,Char,7995,00,12000\r\n"
             "Field3=C,Char,20000,00,20000\r\nField4=D,Char,5,00,19995\r\n");
  dir_.Write("t.txt", "a1;x;p;d\r\na2;y;q;e\r\na3;x;q;d\r\na4;z;p;e\r\n");
  CursorObject* c = OpenOrFail("t.txt");
  struct Case {
    uint16_t offset, width;
    const char* operand;
    Texts names;
  } cases[] = {
      {12000, 7995, "x", {"a1", "a3"}},
      {19995, 20000, "q", {"a2", "a3"}},
      {0, 12000, "a4", {"a4"}},
      {39995, 5, "e", {"a2", "a4"}},
  };
  for (const Case& t : cases) {
    orm::FilterNode* handle = AddExpression(c, Expression(t.offset, t.width, 1, t.operand));
    for (const bool forward : {true, false}) {
      Texts names;
      for (const std::string& text : ReadAll(c, forward)) names.push_back(text.substr(0, 2));
      if (!forward) std::reverse(names.begin(), names.end());
      EXPECT_EQ(names, t.names) << t.offset << " " << t.operand << " " << forward;
    }
    EXPECT_EQ(c->ops->dropFilter(c, handle), orm::kOk);
  }
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(FilterReading, CloneOfAStandAloneExpression) {
  // No entry sets a stand-alone expression; the engine side may, so it is
  // put on the table cursor here directly.
  CursorObject* source = OpenLines({"r1", "r2", "r3"});
  orm::TableCursor* table = source->tableCursor;
  const std::vector<uint8_t> expression = Expression(0, 2, 2, "r2");
  table->filterExpr = EngAlloc(1, static_cast<uint32_t>(expression.size()));
  std::memcpy(table->filterExpr, expression.data(), expression.size());
  ASSERT_EQ(EngFilterPrepare(source, table->filterExpr, &table->filterPrepared), orm::kOk);
  table->filterState = 2;
  ASSERT_EQ(ReadAll(source), (Texts{"r1", "r3"}));
  const int32_t live = EngHostLiveBlocks();
  CursorObject* clone = nullptr;
  testing_support::SweepAllocations([&] { return source->ops->clone(source, nullptr, &clone); },
                                    [&](uint16_t) {
                                      EXPECT_EQ(clone, nullptr);
                                      EXPECT_EQ(EngHostLiveBlocks(), live);
                                    },
                                    [&](int32_t) {
                                      EXPECT_EQ(ReadAll(clone), (Texts{"r1", "r3"}));
                                      EXPECT_NE(clone->tableCursor->filterExpr, table->filterExpr);
                                      EXPECT_EQ(Close(clone),
                                                orm::kOk);  // frees the copy and its prepared form
                                    });
  EXPECT_EQ(EngHostLiveBlocks(), live);
  EXPECT_EQ(Close(source), orm::kOk);
}

}  // namespace
