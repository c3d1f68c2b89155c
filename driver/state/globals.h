// The driver's process-wide state, shared by everything the library does and
// relying on the engine calling one operation at a time.
#pragma once

#include <cstdint>

namespace driver {

// Two 256-byte halves of one 512-byte EngAlloc block: staging areas for the
// language library's text comparisons. Allocated by FLATFILEINIT, freed by
// the shutdown slot.
extern char* gCharsetScratch;      // start of the block
extern char* gCharsetScratchHigh;  // its byte 256
inline constexpr uint16_t kScratchHalf = 256;

// EngCpuIs32Bit as taken at init: record copies may use wide moves. The
// bytes copied are the same either way.
extern uint16_t gWideMoveFlag;

// 1 when the Windows currency symbol is exactly "$"; set by every open, read
// by the money converters.
extern uint16_t gCurrencyFlag;

}  // namespace driver
