// The language library's exports by ordinal, the numbers under which the
// driver binds its services.
//
// The array must be constant-initialized: orm::Ordinal (abi.h) is not a
// constant expression, so it would make the array dynamically initialized,
// and the initializer would write through the interposable exported name
// into whichever module's ORDINAL_EXPORTS the loader found first. The cast
// written inside the initializer is folded to a static relocation instead.
#include "orm/abi.h"
#include "orm/services.h"

#define CS_ORDINAL(ordinal, proc)                      \
  ::orm::OrdinalExport {                               \
    ordinal, reinterpret_cast<void (*)(void)>(&(proc)) \
  }

extern "C" ORM_EXPORT const orm::OrdinalExport ORDINAL_EXPORTS[] = {
    CS_ORDINAL(48, CsCompareB),
    CS_ORDINAL(49, CsCompareA),
    CS_ORDINAL(50, CsCompareC),
    {0, nullptr},
};
