// A test module that exports two functions by ordinal (7 and 300) and by name.
#include "orm/abi.h"

extern "C" ORM_EXPORT int PtFirst() {
  return 1;
}
extern "C" ORM_EXPORT int PtSecond() {
  return 2;
}

// Written out and protected, as in krb/exports.cpp.
extern "C" __attribute__((visibility("protected"))) const orm::OrdinalExport ORDINAL_EXPORTS[] = {
    {7, reinterpret_cast<void (*)(void)>(&PtFirst)},
    {300, reinterpret_cast<void (*)(void)>(&PtSecond)},
    {0, nullptr},
};
