// EngAlloc and EngFree over calloc, with the count of live blocks and the
// one-shot allocation failure that tests inject through the host API.
#include "engine/memory.h"

#include <cstdlib>

#include "orm/abi.h"
#include "orm/host_api.h"
#include "orm/services.h"

namespace engine {
namespace {

int32_t gLiveBlocks = 0;
// Successful allocations still to go before the injected failure; -1: none.
int32_t gFailAfter = -1;

bool InjectedFailure() {
  if (gFailAfter < 0) return false;
  if (gFailAfter-- == 0) return true;
  return false;
}

}  // namespace

void* Alloc(uint64_t bytes) {
  if (InjectedFailure()) return nullptr;
  if (bytes > SIZE_MAX) return nullptr;
  // calloc(1, 0) may answer null; a zero-byte request still gets a unique block.
  void* block = std::calloc(1, bytes != 0 ? static_cast<size_t>(bytes) : 1);
  if (block != nullptr) ++gLiveBlocks;
  return block;
}

void Free(void* block) {
  if (block == nullptr) return;
  std::free(block);
  --gLiveBlocks;
}

}  // namespace engine

extern "C" {

ORM_EXPORT void* EngAlloc(uint32_t count, uint32_t size) {
  return engine::Alloc(static_cast<uint64_t>(count) * size);
}

ORM_EXPORT void EngFree(void* block) {
  engine::Free(block);
}

ORM_EXPORT int32_t EngHostLiveBlocks(void) {
  return engine::gLiveBlocks;
}

ORM_EXPORT void EngHostFailAlloc(int32_t after) {
  engine::gFailAfter = after < 0 ? -1 : after;
}

}  // extern "C"
