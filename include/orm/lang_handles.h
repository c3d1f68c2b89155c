// Language driver handles as the engine hands them out and the language
// library reads them: the low byte names the collation, the bits above it
// tell handles apart.
#pragma once

#include <cstdint>

namespace orm {

enum Collation : uint8_t {
  kCollationAscii = 1,    // "ascii": byte order (the default)
  kCollationAsciiCi = 2,  // "ascii_ci": letter case ignored
  kCollationLatin1 = 3,   // "latin1": accented letters beside their base letters
};

constexpr uint32_t MakeLangHandle(uint32_t serial, Collation collation) {
  return (serial << 8) | collation;
}
constexpr Collation LangHandleCollation(uint32_t handle) {
  return static_cast<Collation>(handle & 0xFF);
}

}  // namespace orm
