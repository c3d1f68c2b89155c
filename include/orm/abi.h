// How modules export their entries: by name with C linkage, and by ordinal
// through the ORDINAL_EXPORTS array; and the optional library hooks.
#pragma once

#include <cstdint>

#define ORM_EXPORT __attribute__((visibility("default")))

namespace orm {

extern "C" {
struct OrdinalExport {
  uint16_t ordinal;
  void (*proc)(void);
};

struct DllInitBlock {
  uint16_t version;  // 1
  const char* engineName;
  const char* tag;
};

typedef void (*DllInitFn)(const DllInitBlock*);
typedef void (*DllExitFn)(void);
}

inline constexpr const char* kOrdinalExportsSymbol = "ORDINAL_EXPORTS";

}  // namespace orm

// A module's ORDINAL_EXPORTS array. It must be filled in at compile time (no
// code runs to build it) and be bound within its own module ("protected"),
// since every module exports a symbol of this name:
//   ORM_ORDINAL_EXPORTS = {ORM_ORDINAL(1, WEP), ..., {0, nullptr}};
#define ORM_ORDINAL(ordinal, proc)                       \
  ::orm::OrdinalExport {                                 \
    (ordinal), reinterpret_cast<void (*)(void)>(&(proc)) \
  }
#define ORM_ORDINAL_EXPORTS \
  extern "C" __attribute__((visibility("protected"))) const ::orm::OrdinalExport ORDINAL_EXPORTS[]
