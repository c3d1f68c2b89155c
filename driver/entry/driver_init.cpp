// FLATFILEINIT and the shutdown slot, the pair that brackets the driver's
// life: the DriverObject, the charset scratch block and the wide-move flag
// are made by the one and released by the other, and the shutdown unbinds
// the host libraries. Also the library's ordinal export table.
//
// A second FLATFILEINIT while a DriverObject is live gets an object of its
// own and shares the global state; the state is released by the shutdown of
// the last live object, so no object is left without it.
#include "entry/driver_entry.h"

#include <cstring>

#include "entry/driver_ops.h"
#include "state/globals.h"
#include "convert/float_compare.h"
#include "binding/binder.h"
#include "binding/bound_services.h"
#include "orm/result_codes.h"
#include "orm/type_codes.h"

namespace driver {
namespace {

constexpr uint16_t kDriverKind = 3;
constexpr uint32_t kScratchSize = 2 * kScratchHalf;

// DriverObjects made and not yet shut down.
uint32_t gLiveDrivers = 0;

uint16_t Initialise(uint16_t flag, void* pointer1, void* pointer2, const char* const* engineName,
                    orm::DriverObject** out) {
  if (out == nullptr) return orm::kInvalidArgument;
  *out = nullptr;
  if (flag != 0 && (pointer1 == nullptr || pointer2 == nullptr)) return orm::kInvalidArgument;
  if (engineName != nullptr && *engineName != nullptr &&
      host::SetEngineLibraryName(host::kEngineDefaultName, *engineName) == 0)
    return orm::kNoMemory;
  host::PinEntryTables();

  auto* driver = static_cast<orm::DriverObject*>(host::EngAlloc(1, sizeof(orm::DriverObject)));
  if (driver == nullptr) return orm::kNoMemory;
  if (gCharsetScratch == nullptr) {
    auto* scratch = static_cast<char*>(host::EngAlloc(1, kScratchSize));
    if (scratch == nullptr) {
      host::EngFree(driver);
      return orm::kNoMemory;
    }
    gCharsetScratch = scratch;
    gCharsetScratchHigh = scratch + kScratchHalf;
  }

  driver->ops = &kDriverOps;
  driver->one = 1;
  driver->kind = kDriverKind;
  driver->self = driver;
  std::memcpy(driver->typeName, kDriverTypeName, sizeof kDriverTypeName);
  ++gLiveDrivers;
  *out = driver;
  gWideMoveFlag = host::EngCpuIs32Bit();
  return orm::kOk;
}

}  // namespace

uint16_t Shutdown(orm::DriverObject* driver) {
  if (gLiveDrivers > 1) {
    --gLiveDrivers;
    host::EngFree(driver);
    return orm::kOk;
  }
  gLiveDrivers = 0;
  const uint16_t result = host::EngKeptReleaseAll(orm::kKeptTag);
  host::EngFree(driver);
  if (gCharsetScratch != nullptr) {
    host::EngFree(gCharsetScratch);
    gCharsetScratch = nullptr;
    gCharsetScratchHigh = nullptr;
  }
  host::UnbindLibraries();
  return result;
}

}  // namespace driver

extern "C" {

ORM_EXPORT uint16_t FLATFILEINIT(uint16_t, uint16_t, uint16_t, uint16_t flag, void* pointer1, void* pointer2,
                                 const char* const* engineName, orm::DriverObject** out) {
  return driver::Initialise(flag, pointer1, pointer2, engineName, out);
}

ORM_EXPORT uint16_t WEP(uint16_t) {
  return 1;
}
}

ORM_ORDINAL_EXPORTS = {
    ORM_ORDINAL(1, WEP),
    ORM_ORDINAL(2, FLATFILEINIT),
    ORM_ORDINAL(3, FLOATCOMPARE),
    ORM_ORDINAL(4, FILTFLOATCOMPARE),
    {0, nullptr},
};
