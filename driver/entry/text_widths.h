// The widths of date and time text as the calling client's settings make
// them, read from the client's context block at every call (nothing is
// cached, so a change of the settings shows at once).
#pragma once

#include <cstdint>

namespace driver {

// 11 when the date separator is not empty, else 8.
uint16_t DateTextWidth();
// 10; in 12-hour mode plus 1 and the longer of the morning and afternoon
// texts; plus 4 when milliseconds are shown.
uint16_t TimeTextWidth();

}  // namespace driver
