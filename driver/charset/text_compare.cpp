// The text comparisons handed to the engine for text fields.
//
// Each text loses its trailing spaces (a text of nothing but spaces keeps
// them all), is copied with a NUL behind it, and the two copies go to the
// language library with the length the caller gave. The copies are staged in
// the two 256-byte halves of the driver's comparison scratch; a text that
// does not fit a half is staged in a block of its own for that one call.
#include <cstring>

#include "charset/language.h"
#include "state/globals.h"
#include "binding/bound_services.h"

namespace charset {
namespace {

uint16_t TrimmedLength(const char* text, uint16_t length) {
  uint16_t n = length;
  while (n > 0 && text[n - 1] == ' ') --n;
  return n == 0 ? length : n;
}

int16_t CompareBytes(const char* text1, const char* text2, uint16_t length) {
  int order = std::memcmp(text1, text2, length);
  return static_cast<int16_t>((order > 0) - (order < 0));
}

template <typename LanguageCompare>
int16_t CompareText(const LanguageCompare& compare, uint32_t context, const char* text1, const char* text2,
                    uint16_t length) {
  uint16_t n1 = TrimmedLength(text1, length);
  uint16_t n2 = TrimmedLength(text2, length);
  char* first = driver::gCharsetScratch;
  char* second = driver::gCharsetScratchHigh;
  char* block = nullptr;
  if (first == nullptr || n1 >= driver::kScratchHalf || n2 >= driver::kScratchHalf) {
    block = static_cast<char*>(host::EngAlloc(1, static_cast<uint32_t>(n1) + n2 + 2));
    // Without room for the copies the language order cannot be had; byte
    // order over the full length is the closest answer that is still a
    // consistent order.
    if (block == nullptr) return CompareBytes(text1, text2, length);
    first = block;
    second = block + n1 + 1;
  }
  std::memcpy(first, text1, n1);
  first[n1] = '\0';
  std::memcpy(second, text2, n2);
  second[n2] = '\0';
  int16_t order = compare(context, first, second, length);
  if (block != nullptr) host::EngFree(block);
  return order;
}

}  // namespace

extern "C" int16_t CompareTextKind0(uint32_t context, char* text1, char* text2, uint16_t length) {
  return CompareText(host::CsCompareA, context, text1, text2, length);
}

extern "C" int16_t CompareTextKind1(uint32_t context, char* text1, char* text2, uint16_t length) {
  return CompareText(host::CsCompareC, context, text1, text2, length);
}

extern "C" int16_t CompareTextKind2(uint32_t context, char* text1, char* text2, uint16_t length) {
  return CompareText(host::CsCompareB, context, text1, text2, length);
}

orm::FieldCompareFn TextComparison(uint16_t kind) {
  switch (kind) {
    case 0:
      return CompareTextKind0;
    case 2:
      return CompareTextKind2;
    default:
      return CompareTextKind1;
  }
}

}  // namespace charset
