// Cursor filters (being built: adding filters is not supported yet, so no
// cursor has any).
#include "filter/filter_list.h"

#include "orm/result_codes.h"

namespace filter {

uint16_t AddFilter(orm::TableCursor*, uint32_t, uint16_t, uint16_t, const void*, orm::FilterCallback,
                   orm::FilterNode**) {
  // The handle output is left unwritten, so a caller must not read it after this result.
  return orm::kNotSupported;
}
uint16_t DropFilter(orm::TableCursor* cursor, orm::FilterNode* handle) {
  // In any state but 2, a null handle succeeds with nothing to drop, while a given handle cannot
  // be found.
  if (cursor->filterState != 2) return handle == nullptr ? orm::kOk : orm::kFilterNotFound;
  return orm::kNotSupported;
}
uint16_t ActivateFilter(orm::TableCursor* cursor, orm::FilterNode*) {
  // Unlike dropping or deactivating, a null handle gets kFilterNotFound here too.
  return cursor->filterState != 2 ? orm::kFilterNotFound : orm::kNotSupported;
}
uint16_t DeactivateFilter(orm::TableCursor* cursor, orm::FilterNode* handle) {
  if (cursor->filterState != 2) return handle == nullptr ? orm::kOk : orm::kFilterNotFound;
  return orm::kNotSupported;
}
uint16_t CopyFilters(orm::TableCursor*, orm::TableCursor*) {
  // Fails even when the source has no filters.
  return orm::kNotSupported;
}

}  // namespace filter
