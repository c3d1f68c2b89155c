// Kept files: objects the engine holds for a driver under a path and a tag,
// after the driver's last close, until the driver takes them back or releases
// them all. Paths compare without regard to letter case.
//
// EngHostKeptAdd is a host API function for tests (the driver never hands
// files to the engine); it belongs in orm/host_api.h and is declared here
// until it is added there.
#pragma once

#include <cstdint>

extern "C" {
// Keeps `object` under the path and tag; an entry of the same path and tag
// gets the new object. Nothing is kept when memory is short.
void EngHostKeptAdd(const char* path, uint16_t tag, void* object);
}
