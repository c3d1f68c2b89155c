// Kept files: objects the engine holds for a driver under a path and a tag,
// after the driver's last close, until the driver takes them back or releases
// them all. Paths compare without regard to letter case.
// EngHostKeptAdd (orm/host_api.h) fills it for tests; the driver never hands
// files to the engine.
#pragma once

#include "orm/host_api.h"
