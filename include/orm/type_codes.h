// Field type codes: the driver's own (physical) types and the engine's
// (logical) types, as the descriptors and field records carry them.
#pragma once

#include <cstdint>

namespace orm {

// Driver field types; field type number n (1 to 10) has the code 0x300 + n.
enum : uint16_t {
  kCharacter = 0x301,
  kNumeric = 0x302,
  kLogical = 0x303,
  kDate = 0x304,
  kFloat = 0x305,
  kKorbaLock = 0x306,
  kTimestamp = 0x307,
  kTime = 0x308,
  kLong = 0x309,
  kMoney = 0x30A,
};

// Engine field types.
enum : uint16_t {
  kEngText = 1,
  kEngDate = 2,
  kEngEnd = 3,
  kEngLogical = 4,
  kEngShort = 5,
  kEngLong = 6,
  kEngFloat = 7,
  kEngTime = 10,
  kEngTimestamp = 11,
  kEngShort2 = 12,
  kEngLong2 = 13,
  kEngNumber = 14,
  kEngLock = 16,
};

inline constexpr uint16_t kMoneySubtype = 21;

// Tags that key the sibling registry and the engine's kept files.
inline constexpr uint16_t kRegistryTag = 0xABCA;
inline constexpr uint16_t kKeptTag = 0xA11A;

}  // namespace orm
