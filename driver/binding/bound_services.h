// The driver's way to the host services: one lazily bound entry per service.
//
// `host::EngAlloc(...)` and its siblings have the signatures of the services
// themselves (orm/services.h). The first call of an entry binds it: the
// entry's library is found and loaded when it is not bound yet (binder.cpp),
// the service is looked up by its export ordinal, and the entry keeps the
// address, so later calls go straight to the service. A call that cannot be
// bound does not reach the service: a service that returns a 16-bit result
// answers the binding failure (0x2501, 0x210A or 0x274F), one that returns a
// pointer answers null, any other answers 0.
#pragma once

#include <cstdint>
#include <type_traits>

#include "orm/service_list.h"
#include "orm/services.h"

namespace host {

enum Library : uint16_t { kEngine = 0, kSibling = 1, kLanguage = 2, kLibraryCount = 3 };

enum ServiceIndex : uint16_t {
#define ORM_SERVICE_INDEX(name, library, ordinal) k##name,
  ORM_ALL_SERVICES(ORM_SERVICE_INDEX)
#undef ORM_SERVICE_INDEX
      kServiceCount
};

// The bound address of each entry, null while unbound.
extern void* gBoundTargets[kServiceCount];

// Binds entry `index`; returns its address, or null with the failure code.
void* BindEntry(uint16_t index, uint16_t* failure);

template <typename R>
inline R BindingFailure(uint16_t code) {
  if constexpr (std::is_void_v<R>) {
    return;
  } else if constexpr (std::is_pointer_v<R>) {
    return nullptr;
  } else if constexpr (std::is_same_v<R, uint16_t> || std::is_same_v<R, int16_t>) {
    return static_cast<R>(code);
  } else {
    return R{};
  }
}

template <uint16_t Index, typename F>
struct Entry;

inline void* Target(uint16_t index, uint16_t* failure) {
  void* target = gBoundTargets[index];
  if (target == nullptr) [[unlikely]]
    target = BindEntry(index, failure);
  return target;
}

template <uint16_t Index, typename R, typename... A>
struct Entry<Index, R (*)(A...)> {
  R operator()(A... args) const {
    uint16_t failure = 0;
    void* target = Target(Index, &failure);
    if (target == nullptr) return BindingFailure<R>(failure);
    return reinterpret_cast<R (*)(A...)>(target)(args...);
  }
};

template <uint16_t Index, typename R, typename... A>
struct Entry<Index, R (*)(A..., ...)> {
  template <typename... V>
  R operator()(A... args, V... values) const {
    uint16_t failure = 0;
    void* target = Target(Index, &failure);
    if (target == nullptr) return BindingFailure<R>(failure);
    return reinterpret_cast<R (*)(A..., ...)>(target)(args..., values...);
  }
};

// host::EngAlloc, host::KrbFileFind, ...: the bound entries, called like the
// services themselves.
#define ORM_SERVICE_ENTRY(name, library, ordinal) inline constexpr Entry<k##name, decltype(&::name)> name{};
ORM_ALL_SERVICES(ORM_SERVICE_ENTRY)
#undef ORM_SERVICE_ENTRY

}  // namespace host
