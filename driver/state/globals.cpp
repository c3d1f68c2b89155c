// The driver's process-wide state (see globals.h): set by FLATFILEINIT, the
// opens and the shutdown slot, read everywhere else.
#include "state/globals.h"

namespace driver {

char* gCharsetScratch = nullptr;
char* gCharsetScratchHigh = nullptr;
uint16_t gWideMoveFlag = 0;
uint16_t gCurrencyFlag = 0;

}  // namespace driver
