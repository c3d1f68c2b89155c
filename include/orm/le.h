// Little-endian storage for byte-exact records.
//
// Records that cross module boundaries without pointers (field descriptors,
// capability descriptors, bookmarks, cursor properties) have a fixed byte
// layout. Their numeric members are stored through these types so that the
// layout is the same on every host, whatever its byte order; on a
// little-endian machine each access compiles to a plain load or store.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace orm {

template <typename T>
struct LittleEndian {
  uint8_t bytes[sizeof(T)];

  constexpr T get() const {
    using U = std::make_unsigned_t<T>;
    U v = 0;
    for (unsigned i = 0; i < sizeof(T); ++i) v |= static_cast<U>(static_cast<U>(bytes[i]) << (8 * i));
    return static_cast<T>(v);
  }
  constexpr void set(T value) {
    using U = std::make_unsigned_t<T>;
    U v = static_cast<U>(value);
    for (unsigned i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
  }
  constexpr operator T() const { return get(); }
  constexpr LittleEndian& operator=(T value) {
    set(value);
    return *this;
  }
};

using Le16 = LittleEndian<uint16_t>;
using Le32 = LittleEndian<uint32_t>;
using LeI16 = LittleEndian<int16_t>;
using LeI32 = LittleEndian<int32_t>;

static_assert(sizeof(Le16) == 2 && alignof(Le16) == 1);
static_assert(sizeof(Le32) == 4 && alignof(Le32) == 1);

// Reads and writes of little-endian words at a byte address.
inline uint16_t Load16(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
inline void Store16(void* p, uint16_t v) {
  auto* b = static_cast<uint8_t*>(p);
  b[0] = static_cast<uint8_t>(v);
  b[1] = static_cast<uint8_t>(v >> 8);
}
inline uint32_t Load32(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}
inline void Store32(void* p, uint32_t v) {
  auto* b = static_cast<uint8_t*>(p);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace orm
