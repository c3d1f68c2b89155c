// A table cursor's filter list: adding, dropping, activating and
// deactivating filters, and copying them into a clone.
//
// Each filter is one FilterNode block from EngAlloc: the 56-byte header the
// sibling library's evaluator reads, followed by the driver's own copy of
// the filter expression. The list is kept in ascending priority so that the
// evaluator can walk it as it is. A node owns its expression copy (inside
// the block) and the prepared form EngFilterPrepare returned for it; the
// cursor owns the list. The expression is opaque here except for its length
// word at offset 2, which must cover at least an expression's header.
#include "filter/filter_list.h"

#include <cstddef>
#include <cstring>

#include "binding/bound_services.h"
#include "orm/le.h"
#include "orm/records.h"
#include "orm/result_codes.h"

namespace filter {
namespace {

using orm::FilterNode;
using orm::TableCursor;

constexpr uint16_t kNoFilters = 0;
constexpr uint16_t kHasFilters = 2;
constexpr uint16_t kExpressionHeader = offsetof(orm::FilterExpression, operand);
constexpr size_t kLengthWord = offsetof(orm::FilterExpression, length);

// The expression's own length, or 0 when it is too short to be one: a
// shorter word would make the copy miss the very header it describes.
uint16_t ExpressionLength(const void* expression) {
  const uint16_t length = orm::Load16(static_cast<const uint8_t*>(expression) + kLengthWord);
  return length < kExpressionHeader ? 0 : length;
}

void FreeNode(FilterNode* node) {
  host::EngFree(node->prepared);
  host::EngFree(node);
}

// Frees every node of the cursor and leaves it without filters.
void FreeList(TableCursor* cursor) {
  for (FilterNode* node = cursor->filterList; node != nullptr;) {
    FilterNode* next = node->next;
    FreeNode(node);
    node = next;
  }
  cursor->filterList = nullptr;
  cursor->filterState = kNoFilters;
}

// A new, unlinked and inactive node with its expression copy, prepared for
// the cursor unless it has a callback.
uint16_t MakeNode(TableCursor* cursor, uint32_t clientValue, uint16_t priority, uint16_t option,
                  const void* expression, orm::FilterCallback callback, FilterNode** out) {
  if (expression == nullptr && callback == nullptr) return orm::kFilterEmpty;
  const uint16_t length = expression != nullptr ? ExpressionLength(expression) : 0;
  if (expression != nullptr && length == 0) return orm::kInvalidArgument;
  auto* node = static_cast<FilterNode*>(host::EngAlloc(1, sizeof(FilterNode) + length));
  if (node == nullptr) return orm::kNoMemory;
  if (expression != nullptr) {
    void* copy = node + 1;
    std::memcpy(copy, expression, length);
    node->expression = copy;
  }
  node->clientValue = clientValue;
  node->callback = callback;
  node->priority = priority;
  node->option = option;
  if (callback == nullptr) {
    const uint16_t code = host::EngFilterPrepare(cursor->outerCursor, node->expression, &node->prepared);
    if (code != orm::kOk) {
      host::EngFree(node);
      return code;
    }
  }
  *out = node;
  return orm::kOk;
}

// The link the node goes into: behind every node of lower or equal
// priority, except that a node marked `ahead` goes in front of the equal
// ones not so marked.
FilterNode** InsertionLink(TableCursor* cursor, const FilterNode* node) {
  FilterNode** link = &cursor->filterList;
  for (; *link != nullptr; link = &(*link)->next) {
    const FilterNode* other = *link;
    if (other->priority > node->priority) break;
    if (other->priority == node->priority && node->ahead != 0 && other->ahead == 0) break;
  }
  return link;
}

// The link that holds `handle`, or null when it is not a filter of the
// cursor.
FilterNode** FindLink(TableCursor* cursor, const FilterNode* handle) {
  for (FilterNode** link = &cursor->filterList; *link != nullptr; link = &(*link)->next)
    if (*link == handle) return link;
  return nullptr;
}

uint16_t SetActive(TableCursor* cursor, FilterNode* handle, uint16_t active) {
  if (handle == nullptr) {
    for (FilterNode* node = cursor->filterList; node != nullptr; node = node->next) node->active = active;
    return orm::kOk;
  }
  FilterNode** link = FindLink(cursor, handle);
  if (link == nullptr) return orm::kFilterNotFound;
  (*link)->active = active;
  return orm::kOk;
}

// The clone of a cursor with a stand-alone expression gets its own copy,
// prepared for it. The clone counts as having filters, so that reading
// applies the expression and closing frees it.
uint16_t CopyStandAloneExpression(TableCursor* source, TableCursor* clone) {
  const uint16_t length = ExpressionLength(source->filterExpr);
  if (length == 0) return orm::kInvalidArgument;
  void* copy = host::EngAlloc(1, length);
  if (copy == nullptr) return orm::kNoMemory;
  std::memcpy(copy, source->filterExpr, length);
  void* prepared = nullptr;
  const uint16_t code = host::EngFilterPrepare(clone->outerCursor, copy, &prepared);
  if (code != orm::kOk) {
    host::EngFree(copy);
    return code;
  }
  clone->filterExpr = copy;
  clone->filterPrepared = prepared;
  clone->filterState = kHasFilters;
  return orm::kOk;
}

}  // namespace

uint16_t AddFilter(TableCursor* cursor, uint32_t clientValue, uint16_t priority, uint16_t option,
                   const void* expression, orm::FilterCallback callback, FilterNode** handle) {
  FilterNode* node = nullptr;
  const uint16_t code = MakeNode(cursor, clientValue, priority, option, expression, callback, &node);
  if (code != orm::kOk) return code;
  FilterNode** link = InsertionLink(cursor, node);
  node->next = *link;
  *link = node;
  if (handle != nullptr) *handle = node;
  cursor->filterState = kHasFilters;
  return orm::kOk;
}

uint16_t DropFilter(TableCursor* cursor, FilterNode* handle) {
  if (cursor->filterState != kHasFilters) return handle == nullptr ? orm::kOk : orm::kFilterNotFound;
  if (handle == nullptr) {
    FreeList(cursor);
    return orm::kOk;
  }
  FilterNode** link = FindLink(cursor, handle);
  if (link == nullptr) return orm::kFilterNotFound;
  *link = handle->next;
  if (cursor->filterList == nullptr) cursor->filterState = kNoFilters;
  FreeNode(handle);
  return orm::kOk;
}

uint16_t ActivateFilter(TableCursor* cursor, FilterNode* handle) {
  if (cursor->filterState != kHasFilters) return orm::kFilterNotFound;
  return SetActive(cursor, handle, 1);
}

uint16_t DeactivateFilter(TableCursor* cursor, FilterNode* handle) {
  return SetActive(cursor, handle, 0);
}

// The source list is already in order, so each copy is appended at the
// tail rather than inserted from the head: the copy takes one walk.
uint16_t CopyFilters(TableCursor* source, TableCursor* clone) {
  clone->filterTag = 0;
  if (source->filterExpr != nullptr) return CopyStandAloneExpression(source, clone);
  FreeList(clone);
  FilterNode** tail = &clone->filterList;
  for (const FilterNode* from = source->filterList; from != nullptr; from = from->next) {
    FilterNode* node = nullptr;
    const uint16_t code = MakeNode(clone, from->clientValue, from->priority, from->option, from->expression,
                                   from->callback, &node);
    if (code != orm::kOk) {
      FreeList(clone);
      return code;
    }
    node->active = from->active;
    *tail = node;
    tail = &node->next;
    clone->filterState = kHasFilters;
  }
  return orm::kOk;
}

}  // namespace filter
