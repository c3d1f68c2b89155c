// Finding where a field of a delimited line stops, sixteen bytes at a time:
// the stop bytes of a piece are found as a bit mask, and the first one by
// counting its trailing zeros. The results are those of a byte-by-byte scan.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace table {

inline bool IsLineEndByte(char c) {
  return c == '\r' || c == '\n' || c == '\0';
}

// The first byte of text[at, limit) that is the separator or a line end
// (CR, LF, NUL); limit when there is none.
[[gnu::always_inline]] inline uint32_t FirstStop(const char* text, uint32_t at, uint32_t limit,
                                                 char separator) {
  uint32_t i = at;
#if defined(__SSE2__)
  const __m128i sep = _mm_set1_epi8(separator);
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  for (; i + 16 <= limit; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, sep), _mm_cmpeq_epi8(v, nul)),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    const auto mask = static_cast<uint32_t>(_mm_movemask_epi8(stops));
    if (mask != 0) return i + static_cast<uint32_t>(__builtin_ctz(mask));
  }
#endif
  // Eight bytes at a time are passed while none of them can be a stop: a
  // byte equal to the separator or below 14 (CR, LF, NUL and other control
  // characters, which the byte loop tells apart).
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  const uint64_t seps = kOnes * static_cast<unsigned char>(separator);
  for (; i + 8 <= limit; i += 8) {
    uint64_t word;
    std::memcpy(&word, text + i, sizeof word);
    const uint64_t x = word ^ seps;
    if ((((x - kOnes) & ~x) | ((word - kOnes * 14) & ~word)) & kHighs) break;
  }
  for (; i < limit; ++i) {
    const char c = text[i];
    if (c == separator || IsLineEndByte(c)) return i;
  }
  return limit;
}

// The stop of a field that opens with the delimiter at `at`: the first line
// end, or the first separator right after a delimiter (the opening one
// counts, as the byte before a separator); limit when there is none. A NUL
// separator stops nothing here.
inline uint32_t DelimitedStop(const char* text, uint32_t at, uint32_t limit, char separator, char delimiter) {
  uint32_t i = at;
#if defined(__SSE2__)
  const __m128i sep = _mm_set1_epi8(separator);
  const __m128i del = _mm_set1_epi8(delimiter);
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  uint32_t carry = 0;  // the byte before the piece is a delimiter (never so for the field's first byte)
  const uint32_t sepUsed = separator != 0 ? 0xFFFFu : 0u;
  for (; i + 16 <= limit; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const auto ends = static_cast<uint32_t>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(v, nul), _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)))));
    const auto seps = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, sep))) & sepUsed;
    const auto dels = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, del)));
    const uint32_t afterDelimiter = ((dels << 1) | carry) & 0xFFFFu;
    const uint32_t stops = ends | (seps & afterDelimiter);
    if (stops != 0) return i + static_cast<uint32_t>(__builtin_ctz(stops));
    carry = (dels >> 15) & 1u;
  }
#endif
  for (; i < limit; ++i) {
    const char c = text[i];
    if (IsLineEndByte(c)) return i;
    if (separator != 0 && c == separator && i > at && text[i - 1] == delimiter) return i;
  }
  return limit;
}

// The first byte of text[at, limit) that is `a` or `b`; limit when there
// is none.
[[gnu::always_inline]] inline uint32_t FirstOfTwo(const char* text, uint32_t at, uint32_t limit, char a,
                                                  char b) {
  uint32_t i = at;
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a);
  const __m128i vb = _mm_set1_epi8(b);
  for (; i + 16 <= limit; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const auto mask =
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb))));
    if (mask != 0) return i + static_cast<uint32_t>(__builtin_ctz(mask));
  }
#endif
  for (; i < limit; ++i)
    if (text[i] == a || text[i] == b) return i;
  return limit;
}

}  // namespace table
