// The engine library's host API: functions for host programs and tests,
// exported by name only. The driver never calls them.
#pragma once

#include <cstdint>

#include "orm/tables.h"

extern "C" {

// Loads the driver library (null path: libormflt01.so by the system's search)
// and calls FLATFILEINIT with zero words, null pointers and no engine name.
uint16_t EngHostDriverLoad(const char* path, orm::DriverObject** out);
// Calls driver slot 8, then unloads the library; returns slot 8's result.
uint16_t EngHostDriverUnload(orm::DriverObject* driver);

uint16_t EngHostDatabaseOpen(const char* directory, orm::EngineDatabase** out);
void EngHostDatabaseClose(orm::EngineDatabase* database);
void EngHostSetDefaultDatabase(orm::EngineDatabase* database);  // null: the working directory
void EngHostSetDatabaseProperty(orm::EngineDatabase* database, uint32_t id, uint16_t value);

// Client 1 exists and is selected at start; a new client is not selected.
uint16_t EngHostClientNew(uint16_t* client);
uint16_t EngHostClientSelect(uint16_t client);

// Exactly one allocation fails: the one after `after` more successful ones;
// -1 cancels a failure not yet reached.
void EngHostFailAlloc(int32_t after);
// The same, once, for file operations of one kind; the failing call
// transfers nothing.
// Kind 5 fails a sync; kind 6 a reservation, as a full disk would.
inline constexpr uint16_t kFailRead = 1, kFailWrite = 2, kFailOpen = 3, kFailSeek = 4, kFailSync = 5,
                          kFailReserve = 6;
void EngHostFailFileIo(uint16_t kind, int32_t after);
int32_t EngHostLiveBlocks(void);              // blocks from EngAlloc not yet freed
void EngHostSetCacheBlocks(uint16_t blocks);  // capacity of caches opened from then on

// Keeps `object` under the path and tag among the engine's kept files; an
// entry of the same path and tag gets the new object.
void EngHostKeptAdd(const char* path, uint16_t tag, void* object);
// Language driver handles opened with EngLangOpen and not closed yet.
int32_t EngHostOpenLanguages(void);

// The last error recorded with EngErrorAdd since the last EngErrorReset:
// its code (0 when none) and its text, cut to size - 1 characters.
uint16_t EngHostLastError(char* text, uint16_t size);
}
