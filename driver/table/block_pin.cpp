// Pins of blocks: the pin taken when a block is not the one kept.
#include "table/block_pin.h"

namespace table {

const char* PinAndKeep(orm::TextFile* file, uint32_t block, uint16_t* code) {
  BlockPin pin(file);
  if ((*code = pin.Get(block)) != orm::kOk) return nullptr;
  const char* data = pin.data();
  pin.Release();
  return data;
}

}  // namespace table
