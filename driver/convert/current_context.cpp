// Finding the engine's place for the current client's block (see
// current_context.h).
#include "convert/current_context.h"

namespace convert {

ContextSlot gContextSlot;

namespace {

// The EngCurrentContext entry for which the engine was found without the
// place: it is not looked for again until the engine is bound anew.
void* gNoSlotWith = nullptr;

}  // namespace

const uint8_t* LookUpCurrentContext() {
  void* asked = host::gBoundTargets[host::kEngCurrentContext];
  if (asked == nullptr || asked != gNoSlotWith) {
    if (void* const* slot = host::EngContextSlot()) {
      gContextSlot = {host::gBoundTargets[host::kEngContextSlot], slot};
      return static_cast<const uint8_t*>(*slot);
    }
    gContextSlot = {};
    const uint8_t* block = static_cast<const uint8_t*>(host::EngCurrentContext());
    gNoSlotWith = host::gBoundTargets[host::kEngCurrentContext];
    return block;
  }
  return static_cast<const uint8_t*>(host::EngCurrentContext());
}

}  // namespace convert
