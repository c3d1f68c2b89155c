// The language library's text comparisons, CsCompareA, CsCompareB and
// CsCompareC: two NUL-terminated texts, at most `length` bytes of each,
// compared under the collation named by the language driver handle's low
// byte (orm/lang_handles.h); an unknown collation compares as ascii.
//
// Kinds A and C compare under the handle's collation, kind B ignores letter
// case whatever the collation. A collation compares by a primary key per
// byte and, where it has one, breaks a tie by a secondary key at the first
// position where those differ: latin1 puts an accented letter beside its
// base letter and below it ("e" < "é" < "f"), and kind B under latin1 folds
// case in both keys, so only accents break its ties.
#include <cstdint>
#include <cstring>

#include "collation/collation_tables.h"
#include "orm/abi.h"
#include "orm/lang_handles.h"
#include "orm/services.h"

namespace {

struct Collation {
  const cs::ByteTable* primary;
  const cs::ByteTable* secondary;  // null: equal primary keys are equal
};

int16_t Sign(int value) {
  return static_cast<int16_t>((value > 0) - (value < 0));
}

int16_t CompareKeys(const char* text1, const char* text2, uint16_t length, Collation collation) {
  const auto* a = reinterpret_cast<const uint8_t*>(text1);
  const auto* b = reinterpret_cast<const uint8_t*>(text2);
  const cs::ByteTable& primary = *collation.primary;
  int tie = 0;
  for (uint16_t i = 0; i < length; ++i) {
    const uint8_t ka = primary[a[i]];
    const uint8_t kb = primary[b[i]];
    if (ka != kb) return ka < kb ? -1 : 1;
    if (ka == 0) break;  // both texts end here: only the NUL has key 0
    if (tie == 0 && collation.secondary != nullptr) {
      tie = (*collation.secondary)[a[i]] - (*collation.secondary)[b[i]];
    }
  }
  return Sign(tie);
}

int16_t CompareWhole(uint32_t handle, const char* text1, const char* text2, uint16_t length) {
  switch (orm::LangHandleCollation(handle)) {
    case orm::kCollationAsciiCi:
      return CompareKeys(text1, text2, length, {&cs::kAsciiFolded, nullptr});
    case orm::kCollationLatin1:
      return CompareKeys(text1, text2, length, {&cs::kLatin1Primary, &cs::kIdentity});
    default:
      return Sign(std::strncmp(text1, text2, length));  // strncmp compares unsigned bytes
  }
}

int16_t CompareIgnoringCase(uint32_t handle, const char* text1, const char* text2, uint16_t length) {
  if (orm::LangHandleCollation(handle) == orm::kCollationLatin1) {
    return CompareKeys(text1, text2, length, {&cs::kLatin1FoldedPrimary, &cs::kLatin1Folded});
  }
  return CompareKeys(text1, text2, length, {&cs::kAsciiFolded, nullptr});
}

}  // namespace

extern "C" {

ORM_EXPORT int16_t CsCompareA(uint32_t handle, const char* text1, const char* text2, uint16_t length) {
  return CompareWhole(handle, text1, text2, length);
}

ORM_EXPORT int16_t CsCompareB(uint32_t handle, const char* text1, const char* text2, uint16_t length) {
  return CompareIgnoringCase(handle, text1, text2, length);
}

ORM_EXPORT int16_t CsCompareC(uint32_t handle, const char* text1, const char* text2, uint16_t length) {
  return CompareWhole(handle, text1, text2, length);
}

}  // extern "C"
