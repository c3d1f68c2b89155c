// The calling client's context block, as the converters find it for every
// value without a call into the engine.
//
// The engine keeps the address of the current client's block in a place of
// its own (EngContextSlot); once that place is known, one read of it tells
// which block is current, whichever way the host selected the client. The
// place is looked up again whenever the engine's entries were bound anew,
// and when the engine has no such place every value asks EngCurrentContext,
// as before. The block's bytes are read where they stand, so a host that
// writes them directly is seen at the next value. Private to convert/.
#pragma once

#include <cstdint>

#include "binding/bound_services.h"

namespace convert {

struct ContextSlot {
  void* boundTo = nullptr;      // the EngContextSlot entry the place was had from
  void* const* slot = nullptr;  // the engine's place
};

extern ContextSlot gContextSlot;

// Finds the place, or asks EngCurrentContext when there is none.
const uint8_t* LookUpCurrentContext();

// The current client's block, null when the engine gives none.
inline const uint8_t* CurrentContext() {
  void* bound = host::gBoundTargets[host::kEngContextSlot];
  if (bound != nullptr && bound == gContextSlot.boundTo) [[likely]]
    return static_cast<const uint8_t*>(*gContextSlot.slot);
  return LookUpCurrentContext();
}

}  // namespace convert
