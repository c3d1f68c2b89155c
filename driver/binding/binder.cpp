// The lazy binding of the three host libraries. Each library has one entry
// here (module, host-form file name, whether the driver loaded it itself);
// each service has one slot in gBoundTargets, filled by its first call.
// Which library and which export ordinal belong to a slot comes from the
// service lists, so the lists stay the one place that names them.
#include "binding/binder.h"

#include <algorithm>
#include <cstring>

#include "binding/bound_services.h"
#include "binding/library_search.h"
#include "orm/abi.h"
#include "orm/platform.h"
#include "orm/result_codes.h"

namespace host {

void* gBoundTargets[kServiceCount] = {};

namespace {

struct LibraryEntry {
  platform::ModuleHandle module;  // 0 while unbound
  char fileName[32];              // host form, at most 31 characters
  uint16_t loadedHere;            // 1: the binder loaded it and frees it
};

LibraryEntry gLibraries[kLibraryCount] = {
    {0, "ormix01.DLL", 0},
    {0, "ormkrb01.DLL", 0},
    {0, "ormcs01.DLL", 0},
};

constexpr Library kServiceLibrary[kServiceCount] = {
#define ORM_SERVICE_LIBRARY(name, library, ordinal) library,
    ORM_ALL_SERVICES(ORM_SERVICE_LIBRARY)
#undef ORM_SERVICE_LIBRARY
};

constexpr uint16_t kServiceOrdinal[kServiceCount] = {
#define ORM_SERVICE_ORDINAL(name, library, ordinal) ordinal,
    ORM_ALL_SERVICES(ORM_SERVICE_ORDINAL)
#undef ORM_SERVICE_ORDINAL
};

// The tag the driver names itself with to the libraries' init hooks.
constexpr const char* kInitTag = "FLT";
constexpr orm::DllInitBlock kInitBlock{1, kEngineDefaultName, kInitTag};

constexpr size_t kFileNameLimit = sizeof(LibraryEntry::fileName) - 1;

bool EqualIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

// The hook's address when the module is in use and exports it by name.
platform::ProcAddress FindHook(platform::ModuleHandle module, const char* name) {
  if (platform::GetModuleUsage(module) == 0) return nullptr;
  return platform::GetProcAddress(module, name);
}

uint16_t BindLibrary(LibraryEntry& library) {
  platform::ModuleHandle module = platform::GetModuleHandle(library.fileName);
  uint16_t loadedHere = 0;
  if (module == 0) {
    module = FindAndLoadLibrary(library.fileName);
    if (!platform::IsModule(module)) return orm::kLibraryNotFound;
    loadedHere = 1;
  }
  library.module = module;
  library.loadedHere = loadedHere;
  if (platform::ProcAddress hook = FindHook(module, "DLLINITFUNCTION"))
    reinterpret_cast<orm::DllInitFn>(hook)(&kInitBlock);
  return orm::kOk;
}

}  // namespace

void* BindEntry(uint16_t index, uint16_t* failure) {
  uint16_t result = orm::kMissingOrdinal;
  void* target = nullptr;
  if (index < kServiceCount) {
    LibraryEntry& library = gLibraries[kServiceLibrary[index]];
    result = library.module == 0 ? BindLibrary(library) : orm::kOk;
    if (result == orm::kOk) {
      platform::ProcAddress proc = platform::GetProcAddress(library.module, kServiceOrdinal[index]);
      if (proc == nullptr) {
        result = orm::kMissingOrdinal;
      } else {
        target = reinterpret_cast<void*>(proc);
        gBoundTargets[index] = target;
      }
    }
  }
  if (failure != nullptr) *failure = result;
  return target;
}

int SetEngineLibraryName(const char* defaultName, const char* given) {
  if (defaultName == nullptr || given == nullptr) return 0;
  if (std::strcmp(given, defaultName) == 0) return 1;
  for (LibraryEntry& library : gLibraries) {
    if (!EqualIgnoringCase(library.fileName, defaultName)) continue;
    if (library.module != 0) return 0;
    const size_t length = std::min(std::strlen(given), kFileNameLimit);
    std::memcpy(library.fileName, given, length);
    library.fileName[length] = '\0';
    return 1;
  }
  return 0;
}

// Nothing moves in memory on this platform, so there is nothing to pin.
int PinEntryTables() {
  return 1;
}

void UnbindLibraries() {
  for (uint16_t lib = 0; lib < kLibraryCount; ++lib) {
    LibraryEntry& library = gLibraries[lib];
    if (library.module != 0) {
      if (platform::ProcAddress hook = FindHook(library.module, "DLLEXITFUNCTION"))
        reinterpret_cast<orm::DllExitFn>(hook)();
      if (library.loadedHere != 0) platform::FreeLibrary(library.module);
    }
    for (uint16_t index = 0; index < kServiceCount; ++index)
      if (kServiceLibrary[index] == lib) gBoundTargets[index] = nullptr;
  }
  for (LibraryEntry& library : gLibraries) {
    library.module = 0;
    library.loadedHere = 0;
  }
}

}  // namespace host
