// Loading and unloading the driver for host programs: the library is opened
// with dlopen, FLATFILEINIT is found by name and called as the engine calls
// it, and the library handle is remembered beside the driver object so that
// the unload can close it after the driver's shutdown slot has run.
#include <dlfcn.h>

#include <new>
#include <vector>

#include "orm/abi.h"
#include "orm/host_api.h"
#include "orm/result_codes.h"
#include "orm/tables.h"

namespace engine {
namespace {

constexpr const char* kDefaultDriver = "libormflt01.so";

struct LoadedDriver {
  orm::DriverObject* driver;
  void* library;
};

std::vector<LoadedDriver>& Loaded() {
  static std::vector<LoadedDriver> loaded;
  return loaded;
}

}  // namespace
}  // namespace engine

extern "C" {

ORM_EXPORT uint16_t EngHostDriverLoad(const char* path, orm::DriverObject** out) {
  if (out == nullptr) return orm::kEngBadArgument;
  *out = nullptr;
  try {
    engine::Loaded().reserve(engine::Loaded().size() + 1);
  } catch (const std::bad_alloc&) {
    return orm::kEngNoMemory;
  }
  void* library = ::dlopen(path != nullptr ? path : engine::kDefaultDriver, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return orm::kLibraryNotFound;
  auto init = reinterpret_cast<orm::FlatFileInitFn>(::dlsym(library, "FLATFILEINIT"));
  if (init == nullptr) {
    ::dlclose(library);
    return orm::kMissingOrdinal;
  }
  orm::DriverObject* driver = nullptr;
  uint16_t result = init(0, 0, 0, 0, nullptr, nullptr, nullptr, &driver);
  if (result != orm::kOk || driver == nullptr) {
    ::dlclose(library);
    return result != orm::kOk ? result : orm::kNotPossible;
  }
  engine::Loaded().push_back({driver, library});  // room reserved above
  *out = driver;
  return orm::kOk;
}

ORM_EXPORT uint16_t EngHostDriverUnload(orm::DriverObject* driver) {
  if (driver == nullptr) return orm::kEngBadArgument;
  auto& loaded = engine::Loaded();
  for (auto it = loaded.begin(); it != loaded.end(); ++it) {
    if (it->driver != driver) continue;
    void* library = it->library;
    loaded.erase(it);
    // The shutdown slot frees the driver object; nothing reads it afterwards.
    uint16_t result = driver->ops->shutdown(driver);
    ::dlclose(library);
    return result;
  }
  return orm::kEngBadHandle;
}

}  // extern "C"
