// The engine library as the tool reaches it: loaded at run time from the
// tool's library directory rather than linked, so that a tool that cannot
// find its libraries says which one it missed and every place it looked.
//
// The library directory is the first of: $FLATFILE_LIB_DIR, the "lib"
// folder beside the tool's "bin" folder (a build tree or an install
// prefix), the tool's own folder. When none holds the engine, the system's
// own search (LD_LIBRARY_PATH, the loader's cache) has the last word. The
// driver's two other host libraries are loaded from the same folder.
#pragma once

#include <cstdint>
#include <string>

#include "orm/tables.h"

namespace tool {

struct EngineApi {
  uint16_t (*driverLoad)(const char* path, orm::DriverObject** out);
  uint16_t (*driverUnload)(orm::DriverObject* driver);
  uint16_t (*databaseOpen)(const char* directory, orm::EngineDatabase** out);
  void (*databaseClose)(orm::EngineDatabase* database);
  uint16_t (*lastError)(char* text, uint16_t size);
  uint32_t (*encodeDate)(int16_t month, int16_t day, int16_t year);
  uint16_t (*decodeDate)(uint32_t date, int16_t* month, int16_t* day, int16_t* year);
  uint16_t (*encodeTime)(int16_t hour, int16_t minute, uint16_t milliseconds, uint32_t* time);
  uint16_t (*decodeTime)(uint32_t time, int16_t* hour, int16_t* minute, uint16_t* milliseconds);
  uint16_t (*encodeTimestamp)(uint32_t date, uint32_t time, double* stamp);
  uint16_t (*decodeTimestamp)(double stamp, uint32_t* date, uint32_t* time);
  void* (*currentContext)();
};

// Loads the engine once; on failure `error` names the library and the places
// tried, and the result is null.
const EngineApi* LoadEngine(std::string* error);
// The engine loaded by LoadEngine; only valid after it succeeded.
const EngineApi& Eng();
// The directory the engine came from ("" when the system's search found it);
// the driver and the SQL extension are looked for there.
const std::string& LibraryDirectory();

}  // namespace tool
