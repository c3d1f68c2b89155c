// Language drivers as the engine hands them out: "ascii" (the default),
// "ascii_ci" and "latin1". The default handle is always the same and is never
// closed; every open makes a new handle that stays open until closed.
//
// EngHostOpenLanguages is a host API function for tests; it belongs in
// orm/host_api.h and is declared here until it is added there.
#pragma once

#include <cstdint>

extern "C" {
// Handles opened with EngLangOpen and not closed yet.
int32_t EngHostOpenLanguages(void);
}
