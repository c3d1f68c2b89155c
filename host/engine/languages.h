// Language drivers as the engine hands them out: "ascii" (the default),
// "ascii_ci" and "latin1". The default handle is always the same and is never
// closed; every open makes a new handle that stays open until closed.
// EngHostOpenLanguages (orm/host_api.h) counts the open ones.
#pragma once

#include "orm/host_api.h"
