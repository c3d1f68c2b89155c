// A test module that exports two functions by ordinal (7 and 300) and by name.
#include "orm/abi.h"

extern "C" ORM_EXPORT int PtFirst() {
  return 1;
}
extern "C" ORM_EXPORT int PtSecond() {
  return 2;
}

// Written out rather than with orm::Ordinal, so that the array is
// constant-initialized (see krb/exports.cpp).
extern "C" ORM_EXPORT const orm::OrdinalExport ORDINAL_EXPORTS[] = {
    {7, reinterpret_cast<void (*)(void)>(&PtFirst)},
    {300, reinterpret_cast<void (*)(void)>(&PtSecond)},
    {0, nullptr},
};
