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

// An entry of an ORDINAL_EXPORTS array.
template <typename F>
constexpr OrdinalExport Ordinal(uint16_t ordinal, F* proc) {
  return OrdinalExport{ordinal, reinterpret_cast<void (*)(void)>(proc)};
}

inline constexpr const char* kOrdinalExportsSymbol = "ORDINAL_EXPORTS";

}  // namespace orm
