// Pin handles of the block cache. A pin is a nonzero 16-bit handle naming one
// pinned use of a cache slot; every get hands out a new one and every release
// ends it. Handles are reused as late as possible (first the never-used ones,
// then the freed ones in the order they were freed), so a stale handle is
// refused for as long as the table allows.
#pragma once

#include <cstdint>

namespace engine {

struct PinTarget {
  uint8_t cacheId;
  uint32_t slot;
};

// True when a pin can still be issued.
bool PinAvailable();
// A new pin for the slot of the cache; 0 when none is left.
uint16_t PinIssue(uint8_t cacheId, uint32_t slot);
// The slot a live pin names; false for an unknown or ended pin.
bool PinLookup(uint16_t pin, PinTarget* target);
void PinEnd(uint16_t pin);
// Ends every live pin of the cache (when it closes with blocks still pinned).
void PinEndAll(uint8_t cacheId);

}  // namespace engine
