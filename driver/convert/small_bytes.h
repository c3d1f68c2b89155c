// Copies and fills of the few bytes a field holds, done in place with
// overlapping word moves instead of a library call for each field: a
// field's text is mostly shorter than 32 bytes. Longer runs go to memcpy
// and memset. The source is read whole before anything is written, so the
// two may overlap as memmove allows. The converters and the field
// reads and puts of the record layer share them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace convert::bytes {

template <typename T>
inline T LoadAt(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
inline void StoreAt(char* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// The first and the last sizeof(T) bytes, which together cover any n from
// sizeof(T) to 2 * sizeof(T).
template <typename T>
inline void CopyEnds(char* to, const char* from, size_t n) {
  const T head = LoadAt<T>(from);
  const T tail = LoadAt<T>(from + n - sizeof(T));
  StoreAt<T>(to, head);
  StoreAt<T>(to + n - sizeof(T), tail);
}

inline void Copy(char* to, const char* from, size_t n) {
  if (n >= 8) {
    if (n <= 16) return CopyEnds<uint64_t>(to, from, n);
    if (n <= 32) {
      const uint64_t a = LoadAt<uint64_t>(from), b = LoadAt<uint64_t>(from + 8);
      const uint64_t c = LoadAt<uint64_t>(from + n - 16), d = LoadAt<uint64_t>(from + n - 8);
      StoreAt(to, a);
      StoreAt(to + 8, b);
      StoreAt(to + n - 16, c);
      StoreAt(to + n - 8, d);
      return;
    }
    std::memmove(to, from, n);
    return;
  }
  if (n >= 4) return CopyEnds<uint32_t>(to, from, n);
  if (n >= 2) return CopyEnds<uint16_t>(to, from, n);
  if (n == 1) *to = *from;
}

inline void Fill(char* to, char c, size_t n) {
  const uint64_t eight = 0x0101010101010101u * static_cast<uint8_t>(c);
  if (n >= 8) {
    if (n <= 16) {
      StoreAt(to, eight);
      StoreAt(to + n - 8, eight);
      return;
    }
    if (n <= 32) {
      StoreAt(to, eight);
      StoreAt(to + 8, eight);
      StoreAt(to + n - 16, eight);
      StoreAt(to + n - 8, eight);
      return;
    }
    std::memset(to, c, n);
    return;
  }
  if (n >= 4) {
    StoreAt(to, static_cast<uint32_t>(eight));
    StoreAt(to + n - 4, static_cast<uint32_t>(eight));
    return;
  }
  for (size_t i = 0; i < n; ++i) to[i] = c;
}

}  // namespace convert::bytes
