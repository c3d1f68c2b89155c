// The block cache services: the table of open caches (ids 1 to 255, reused
// after close), the capacity for caches opened next, and the pin-based
// release of blocks.
#include "engine/block_cache.h"
#include "engine/pin_table.h"
#include "orm/abi.h"
#include "orm/host_api.h"
#include "orm/result_codes.h"
#include "orm/services.h"

namespace engine {
namespace {

// Keeps a table from one-byte ids to open caches; the calls that take an id find their cache there
// and pass the work on to it, and an id without a cache gives kEngBadHandle. EngBlockGet and
// EngBlockNew take a place for a pin, and the release calls need only that pin, since the pin
// table leads from it back to the cache and slot. The capacity is read when a cache is created, so
// a host sets it before the open.
constexpr uint16_t kDefaultCacheBlocks = 64;
constexpr uint16_t kMinCacheBlocks = 2;

BlockCache* gCaches[256];  // index 0 unused
uint16_t gCacheBlocks = kDefaultCacheBlocks;

// Needs no range check: a uint8_t cannot pass the end of 256 entries, and entry 0 is never filled,
// so id 0 gives null.
BlockCache* CacheOf(uint8_t id) {
  return gCaches[id];
}

uint16_t ReleasePin(uint16_t pin, bool modified) {
  PinTarget target;
  if (!PinLookup(pin, &target)) return orm::kEngBadHandle;
  BlockCache* cache = CacheOf(target.cacheId);
  if (cache == nullptr) return orm::kEngBadHandle;
  cache->Release(target.slot, modified);
  // Ended only after the slot was released; the kEngBadHandle paths leave the pin as it was.
  PinEnd(pin);
  return orm::kOk;
}

}  // namespace
}  // namespace engine

extern "C" {

ORM_EXPORT uint16_t EngCacheOpen(void* textFile, uint16_t kbPerBlock, uint8_t* id, uint16_t) {
  if (textFile == nullptr || id == nullptr || kbPerBlock != 4 || orm::TextFileOpsOf(textFile) == nullptr)
    return orm::kEngBadArgument;
  // Wider than an id so that the search can reach 256, meaning full. With 1 and 3 open, the new
  // cache gets 2.
  uint16_t free = 1;
  while (free < 256 && engine::gCaches[free] != nullptr) ++free;
  if (free == 256) return orm::kEngNoMemory;
  auto newId = static_cast<uint8_t>(free);
  engine::BlockCache* cache = engine::BlockCache::Create(newId, textFile, engine::gCacheBlocks);
  if (cache == nullptr) return orm::kEngNoMemory;
  // Entered only once creation succeeded, so a failed open leaves the id free.
  engine::gCaches[newId] = cache;
  *id = newId;
  return orm::kOk;
}

ORM_EXPORT uint16_t EngCacheFlush(uint8_t id, uint16_t) {
  engine::BlockCache* cache = engine::CacheOf(id);
  return cache != nullptr ? cache->Flush() : orm::kEngBadHandle;
}

ORM_EXPORT uint16_t EngCacheClose(uint8_t id) {
  engine::BlockCache* cache = engine::CacheOf(id);
  if (cache == nullptr) return orm::kEngBadHandle;
  // The cache goes away whatever the flush returns; the caller learns of a failure but cannot
  // retry under this id.
  uint16_t result = cache->Flush();
  engine::gCaches[id] = nullptr;
  engine::BlockCache::Destroy(cache);
  return result;
}

ORM_EXPORT uint16_t EngCacheWritePass(uint8_t id, uint32_t* pass) {
  engine::BlockCache* cache = engine::CacheOf(id);
  if (cache == nullptr) return orm::kEngBadHandle;
  if (pass == nullptr) return orm::kEngBadArgument;
  *pass = cache->WritePass();
  return orm::kOk;
}

ORM_EXPORT uint16_t EngBlockGet(uint8_t id, uint32_t block, uint16_t* pin, void** data, uint16_t) {
  engine::BlockCache* cache = engine::CacheOf(id);
  if (cache == nullptr) return orm::kEngBadHandle;
  // Block 0 is refused because BlockIndex marks its empty entries with 0.
  if (block == 0 || pin == nullptr || data == nullptr) return orm::kEngBadArgument;
  return cache->Get(block, pin, data);
}

ORM_EXPORT uint16_t EngBlockNew(uint8_t id, uint32_t block, uint16_t* pin, void** data, uint16_t) {
  engine::BlockCache* cache = engine::CacheOf(id);
  if (cache == nullptr) return orm::kEngBadHandle;
  if (block == 0 || pin == nullptr || data == nullptr) return orm::kEngBadArgument;
  return cache->New(block, pin, data);
}

ORM_EXPORT uint16_t EngBlockRelease(uint16_t pin) {
  return engine::ReleasePin(pin, false);
}

ORM_EXPORT uint16_t EngBlockReleaseModified(uint16_t pin, uint16_t, uint16_t) {
  return engine::ReleasePin(pin, true);
}

ORM_EXPORT void EngHostSetCacheBlocks(uint16_t blocks) {
  engine::gCacheBlocks = blocks < engine::kMinCacheBlocks ? engine::kMinCacheBlocks : blocks;
}

}  // extern "C"
