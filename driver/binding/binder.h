// The binder of the three host libraries: which library each entry belongs
// to, how a library is found, loaded and given its hooks, and how everything
// is returned to the unbound state at shutdown.
#pragma once

#include <cstdint>

namespace host {

// The engine library's default name, as the driver stores and compares it.
inline constexpr const char* kEngineDefaultName = "ORMIX01.DLL";

// 1 when the engine library will be bound under `given` (or `given` equals
// `defaultName` exactly), 0 when the rename is refused.
int SetEngineLibraryName(const char* defaultName, const char* given);
// Pins the entry tables from init to shutdown; always 1.
int PinEntryTables();
// Runs each bound library's exit hook, frees the libraries the driver
// loaded, and returns every entry and library to its unbound state.
void UnbindLibraries();

}  // namespace host
