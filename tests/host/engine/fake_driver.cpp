// A stand-in driver module: FLATFILEINIT fills a driver object whose shutdown
// slot counts its calls, and the arguments of the last init are kept for the
// test to inspect (the test holds the module open itself to read them).
#include <cstring>

#include "orm/abi.h"
#include "orm/result_codes.h"
#include "orm/tables.h"

namespace {

orm::DriverOpsTable gOps;
orm::DriverObject gDriver;

uint16_t Shutdown(orm::DriverObject*);

}  // namespace

extern "C" {
ORM_EXPORT int gFakeShutdownCalls = 0;
ORM_EXPORT int gFakeInitCalls = 0;
ORM_EXPORT int gFakeInitArgsWereZero = 0;

ORM_EXPORT uint16_t FLATFILEINIT(uint16_t a, uint16_t b, uint16_t c, uint16_t flag, void* p1, void* p2,
                                 const char* const* engineName, orm::DriverObject** out) {
  ++gFakeInitCalls;
  gFakeInitArgsWereZero =
      a == 0 && b == 0 && c == 0 && flag == 0 && p1 == nullptr && p2 == nullptr && engineName == nullptr;
  gOps.shutdown = &Shutdown;
  gDriver.ops = &gOps;
  gDriver.self = &gDriver;
  gDriver.kind = 3;
  std::strcpy(gDriver.typeName, "FLATFILE");
  *out = &gDriver;
  return orm::kOk;
}
}

namespace {

uint16_t Shutdown(orm::DriverObject* driver) {
  ++gFakeShutdownCalls;
  return driver == &gDriver ? orm::kNotPossible : orm::kInvalidArgument;
}

}  // namespace
