// The table cursor's buffers: field arrays, work block and the record image
// length that both depend on.
#include "layout/table_cursor.h"

#include <algorithm>

#include "binding/bound_services.h"
#include "layout/field_plan.h"
#include "orm/result_codes.h"

namespace table {

void SplitFieldArrays(void* block, uint16_t n, orm::FieldDesc** physical, orm::FieldDesc** logical,
                      orm::FieldConverterPair** physicalConverters,
                      orm::FieldConverterPair** logicalConverters) {
  auto* descs = static_cast<orm::FieldDesc*>(block);
  *physical = descs;
  *logical = descs + n;
  auto* converters = reinterpret_cast<orm::FieldConverterPair*>(descs + 2 * n);
  *physicalConverters = converters;
  *logicalConverters = converters + n;
}

// The plans name the arrays: they go with them.
void FreeFieldArrays(orm::TableCursor* cursor) {
  DropFieldPlans(cursor);
  host::EngFree(cursor->ownPhysical);
  cursor->ownPhysical = nullptr;
  cursor->ownLogical = nullptr;
  cursor->ownPhysicalConverters = nullptr;
  cursor->ownLogicalConverters = nullptr;
}

uint16_t AllocFieldArrays(orm::TableCursor* cursor, uint16_t n) {
  void* block = host::EngAlloc(1, orm::FieldArraysBytes(n));
  if (block == nullptr) return orm::kNoMemory;
  FreeFieldArrays(cursor);
  SplitFieldArrays(block, n, &cursor->ownPhysical, &cursor->ownLogical, &cursor->ownPhysicalConverters,
                   &cursor->ownLogicalConverters);
  return orm::kOk;
}

uint32_t ScratchBytes(uint16_t recordLength, uint16_t n, const orm::FieldDesc* logical, uint16_t count) {
  uint32_t bytes = recordLength + 3u * n;
  for (uint16_t i = 0; logical != nullptr && i < count; ++i)
    bytes = std::max<uint32_t>(bytes, logical[i].length);
  return bytes;
}

// The new block is allocated before the old one is freed, so that a failure
// leaves the cursor with the buffer it had.
uint16_t AllocWorkBlock(orm::TableCursor* cursor, uint32_t scratchBytes) {
  // The scratch record holds at least any record image of the layout, so a
  // work area as large holds one too.
  const uint32_t area = std::max<uint32_t>(orm::kWorkArea, scratchBytes);
  auto* block = static_cast<char*>(host::EngAlloc(1, area + scratchBytes));
  if (block == nullptr) return orm::kNoMemory;
  host::EngFree(cursor->workBlock);
  cursor->workBlock = block;
  cursor->scratchRecord = block + area;
  cursor->scratchSize = scratchBytes;
  return orm::kOk;
}

uint16_t GrowWorkBlock(orm::TableCursor* cursor, uint32_t scratchBytes) {
  if (cursor->workBlock != nullptr && cursor->scratchSize >= scratchBytes) return orm::kOk;
  return AllocWorkBlock(cursor, scratchBytes);
}

}  // namespace table
