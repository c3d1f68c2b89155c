// The filters of a table cursor: a list of FilterNode records ordered by
// priority, which the sibling library's evaluator walks for every record.
#pragma once

#include <cstdint>

#include "layout/table_cursor.h"

namespace filter {

uint16_t AddFilter(orm::TableCursor* cursor, uint32_t clientValue, uint16_t priority, uint16_t option,
                   const void* expression, orm::FilterCallback callback, orm::FilterNode** handle);
uint16_t DropFilter(orm::TableCursor* cursor, orm::FilterNode* handle);
uint16_t ActivateFilter(orm::TableCursor* cursor, orm::FilterNode* handle);
uint16_t DeactivateFilter(orm::TableCursor* cursor, orm::FilterNode* handle);
// Gives a new cursor on the same table copies of the source's filters.
uint16_t CopyFilters(orm::TableCursor* source, orm::TableCursor* clone);

}  // namespace filter
