// Writing an unsigned integer in decimal, two digits at a time from a table
// of the hundred pairs "00" to "99": what the number and date writers use in
// place of printf for the texts they make themselves. Private to convert/.
#pragma once

#include <cstdint>
#include <cstring>

namespace convert::digits {

inline constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The number of decimal digits of v (1 for 0). In the width of v's type:
// a 32-bit value is divided with 32-bit arithmetic.
template <typename U>
inline int LengthOf(U v) {
  int n = 1;
  for (; v >= 10000; v /= 10000) n += 4;
  return v >= 1000 ? n + 3 : v >= 100 ? n + 2 : v >= 10 ? n + 1 : n;
}
inline int Length(uint64_t v) {
  return LengthOf(v);
}
inline int Length(uint32_t v) {
  return LengthOf(v);
}

// Writes the `length` (= Length(v)) digits of v at out; returns the end.
template <typename U>
inline char* WriteOf(char* out, U v, int length) {
  char* end = out + length;
  char* p = end;
  while (v >= 100) {
    p -= 2;
    std::memcpy(p, kPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (v >= 10) {
    p -= 2;
    std::memcpy(p, kPairs + 2 * v, 2);
  } else {
    *--p = static_cast<char>('0' + v);
  }
  return end;
}
inline char* Write(char* out, uint64_t v, int length) {
  return WriteOf(out, v, length);
}
inline char* Write(char* out, uint32_t v, int length) {
  return WriteOf(out, v, length);
}

inline char* Write(char* out, uint64_t v) {
  return Write(out, v, Length(v));
}
inline char* Write(char* out, uint32_t v) {
  return Write(out, v, Length(v));
}

}  // namespace convert::digits
