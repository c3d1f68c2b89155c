// The language library's exports by ordinal, the numbers under which the
// driver binds its services.
//
// Written out and given protected visibility for the reasons told in
// krb/exports.cpp: constant initialization, and references that bind to
// this module's own array rather than to another module's.
#include "orm/abi.h"
#include "orm/services.h"

namespace {
using Proc = void (*)(void);
}

extern "C" __attribute__((visibility("protected"))) const orm::OrdinalExport ORDINAL_EXPORTS[] = {
    {48, reinterpret_cast<Proc>(&CsCompareB)},
    {49, reinterpret_cast<Proc>(&CsCompareA)},
    {50, reinterpret_cast<Proc>(&CsCompareC)},
    {0, nullptr},
};
