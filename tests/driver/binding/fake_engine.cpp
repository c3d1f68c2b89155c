// A fake host engine for the binding tests, built under several library
// names (FAKE_NAME). It exports a few engine services by ordinal, each of
// which records its call in the probe, and lacks others on purpose:
// EngErrorAdd (a code result) and EngCurrentContext (a pointer result).
// With FAKE_HOOKS it also exports the init and exit hooks, which record
// what they were given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "orm/abi.h"
#include "probe.h"

namespace {

void Record(const char* event) {
  ProbeRecord(std::string(FAKE_NAME) + ":" + event);
}

void* FakeAlloc(uint32_t count, uint32_t size) {
  Record("EngAlloc");
  return std::calloc(count == 0 ? 1 : count, size == 0 ? 1 : size);
}

void FakeFree(void* block) {
  if (block != nullptr) Record("EngFree");
  std::free(block);
}

uint16_t FakeErrorReset() {
  Record("EngErrorReset");
  return 0;
}

uint16_t FakeCpuIs32Bit() {
  return 1;
}

uint16_t FakeKeptReleaseAll(uint16_t tag) {
  Record(tag == 0xA11A ? "EngKeptReleaseAll" : "EngKeptReleaseAll(bad tag)");
  return 0;
}

}  // namespace

ORM_ORDINAL_EXPORTS = {
    ORM_ORDINAL(601, FakeAlloc),           ORM_ORDINAL(603, FakeFree),
    ORM_ORDINAL(685, FakeErrorReset),      ORM_ORDINAL(966, FakeCpuIs32Bit),
    ORM_ORDINAL(1027, FakeKeptReleaseAll), {0, nullptr},
};

#if FAKE_HOOKS
extern "C" ORM_EXPORT void DLLINITFUNCTION(const orm::DllInitBlock* block) {
  char event[96];
  std::snprintf(event, sizeof event, "init %u %s %s", block->version, block->engineName, block->tag);
  Record(event);
}

extern "C" ORM_EXPORT void DLLEXITFUNCTION() {
  Record("exit");
}
#endif
