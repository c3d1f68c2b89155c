// Field type codes: the driver's own (physical) types and the engine's
// (logical) types, as the descriptors and field records carry them.
#pragma once

#include <cstdint>

namespace orm {

// Driver field types; field type number n (1 to 10) has the code 0x300 + n.
inline constexpr uint16_t kCharacter = 0x301;
inline constexpr uint16_t kNumeric = 0x302;
inline constexpr uint16_t kLogical = 0x303;
inline constexpr uint16_t kDate = 0x304;
inline constexpr uint16_t kFloat = 0x305;
inline constexpr uint16_t kKorbaLock = 0x306;
inline constexpr uint16_t kTimestamp = 0x307;
inline constexpr uint16_t kTime = 0x308;
inline constexpr uint16_t kLong = 0x309;
inline constexpr uint16_t kMoney = 0x30A;

// Engine field types.
inline constexpr uint16_t kEngText = 1;
inline constexpr uint16_t kEngDate = 2;
inline constexpr uint16_t kEngEnd = 3;
inline constexpr uint16_t kEngLogical = 4;
inline constexpr uint16_t kEngShort = 5;
inline constexpr uint16_t kEngLong = 6;
inline constexpr uint16_t kEngFloat = 7;
inline constexpr uint16_t kEngTime = 10;
inline constexpr uint16_t kEngTimestamp = 11;
inline constexpr uint16_t kEngShort2 = 12;
inline constexpr uint16_t kEngLong2 = 13;
inline constexpr uint16_t kEngNumber = 14;
inline constexpr uint16_t kEngLock = 16;

inline constexpr uint16_t kMoneySubtype = 21;

// Tags that key the sibling registry and the engine's kept files.
inline constexpr uint16_t kRegistryTag = 0xABCA;
inline constexpr uint16_t kKeptTag = 0xA11A;

}  // namespace orm
