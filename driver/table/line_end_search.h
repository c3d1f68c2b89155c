// Finding line ends in a block's bytes: the first or the last CR or LF in a
// span, in one pass over it. Lines end in either character, so one search
// for both replaces a search for each; with SSE2 it looks at 16 bytes a step
// and never reads outside the span.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace table {

#if defined(__SSE2__)
// One bit for each of the 16 bytes at `at` that is a CR or an LF.
[[gnu::always_inline]] inline uint32_t LineEndMask(const char* at) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  return static_cast<uint32_t>(_mm_movemask_epi8(
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')))));
}
#endif

// The index of the first CR or LF in the `count` bytes at `text`, or
// `count` when there is none.
[[gnu::always_inline]] inline uint32_t FirstLineEnd(const char* text, uint32_t count) {
#if defined(__SSE2__)
  if (count >= 16) {
    auto ends = [text](uint32_t at) { return LineEndMask(text + at); };
    uint32_t i = 0;
    for (; i + 32 <= count; i += 32) {
      const uint32_t mask = ends(i) | (ends(i + 16) << 16);
      if (mask != 0) return i + static_cast<uint32_t>(__builtin_ctz(mask));
    }
    if (i + 16 <= count) {
      if (const uint32_t mask = ends(i); mask != 0) return i + static_cast<uint32_t>(__builtin_ctz(mask));
      i += 16;
    }
    if (i < count) {
      // The last 16 bytes, overlapping those looked at already.
      const uint32_t seen = i - (count - 16);
      if (const uint32_t mask = ends(count - 16) >> seen; mask != 0)
        return i + static_cast<uint32_t>(__builtin_ctz(mask));
    }
    return count;
  }
  for (uint32_t i = 0; i < count; ++i)
    if (text[i] == '\r' || text[i] == '\n') return i;
  return count;
#else
  const auto* cr = static_cast<const char*>(std::memchr(text, '\r', count));
  const auto before = cr != nullptr ? static_cast<uint32_t>(cr - text) : count;
  const auto* lf = static_cast<const char*>(std::memchr(text, '\n', before));
  return lf != nullptr ? static_cast<uint32_t>(lf - text) : before;
#endif
}

// The index of the last CR or LF in the `count` bytes at `text`, or
// `count` when there is none.
[[gnu::always_inline]] inline uint32_t LastLineEnd(const char* text, uint32_t count) {
#if defined(__SSE2__)
  if (count >= 16) {
    auto ends = [text](uint32_t at) { return LineEndMask(text + at); };
    uint32_t j = count;  // the bytes from j on are looked at
    for (; j >= 32; j -= 32) {
      const uint32_t mask = ends(j - 32) | (ends(j - 16) << 16);
      if (mask != 0) return j - 32 + 31 - static_cast<uint32_t>(__builtin_clz(mask));
    }
    if (j >= 16) {
      if (const uint32_t mask = ends(j - 16); mask != 0)
        return j - 16 + 31 - static_cast<uint32_t>(__builtin_clz(mask));
      j -= 16;
    }
    if (j > 0) {
      // The first 16 bytes, overlapping those looked at already.
      if (const uint32_t mask = ends(0) & ((1u << j) - 1); mask != 0)
        return 31 - static_cast<uint32_t>(__builtin_clz(mask));
    }
    return count;
  }
  for (uint32_t i = count; i > 0; --i)
    if (text[i - 1] == '\r' || text[i - 1] == '\n') return i - 1;
  return count;
#else
  const auto* cr = static_cast<const char*>(memrchr(text, '\r', count));
  const auto* lf = static_cast<const char*>(memrchr(text, '\n', count));
  const char* last = cr == nullptr ? lf : (lf == nullptr || cr > lf ? cr : lf);
  return last != nullptr ? static_cast<uint32_t>(last - text) : count;
#endif
}

}  // namespace table
