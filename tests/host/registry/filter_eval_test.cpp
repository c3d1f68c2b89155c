// The filter evaluators: each operator on a record range with trailing
// blanks, malformed prepared forms, and the list walk (order, inactive nodes,
// callbacks, rejection and stop).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "orm/records.h"
#include "orm/services.h"
#include "orm/tables.h"

namespace {

// A FilterExpression block: header, operand and its NUL.
std::vector<uint8_t> Expression(uint16_t offset, uint16_t width, uint16_t op, const std::string& operand,
                                uint16_t kind = 1) {
  // Ten header bytes, the operand and one byte more. The block starts out zeroed, so that last
  // byte already is the operand's NUL: "ABC" gives 14 bytes.
  std::vector<uint8_t> block(10 + operand.size() + 1, 0);
  auto* expr = reinterpret_cast<orm::FilterExpression*>(block.data());
  expr->kind = kind;
  // The length covers the whole block, header and NUL included. MalformedFormsReject relies on
  // this when it shortens the length to 10.
  expr->length = static_cast<uint16_t>(block.size());
  expr->offset = offset;
  expr->width = width;
  expr->op = op;
  std::memcpy(block.data() + 10, operand.data(), operand.size());
  return block;
}

// Offsets 0 to 5 hold "ABC" and three blanks, 6 to 8 "xyz", 9 a blank, 10 the byte E9, and 11 and
// 12 blanks. The cases below address these ranges.
constexpr char kRecord[] = "ABC   xyz \xE9  ";

TEST(FilterEvalOne, OperatorsCompareTheRangeWithoutTrailingBlanks) {
  // The values are the operator codes stored in the expression, 1 to 6 in this order; 0 and 7 are
  // the nearest invalid ones.
  enum : uint16_t { EQ = 1, NE, LT, LE, GT, GE };
  struct Case {
    uint16_t offset, width, op;
    const char* operand;
    int16_t expected;
  };
  // Offset 10, width 3 leaves the single byte E9 after trimming. Unsigned it is 233 and greater
  // than "z" (122); compared as signed it would be -23 and the result would flip.
  const Case cases[] = {
      {0, 6, EQ, "ABC", 1},  {0, 6, EQ, "ABC ", 0},  // only the range loses its blanks
      {0, 6, EQ, "AB", 0},   {0, 6, NE, "AB", 1},   {0, 6, NE, "ABC", 0},
      {0, 6, LT, "ABD", 1},  {0, 6, LT, "ABC", 0},  {0, 6, LT, "ABCD", 1},  // a prefix is smaller
      {0, 6, LE, "ABC", 1},  {0, 6, LE, "ABB", 0},  {0, 6, GT, "AB", 1},
      {0, 6, GT, "ABC", 0},  {0, 6, GT, "ABA", 1},  {0, 6, GE, "ABC", 1},
      {0, 6, GE, "ABD", 0},  {6, 4, EQ, "xyz", 1},  {7, 2, EQ, "yz", 1},  // ranges inside the record
      {3, 3, EQ, "", 1},     {3, 3, GT, "", 0},     {0, 0, EQ, "", 1},    // all blanks, empty
      {0, 6, LT, "\xE9", 1}, {10, 3, GT, "z", 1},                         // bytes compare unsigned
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + "," + std::to_string(c.width) + " op " + std::to_string(c.op) +
                 " '" + c.operand + "'");
    const std::vector<uint8_t> expr = Expression(c.offset, c.width, c.op, c.operand);
    EXPECT_EQ(KrbFilterEvalOne(expr.data(), kRecord, 1), c.expected);
  }
}

TEST(FilterEvalOne, MalformedFormsReject) {
  // Each would accept if it were well formed (<> against a different text).
  std::vector<uint8_t> wrongKind = Expression(0, 3, 2, "Q", 2);
  std::vector<uint8_t> opZero = Expression(0, 3, 0, "Q");
  std::vector<uint8_t> opSeven = Expression(0, 3, 7, "Q");
  std::vector<uint8_t> noNul = Expression(0, 3, 2, "Q");
  noNul.back() = 'R';  // the operand runs to the block's end
  // The block really has 11 bytes, but its length is set to 10, which covers the header alone and
  // leaves no room for the operand's NUL.
  std::vector<uint8_t> tooShort = Expression(0, 3, 2, "");
  reinterpret_cast<orm::FilterExpression*>(tooShort.data())->length = 10;
  // The control: the same form, unharmed, accepts. The rejections below therefore come from the
  // one thing changed in each block.
  ASSERT_EQ(KrbFilterEvalOne(Expression(0, 3, 2, "Q").data(), kRecord, 1), 1);
  for (const auto* block : {&wrongKind, &opZero, &opSeven, &noNul, &tooShort}) {
    EXPECT_EQ(KrbFilterEvalOne(block->data(), kRecord, 1), 0);
  }
  EXPECT_EQ(KrbFilterEvalOne(nullptr, kRecord, 1), 0);
  EXPECT_EQ(KrbFilterEvalOne(Expression(0, 3, 2, "Q").data(), nullptr, 1), 0);  // no record to read
}

// ---------------------------------------------------------------- list walk

std::vector<uint32_t> gCalls;
// Globals, because the callback is a plain function. They keep the values of the latest call; only
// gCalls is cleared between cases.
const void* gRecordSeen = nullptr;
int32_t gNumberSeen = 0;

// clientValue: the node's id times 100 plus the verdict's offset from 10.
int16_t Verdict(uint32_t clientValue, const void* record, int32_t recordNumber) {
  // Splits what the list test packed: id 2 with verdict -2 is 2 * 100 + 8 = 208, which gives back
  // 208 / 100 = 2 and 208 % 100 - 10 = -2.
  gCalls.push_back(clientValue / 100);
  gRecordSeen = record;
  gNumberSeen = recordNumber;
  // The cast to a signed type comes before the subtraction; in unsigned arithmetic 8 - 10 would
  // wrap around.
  return static_cast<int16_t>(static_cast<int32_t>(clientValue % 100) - 10);
}

// The plan for one node, from which the test builds the real FilterNode.
struct NodeSpec {
  uint32_t id;
  bool active;
  int16_t verdict;  // a callback's answer; kExpression: use a prepared form instead
  bool expressionAccepts = true;
};
// Can't be mistaken for a callback's answer: with the offset of 10 only -10 to 89 fit into the two
// digits of clientValue.
constexpr int16_t kExpression = 99;

// Both the result and the ids of the callbacks asked are compared, so a walk that goes on after
// its result is settled fails as well.
struct ListCase {
  const char* name;
  std::vector<NodeSpec> nodes;
  int16_t expected;
  std::vector<uint32_t> calls;
};

TEST(FilterEvalList, WalksInOrderSkippingInactiveNodes) {
  const std::vector<uint8_t> accepts = Expression(0, 6, 1, "ABC");
  const std::vector<uint8_t> rejects = Expression(0, 6, 1, "XYZ");
  const ListCase cases[] = {
      {"empty list accepts", {}, 1, {}},
      {"all accept, in order", {{1, true, 1}, {2, true, 1}, {3, true, 1}}, 1, {1, 2, 3}},
      {"any non-zero, non-stop value accepts", {{1, true, 5}, {2, true, -1}}, 1, {1, 2}},
      {"inactive nodes are not asked", {{1, false, 0}, {2, true, 1}, {3, false, -2}}, 1, {2}},
      {"a rejection ends the walk", {{1, true, 1}, {2, true, 0}, {3, true, 1}}, 0, {1, 2}},
      {"a stop ends the walk", {{1, true, 1}, {2, true, -2}, {3, true, 0}}, -2, {1, 2}},
      {"prepared forms decide without callback", {{1, true, kExpression, true}, {2, true, 1}}, 1, {2}},
      {"a rejecting prepared form", {{1, true, 1}, {2, true, kExpression, false}, {3, true, 1}}, 0, {1}},
      {"a callback wins over a prepared form", {{1, true, 1, false}}, 1, {1}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Sized once and never grown, since the nodes point at each other and a reallocation would
    // leave those links dangling.
    std::vector<orm::FilterNode> nodes(c.nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
      const NodeSpec& plan = c.nodes[i];
      orm::FilterNode& node = nodes[i];
      node = orm::FilterNode{};
      node.next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
      node.active = plan.active ? 1 : 0;
      // Set on each node, also on those that get a callback. This is how the last case can show
      // that the callback decides although its prepared form would reject.
      node.prepared = const_cast<uint8_t*>(plan.expressionAccepts ? accepts.data() : rejects.data());
      if (plan.verdict != kExpression) {
        node.callback = &Verdict;
        node.clientValue = plan.id * 100 + static_cast<uint32_t>(plan.verdict + 10);
      }
    }
    gCalls.clear();
    // An empty vector is passed as a null list head.
    EXPECT_EQ(KrbFilterEvalList(nodes.empty() ? nullptr : nodes.data(), 0, 0, 0, 0, kRecord, 42), c.expected);
    EXPECT_EQ(gCalls, c.calls);
  }
  // Checked after the loop, with what the last callback received: the record's own address, not a
  // copy, and the record number unchanged.
  EXPECT_EQ(gRecordSeen, kRecord);
  EXPECT_EQ(gNumberSeen, 42);
}

}  // namespace
