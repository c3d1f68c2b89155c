// Finding and loading one host library by its host-form file name
// ("ormix01.DLL"): the working directory first, then the directories of the
// "DLLPATH" key in WIN.INI's section "ORMIX", then the system's own search.
// Relies on the platform layer for the directory search and the loading.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orm/platform.h"

namespace host {

// Searches the ";"-separated directory list for the library. On success the
// host-form path (at most 79 characters, cut to size - 1) is in `path` and
// its length is returned; 0 when no directory holds the file.
uint16_t SearchLibraryPath(const char* directoryList, const char* fileName, char* path, size_t size);

// The module, or an error number below 32 when every way failed.
platform::ModuleHandle FindAndLoadLibrary(const char* fileName);

}  // namespace host
