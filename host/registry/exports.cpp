// The sibling library's exports by ordinal, the numbers under which the
// driver binds its services.
//
// The array is written out so that it is constant-initialized (orm::Ordinal
// is not a constant expression and would make it dynamically initialized),
// and it has protected visibility so that this module's own references bind
// to its own array: every module exports an ORDINAL_EXPORTS, and a default
// visibility one would be resolved to whichever module the loader found
// first (which also trips AddressSanitizer's one-definition check).
#include "orm/abi.h"
#include "orm/services.h"

namespace {
using Proc = void (*)(void);
}

extern "C" __attribute__((visibility("protected"))) const orm::OrdinalExport ORDINAL_EXPORTS[] = {
    {9, reinterpret_cast<Proc>(&KrbFilterEvalList)}, {10, reinterpret_cast<Proc>(&KrbFilterEvalOne)},
    {19, reinterpret_cast<Proc>(&KrbFileFind)},      {20, reinterpret_cast<Proc>(&KrbFileRemove)},
    {21, reinterpret_cast<Proc>(&KrbFileAdd)},       {0, nullptr},
};
