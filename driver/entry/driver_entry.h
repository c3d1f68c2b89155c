// The driver library's exported entries besides the comparisons: the
// initialisation entry the engine calls once to get a DriverObject, and the
// library's exit entry.
#pragma once

#include <cstdint>

#include "orm/abi.h"
#include "orm/tables.h"

extern "C" {

// Binds the driver to the engine library (optionally under another file
// name), allocates the DriverObject and the driver's global state and stores
// the object through `out`.
ORM_EXPORT uint16_t FLATFILEINIT(uint16_t, uint16_t, uint16_t, uint16_t flag, void* pointer1, void* pointer2,
                                 const char* const* engineName, orm::DriverObject** out);

// The library's exit entry; the driver's clean-up is the shutdown slot.
ORM_EXPORT uint16_t WEP(uint16_t exitType);
}
