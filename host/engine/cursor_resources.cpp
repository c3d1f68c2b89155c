// Cursor resources: handles the engine gives a driver's cursor for its own
// bookkeeping. Each live handle owns a counted block, so a handle that is
// never freed shows as a live block.
#include <new>
#include <unordered_map>

#include "engine/memory.h"
#include "orm/abi.h"
#include "orm/result_codes.h"
#include "orm/services.h"

namespace engine {
namespace {

struct CursorResource {
  uint32_t handle;
  uint32_t uses;
};

uint32_t gNextHandle = 1;
std::unordered_map<uint32_t, CursorResource*>* gResources = nullptr;

CursorResource* Find(uint32_t handle) {
  if (gResources == nullptr) return nullptr;
  auto it = gResources->find(handle);
  return it != gResources->end() ? it->second : nullptr;
}

}  // namespace
}  // namespace engine

extern "C" {

ORM_EXPORT uint16_t EngCursorResNew(uint32_t* handle) {
  if (handle == nullptr) return orm::kEngBadArgument;
  auto* resource = engine::New<engine::CursorResource>();
  if (resource == nullptr) return orm::kEngNoMemory;
  try {
    if (engine::gResources == nullptr)
      engine::gResources = new std::unordered_map<uint32_t, engine::CursorResource*>;
    do {
      resource->handle = engine::gNextHandle++;
    } while (resource->handle == 0 || engine::Find(resource->handle) != nullptr);
    engine::gResources->emplace(resource->handle, resource);
  } catch (const std::bad_alloc&) {
    engine::Delete(resource);
    return orm::kEngNoMemory;
  }
  *handle = resource->handle;
  return orm::kOk;
}

ORM_EXPORT uint16_t EngCursorResFree(uint32_t handle) {
  engine::CursorResource* resource = engine::Find(handle);
  if (resource == nullptr) return orm::kEngBadHandle;
  engine::gResources->erase(handle);
  engine::Delete(resource);
  return orm::kOk;
}

ORM_EXPORT uint16_t EngCursorResUse(uint32_t handle, uint16_t, uint32_t, uint16_t, uint16_t, void*) {
  engine::CursorResource* resource = engine::Find(handle);
  if (resource == nullptr) return orm::kEngBadHandle;
  ++resource->uses;
  return orm::kOk;
}

}  // extern "C"
