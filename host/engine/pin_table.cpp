// The table of pin handles: a fixed array indexed by the handle, with a FIFO
// list of freed handles threaded through it.
#include "engine/pin_table.h"

namespace engine {
namespace {

struct PinEntry {
  uint32_t slot;
  uint16_t nextFree;
  uint8_t cacheId;
  uint8_t live;
};

constexpr uint32_t kPinCount = 65535;
PinEntry gPins[kPinCount + 1];  // index 0 is never a pin
uint32_t gIssued = 0;           // highest handle handed out so far
uint16_t gFreeHead = 0;         // oldest freed handle
uint16_t gFreeTail = 0;

}  // namespace

bool PinAvailable() {
  return gIssued < kPinCount || gFreeHead != 0;
}

uint16_t PinIssue(uint8_t cacheId, uint32_t slot) {
  uint16_t pin;
  if (gIssued < kPinCount) {
    pin = static_cast<uint16_t>(++gIssued);
  } else if (gFreeHead != 0) {
    pin = gFreeHead;
    gFreeHead = gPins[pin].nextFree;
    if (gFreeHead == 0) gFreeTail = 0;
  } else {
    return 0;
  }
  gPins[pin] = {slot, 0, cacheId, 1};
  return pin;
}

bool PinLookup(uint16_t pin, PinTarget* target) {
  if (pin == 0 || pin > gIssued || gPins[pin].live == 0) return false;
  *target = {gPins[pin].cacheId, gPins[pin].slot};
  return true;
}

void PinEnd(uint16_t pin) {
  if (pin == 0 || pin > gIssued || gPins[pin].live == 0) return;
  gPins[pin].live = 0;
  gPins[pin].nextFree = 0;
  if (gFreeTail != 0)
    gPins[gFreeTail].nextFree = pin;
  else
    gFreeHead = pin;
  gFreeTail = pin;
}

void PinEndAll(uint8_t cacheId) {
  for (uint32_t pin = 1; pin <= gIssued; ++pin)
    if (gPins[pin].live != 0 && gPins[pin].cacheId == cacheId) PinEnd(static_cast<uint16_t>(pin));
}

}  // namespace engine
