// How many generated cases the agreement tests run: the full count in a
// plain build, a tenth under the sanitizers, which run far slower.
#pragma once

#ifndef __has_feature
#define __has_feature(x) 0
#endif

namespace generated {

#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
inline constexpr int kScale = 10;
#else
inline constexpr int kScale = 1;
#endif

inline constexpr int Count(int full) {
  return full / kScale;
}

}  // namespace generated
