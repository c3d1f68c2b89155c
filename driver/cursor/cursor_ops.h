// The engine-facing cursor table: 101 entries that check their arguments
// and forward to the table cursor's operations, act on the CursorObject
// itself, or refuse.
#pragma once

#include "orm/tables.h"

namespace cursor {

// The constant table the open entry copies into every new CursorObject.
extern const orm::CursorOpsTable kCursorOps;

}  // namespace cursor
