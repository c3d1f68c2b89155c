// The filter list through cursor entries 88 to 91: the order by priority,
// activity, dropping, the refused filters, the filter count of the cursor
// properties, the clone's copy, and allocation fault sweeps of adding and
// of cloning (nothing left allocated, the source untouched).
#include <gtest/gtest.h>

#include <vector>

#include "fault_sweep.h"
#include "filter_fixture.h"
#include "orm/host_api.h"

namespace {

using filter_tests::Clients;
using filter_tests::Expression;
using filter_tests::gCalls;
using filter_tests::Judge;
using orm::CursorObject;
using orm::FilterNode;

class FilterList : public filter_tests::FilterFixture {
 protected:
  // The clients of the active callback filters, in the order the evaluator
  // calls them for the first record.
  std::vector<uint32_t> CallOrder(CursorObject* c) {
    // The log is cleared and the cursor rewound so that it covers one read only. The filters in
    // place must accept r1: if they refused it, the read would go on to the next record and log
    // the clients again. Expression filters leave no trace here because they don't call Judge.
    gCalls.clear();
    c->ops->setToBeginning(c);
    EXPECT_EQ(Step(c, 2), "r1");
    return Clients();
  }
};

TEST_F(FilterList, LowerPriorityFirstEqualOnesInOrderAdded) {
  CursorObject* c = OpenLines({"r1", "r2"});
  struct Add {
    uint32_t client;
    uint16_t priority;
  };
  // Priorities compare unsigned: 0x8000 and 0xFFFF come last.
  for (Add a : {Add{50, 5}, {10, 1}, {51, 5}, {30, 3}, {90, 0xFFFF}, {80, 0x8000}, {52, 5}, {0, 0}})
    AddCallback(c, a.client, a.priority);
  // Clients 50, 51 and 52 share priority 5 and keep the order they were added in, although others
  // were added between them. With signed comparison 0x8000 and 0xFFFF would be negative, and
  // clients 80 and 90 would come before client 0.
  EXPECT_EQ(CallOrder(c), (std::vector<uint32_t>{0, 10, 30, 50, 51, 52, 80, 90}));
  EXPECT_EQ(FilterCount(c), 8);
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(FilterList, NewFiltersAreInactiveUntilActivated) {
  CursorObject* c = OpenLines({"r1", "r2"});
  FilterNode* a = AddCallback(c, 1, 1, false);
  FilterNode* b = AddCallback(c, 2, 2, false);
  AddCallback(c, 3, 3, false);
  // With only inactive filters the cursor reads r1 as if it had none, and no callback runs.
  EXPECT_EQ(CallOrder(c), std::vector<uint32_t>{});
  EXPECT_EQ(c->ops->activateFilter(c, b), orm::kOk);
  EXPECT_EQ(CallOrder(c), std::vector<uint32_t>{2});
  // A null handle means the whole list, for activating as for deactivating. Client 2 is active
  // already and is still called just once, in its place by priority.
  EXPECT_EQ(c->ops->activateFilter(c, nullptr), orm::kOk);
  EXPECT_EQ(CallOrder(c), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(c->ops->deactivateFilter(c, a), orm::kOk);
  EXPECT_EQ(CallOrder(c), (std::vector<uint32_t>{2, 3}));
  EXPECT_EQ(c->ops->deactivateFilter(c, nullptr), orm::kOk);
  EXPECT_EQ(CallOrder(c), std::vector<uint32_t>{});
  EXPECT_EQ(FilterCount(c), 3);  // inactive filters still count
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(FilterList, DroppingOneAllAndTheLast) {
  CursorObject* c = OpenLines({"r1", "r2"});
  FilterNode* a = AddCallback(c, 1, 1);
  FilterNode* b = AddCallback(c, 2, 2);
  FilterNode* d = AddCallback(c, 3, 3);
  EXPECT_EQ(c->ops->dropFilter(c, b), orm::kOk);  // from the middle
  // A dropped handle is no longer in the list, so a second drop reports that and leaves the other
  // filters alone.
  EXPECT_EQ(c->ops->dropFilter(c, b), orm::kFilterNotFound);
  EXPECT_EQ(CallOrder(c), (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(c->ops->dropFilter(c, a), orm::kOk);  // the head
  EXPECT_EQ(FilterCount(c), 1);
  EXPECT_EQ(c->ops->dropFilter(c, d), orm::kOk);  // the last one: no filters left
  EXPECT_EQ(FilterCount(c), 0);
  EXPECT_EQ(c->ops->dropFilter(c, d), orm::kFilterNotFound);
  // Activating all on an empty list is an error, while dropping all on an empty list succeeds, as
  // the end of this test shows.
  EXPECT_EQ(c->ops->activateFilter(c, nullptr), orm::kFilterNotFound);
  EXPECT_EQ(CallOrder(c), std::vector<uint32_t>{});

  // A list that has been emptied can be filled again. One filter of each sort is added so that
  // dropping all has both a callback node and a prepared expression to release.
  AddCallback(c, 4, 4);
  AddExpression(c, Expression(0, 2, 1, "r1"));
  EXPECT_EQ(c->ops->dropFilter(c, nullptr), orm::kOk);  // all, prepared forms too
  EXPECT_EQ(FilterCount(c), 0);
  EXPECT_EQ(c->ops->dropFilter(c, nullptr), orm::kOk);
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(FilterList, OnACursorWithoutFilters) {
  CursorObject* c = OpenLines({"r1"});
  CursorObject* other = OpenLines({"r1"});
  // This handle is live but belongs to the other cursor, so it tests that a handle is looked up in
  // the cursor's own list and not simply taken as given.
  FilterNode* foreign = AddCallback(other, 1, 1);
  struct Case {
    const char* what;
    uint16_t (*call)(CursorObject*, FilterNode*);
    FilterNode* handle;
    uint16_t expect;
  } cases[] = {
      {"activate all", [](CursorObject* x, FilterNode* h) { return x->ops->activateFilter(x, h); }, nullptr,
       orm::kFilterNotFound},
      {"deactivate all", [](CursorObject* x, FilterNode* h) { return x->ops->deactivateFilter(x, h); },
       nullptr, orm::kOk},
      {"drop all", [](CursorObject* x, FilterNode* h) { return x->ops->dropFilter(x, h); }, nullptr,
       orm::kOk},
      {"activate one", [](CursorObject* x, FilterNode* h) { return x->ops->activateFilter(x, h); }, foreign,
       orm::kFilterNotFound},
      {"deactivate one", [](CursorObject* x, FilterNode* h) { return x->ops->deactivateFilter(x, h); },
       foreign, orm::kFilterNotFound},
      {"drop one", [](CursorObject* x, FilterNode* h) { return x->ops->dropFilter(x, h); }, foreign,
       orm::kFilterNotFound},
  };
  // With no filters, a null handle fails only for activating; deactivating or dropping all has
  // nothing to do and succeeds. A specific handle fails in all three calls.
  for (const Case& t : cases) EXPECT_EQ(t.call(c, t.handle), t.expect) << t.what;
  // A handle of another cursor is not found on one that has filters either.
  AddCallback(c, 2, 2);
  EXPECT_EQ(c->ops->dropFilter(c, foreign), orm::kFilterNotFound);
  EXPECT_EQ(c->ops->activateFilter(c, foreign), orm::kFilterNotFound);
  // The refused calls through c must not have touched the filter in the list it really belongs to.
  EXPECT_EQ(FilterCount(other), 1);
  EXPECT_EQ(Close(other), orm::kOk);  // frees its filter
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(FilterList, RefusedFiltersAddNothing) {
  CursorObject* c = OpenLines({"r1"});
  // Taken after the open, so the cursor's own blocks are part of the baseline and a difference
  // later can only come from a refused filter.
  const int32_t live = EngHostLiveBlocks();
  std::vector<uint8_t> shortWord = Expression(0, 2, 1, "r1");
  // The block is really 13 bytes: a 10-byte header, two bytes of operand and a closing zero. Only
  // its length word says 9, one less than the header, and that is refused even when a callback is
  // given.
  orm::Store16(&shortWord[2], 9);  // shorter than an expression's header
  const std::vector<uint8_t> badKind = Expression(0, 2, 1, "r1", 7);
  const std::vector<uint8_t> badOp = Expression(0, 2, 9, "r1");
  struct Case {
    const char* what;
    const void* expression;
    orm::FilterCallback callback;
    uint16_t expect;
  } cases[] = {
      {"neither expression nor callback", nullptr, nullptr, orm::kFilterEmpty},
      {"length word below the header", shortWord.data(), nullptr, orm::kInvalidArgument},
      {"length word below the header, with callback", shortWord.data(), Judge, orm::kInvalidArgument},
      {"prepare refuses the kind", badKind.data(), nullptr, orm::kEngBadFilter},
      {"prepare refuses the operator", badOp.data(), nullptr, orm::kEngBadFilter},
  };
  for (const Case& t : cases) {
    FilterNode* handle = nullptr;
    EXPECT_EQ(c->ops->addFilter(c, 0, 1, 0, t.expression, t.callback, &handle), t.expect) << t.what;
    EXPECT_EQ(handle, nullptr) << t.what;
    // A refusal has to give back whatever was allocated before the fault was found. The checks
    // that follow show that no half-made node was left in the list.
    EXPECT_EQ(EngHostLiveBlocks(), live) << t.what;
    EXPECT_EQ(FilterCount(c), 0) << t.what;
    EXPECT_EQ(c->ops->activateFilter(c, nullptr), orm::kFilterNotFound) << t.what;
  }
  // A callback filter is never prepared, so its expression may be one the
  // engine would refuse; no handle is asked for here.
  EXPECT_EQ(c->ops->addFilter(c, 0, 1, 0, badKind.data(), Judge, nullptr), orm::kOk);
  EXPECT_EQ(FilterCount(c), 1);
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(FilterList, NodeKeepsTheEnginesValuesAndItsOwnExpressionCopy) {
  CursorObject* c = OpenLines({"r1"});
  std::vector<uint8_t> expression = Expression(0, 2, 1, "r1");
  // The length word still says 13 while the vector now holds 14 bytes, so the comparison below
  // covers size() - 1 bytes and leaves out the X.
  expression.push_back('X');  // bytes past the length word are not copied
  FilterNode* handle = nullptr;
  ASSERT_EQ(c->ops->addFilter(c, 0xA1B2C3D4, 7, 0x55, expression.data(), Judge, &handle), orm::kOk);
  EXPECT_EQ(handle->clientValue, 0xA1B2C3D4u);
  EXPECT_EQ(handle->priority, 7);
  EXPECT_EQ(handle->option, 0x55);
  EXPECT_EQ(handle->active, 0);
  EXPECT_EQ(handle->callback, &Judge);
  EXPECT_EQ(handle->prepared, nullptr);  // a callback filter is not prepared
  // The copy lies directly behind the node in the same block, so it lives exactly as long as the
  // node and is not to be freed on its own.
  ASSERT_EQ(handle->expression, reinterpret_cast<const uint8_t*>(handle) + sizeof(FilterNode));
  EXPECT_EQ(std::memcmp(handle->expression, expression.data(), expression.size() - 1), 0);
  // Offset 10 is the first operand byte, just after the header. Changing it in the caller's block
  // must not show in the node's copy.
  expression[10] = 'z';  // the caller's block may change afterwards
  EXPECT_EQ(static_cast<const uint8_t*>(handle->expression)[10], 'r');
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(FilterList, CloneCopiesOrderAndActivityWithNewHandles) {
  CursorObject* source = OpenLines({"r1", "r2", "r3"});
  FilterNode* five = AddCallback(source, 50, 5);
  AddCallback(source, 10, 1, false);
  AddCallback(source, 30, 3);
  AddExpression(source, Expression(0, 2, 2, "r2"), 4);  // drops record 2
  CursorObject* clone = nullptr;
  ASSERT_EQ(source->ops->clone(source, nullptr, &clone), orm::kOk);
  EXPECT_EQ(FilterCount(clone), 4);
  // Client 10 is in the clone's list but inactive, as in the source, so it counts among the 4 and
  // is not called. The expression at priority 4 runs between 30 and 50 without appearing in the
  // log.
  EXPECT_EQ(CallOrder(clone), (std::vector<uint32_t>{30, 50}));
  EXPECT_EQ(ReadAll(clone), (std::vector<std::string>{"r1", "r3"}));
  EXPECT_EQ(clone->ops->activateFilter(clone, nullptr), orm::kOk);
  EXPECT_EQ(CallOrder(clone), (std::vector<uint32_t>{10, 30, 50}));
  // The source's handles are not the clone's, and the lists are apart.
  EXPECT_EQ(clone->ops->dropFilter(clone, five), orm::kFilterNotFound);
  // Activating all on the clone must not have switched on client 10 in the source.
  EXPECT_EQ(CallOrder(source), (std::vector<uint32_t>{30, 50}));
  // Emptying the source's list and then closing the source show that the clone owns its nodes and
  // expressions and does not share them.
  EXPECT_EQ(source->ops->dropFilter(source, nullptr), orm::kOk);
  EXPECT_EQ(FilterCount(clone), 4);
  EXPECT_EQ(ReadAll(clone), (std::vector<std::string>{"r1", "r3"}));
  EXPECT_EQ(Close(source), orm::kOk);  // the clone outlives its source
  EXPECT_EQ(ReadAll(clone), (std::vector<std::string>{"r1", "r3"}));
  EXPECT_EQ(Close(clone), orm::kOk);
}

TEST_F(FilterList, AddFilterFaultSweep) {
  CursorObject* c = OpenLines({"r1", "r2"});
  // One filter is there beforehand, so a failed add has a list it could damage; the count of 1
  // after each failure shows that it did not.
  AddCallback(c, 1, 1);
  const std::vector<uint8_t> expression = Expression(0, 2, 1, "r2");
  const int32_t live = EngHostLiveBlocks();
  FilterNode* handle = nullptr;
  testing_support::SweepAllocations(
      [&] {
        // Reset before each attempt, so the null check after a failure speaks of that attempt
        // alone.
        handle = nullptr;
        return c->ops->addFilter(c, 0, 2, 0, expression.data(), nullptr, &handle);
      },
      [&](uint16_t code) {
        EXPECT_TRUE(code == orm::kNoMemory || code == orm::kEngNoMemory) << code;
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(EngHostLiveBlocks(), live);
        EXPECT_EQ(FilterCount(c), 1);
      },
      [&](int32_t failures) {
        EXPECT_GE(failures, 2);  // the node and the prepared form
        // The handle from the successful attempt must be usable. Once active, the expression
        // leaves only r2, since the callback already there accepts every record.
        EXPECT_EQ(c->ops->activateFilter(c, handle), orm::kOk);
        EXPECT_EQ(ReadAll(c), std::vector<std::string>{"r2"});
      },
      20);
  EXPECT_EQ(Close(c), orm::kOk);
}

// The source holds one filter of each sort a clone has to copy: an active callback, an active
// expression, an inactive expression, and a callback that carries an expression. The sweep thus
// meets failures at different stages of copying the list.
TEST_F(FilterList, CloneWithFiltersFaultSweep) {
  CursorObject* source = OpenLines({"r1", "r2", "r3"});
  AddCallback(source, 10, 1);
  AddExpression(source, Expression(0, 2, 2, "r2"), 2);
  AddExpression(source, Expression(0, 2, 2, "r3"), 3, false);
  orm::FilterNode* both = nullptr;
  // Never activated, and its expression is not prepared because a callback is given. The temporary
  // block lasts only until this statement ends, which is enough because the node keeps its own
  // copy.
  ASSERT_EQ(source->ops->addFilter(source, 40, 4, 0, Expression(0, 2, 1, "r9").data(), Judge, &both),
            orm::kOk);
  // Counted with the source and its four filters in place, so after a failed clone the number must
  // be back to exactly this.
  const int32_t live = EngHostLiveBlocks();
  CursorObject* clone = nullptr;
  testing_support::SweepAllocations([&] { return source->ops->clone(source, nullptr, &clone); },
                                    [&](uint16_t) {
                                      EXPECT_EQ(clone, nullptr);
                                      EXPECT_EQ(EngHostLiveBlocks(), live);
                                      EXPECT_EQ(FilterCount(source), 4);
                                    },
                                    [&](int32_t) {
                                      EXPECT_EQ(FilterCount(clone), 4);
                                      // Only the active expression removes a record, r2. The one
                                      // against r3 was copied as inactive, so r3 still comes
                                      // through.
                                      EXPECT_EQ(ReadAll(clone), (std::vector<std::string>{"r1", "r3"}));
                                      // The clone is closed here because only the successful
                                      // attempt produces one.
                                      EXPECT_EQ(Close(clone), orm::kOk);
                                    });
  // The source must still filter as before after all the failed and successful attempts to copy
  // it.
  EXPECT_EQ(ReadAll(source), (std::vector<std::string>{"r1", "r3"}));
  EXPECT_EQ(Close(source), orm::kOk);
}

}  // namespace
