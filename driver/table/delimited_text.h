// Scanning the text of delimited records: where a field stops, the walk to
// field n, a field of the CSV dialect, and the tests of the get and put
// caches. Shared by the get and put of delimited fields; inline, as every
// field read and written goes through them.
//
// A field starts after the separator that ends the field before it. It is
// delimited when its first character is the delimiter. In the flat dialect
// a separator then ends it only right after a delimiter; a CR, LF or NUL
// ends the field and the record. In the CSV dialect a delimited field runs
// to the delimiter that is not doubled.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "layout/table_cursor.h"
#include "orm/result_codes.h"
#include "table/delimited_records.h"
#include "table/field_scan.h"

namespace table {

inline bool IsLineEnd(char c) {
  return c == '\r' || c == '\n' || c == '\0';
}

inline constexpr uint64_t kOnes = 0x0101010101010101ULL;
inline constexpr uint64_t kHighs = 0x8080808080808080ULL;

// True when one of the eight bytes of `word` may be `separator` or a line
// end: a byte equal to the separator, or below 14 (CR, LF, NUL and some
// other control characters, which the byte loop then tells apart).
inline bool MayStop(uint64_t word, char separator) {
  const uint64_t x = word ^ (kOnes * static_cast<unsigned char>(separator));
  const uint64_t equal = (x - kOnes) & ~x & kHighs;
  const uint64_t below = (word - kOnes * 14) & ~word & kHighs;
  return (equal | below) != 0;
}

// Where the field starting at `at` stops: at the separator that ends it, at
// a line end, or at `limit`. Byte by byte: the walk the fast path agrees
// with.
inline uint32_t FieldEndByBytes(const orm::TableCursor* cursor, const char* text, uint32_t at,
                                uint32_t limit) {
  const char delimiter = cursor->delimiter;
  const char separator = cursor->separator;
  const bool quoted = delimiter != 0 && at < limit && text[at] == delimiter;
  if (!quoted) {
    // The first separator or line end; a NUL separator is a line end anyway.
    // Eight bytes at a time are passed while none of them can be one.
    uint32_t i = at;
    for (; i + 8 <= limit; i += 8) {
      uint64_t word;
      std::memcpy(&word, text + i, sizeof word);
      if (MayStop(word, separator)) break;
    }
    for (; i < limit; ++i) {
      const char c = text[i];
      if (c == separator || (static_cast<unsigned char>(c) <= '\r' && IsLineEnd(c))) return i;
    }
    return limit;
  }
  char previous = 0;
  for (uint32_t i = at; i < limit; ++i) {
    const char c = text[i];
    if (IsLineEnd(c)) return i;
    if (separator != 0 && c == separator && (!quoted || previous == delimiter)) return i;
    previous = c;
  }
  return limit;
}

// The same, sixteen bytes at a time.
[[gnu::always_inline]] inline uint32_t FieldEnd(const orm::TableCursor* cursor, const char* text, uint32_t at,
                                                uint32_t limit) {
  const char delimiter = cursor->delimiter;
  if (delimiter != 0 && at < limit && text[at] == delimiter)
    return DelimitedStop(text, at, limit, cursor->separator, delimiter);
  return FirstStop(text, at, limit, cursor->separator);
}

[[gnu::always_inline]] inline bool StopsAtSeparator(const orm::TableCursor* cursor, const char* text,
                                                    uint32_t end, uint32_t limit) {
  return end < limit && cursor->separator != 0 && text[end] == cursor->separator;
}

// Which way a get finds its field: with the plan, the spans and the fast
// scan, or by the walk of the record byte by byte (the fallback, and what

// Ends the line of a put right after field `field`, which ends at `p`,
// and notes it in the put cache for the field after it.
inline uint16_t EndLineAfter(orm::TableCursor* cursor, uint16_t field, char* record, uint32_t p) {
  cursor->putField = field;
  cursor->putOffset = static_cast<uint16_t>(p);
  record[p] = '\r';
  record[p + 1] = '\n';
  return orm::kOk;
}

// the fast way must agree with).
enum class Way { kPlanned, kWalk };

template <Way kWay>
[[gnu::always_inline]] inline uint32_t EndOf(const orm::TableCursor* cursor, const char* text, uint32_t at,
                                             uint32_t limit) {
  return kWay == Way::kWalk ? FieldEndByBytes(cursor, text, at, limit) : FieldEnd(cursor, text, at, limit);
}

// The start of field n (from 1), walking the n - 1 fields before it; false
// when the record ends first (`*at` is then where it ends).
template <Way kWay = Way::kPlanned>
[[gnu::noinline]] inline bool LocateField(const orm::TableCursor* cursor, const char* text, uint16_t n,
                                          uint32_t limit, uint32_t* at) {
  uint32_t start = 0;
  for (uint16_t k = 1; k < n; ++k) {
    const uint32_t end = EndOf<kWay>(cursor, text, start, limit);
    if (!StopsAtSeparator(cursor, text, end, limit)) {
      *at = end;
      return false;
    }
    start = end + 1;
  }
  *at = start;
  return true;
}

// The field starting at `at` in the CSV dialect, byte by byte: the walk
// the fast way agrees with.
inline FieldText CsvFieldByBytes(const orm::TableCursor* cursor, const char* text, uint32_t at,
                                 uint32_t limit, char* out, uint32_t room) {
  const char delimiter = cursor->delimiter;
  const char separator = cursor->separator;
  FieldText f;
  uint32_t i = at;
  auto put = [&](char c) {
    if (out != nullptr && f.length < room) out[f.length] = c;
    ++f.length;
  };
  if (delimiter != 0 && i < limit && text[i] == delimiter) {
    f.quoted = true;
    for (++i; i < limit && text[i] != '\0'; ++i) {
      if (text[i] != delimiter) {
        put(text[i]);
      } else if (i + 1 < limit && text[i + 1] == delimiter) {
        put(delimiter);
        ++i;
      } else {
        ++i;
        break;
      }
    }
  }
  for (; i < limit; ++i) {
    const char c = text[i];
    if (IsLineEnd(c) || (separator != 0 && c == separator)) break;
    put(c);
  }
  f.more = i < limit && separator != 0 && text[i] == separator;
  f.next = f.more ? i + 1 : i;
  return f;
}

// The same, its runs of plain bytes found sixteen at a time and copied
// whole.
inline FieldText CsvField(const orm::TableCursor* cursor, const char* text, uint32_t at, uint32_t limit,
                          char* out, uint32_t room) {
  const char delimiter = cursor->delimiter;
  const char separator = cursor->separator;
  FieldText f;
  // The bytes text[from, to) taken into the text: copied as far as `room`
  // allows, all of them counted.
  auto take = [&](uint32_t from, uint32_t to) {
    const uint32_t n = to - from;
    if (out != nullptr && f.length < room)
      std::memcpy(out + f.length, text + from, std::min(n, room - f.length));
    f.length += n;
  };
  uint32_t i = at;
  if (delimiter != 0 && i < limit && text[i] == delimiter) {
    f.quoted = true;
    ++i;
    for (;;) {
      const uint32_t stop = FirstOfTwo(text, i, limit, delimiter, '\0');
      take(i, stop);
      i = stop;
      if (i >= limit || text[i] == '\0') break;
      if (i + 1 < limit && text[i + 1] == delimiter) {
        take(i, i + 1);
        i += 2;
      } else {
        ++i;
        break;
      }
    }
  }
  const uint32_t stop = FirstStop(text, i, limit, separator);
  take(i, stop);
  i = stop;
  f.more = i < limit && separator != 0 && text[i] == separator;
  f.next = f.more ? i + 1 : i;
  return f;
}

// The start of field n (from 1) in the CSV dialect.
template <Way kWay = Way::kPlanned>
inline bool LocateCsvField(const orm::TableCursor* cursor, const char* text, uint16_t n, uint32_t limit,
                           uint32_t* at) {
  uint32_t start = 0;
  for (uint16_t k = 1; k < n; ++k) {
    const FieldText f = kWay == Way::kWalk ? CsvFieldByBytes(cursor, text, start, limit, nullptr, 0)
                                           : CsvField(cursor, text, start, limit, nullptr, 0);
    if (!f.more) {
      *at = f.next;
      return false;
    }
    start = f.next;
  }
  *at = start;
  return true;
}

// True when the get cache still describes `text`: it points just after a
// separator or at the end of the record.
[[gnu::always_inline]] inline bool GetCacheHolds(const orm::TableCursor* cursor, const char* text,
                                                 uint16_t field, uint32_t limit) {
  const uint32_t at = cursor->getOffset;
  if (field < 2 || cursor->getField != field - 1 || at == 0 || at > limit) return false;
  return text[at - 1] == cursor->separator || (at < limit && IsLineEnd(text[at]));
}

// True when the put cache still describes `record`: the line end the last
// put wrote is still there.
inline bool PutCacheHolds(const orm::TableCursor* cursor, const char* record, uint16_t field,
                          uint32_t limit) {
  const uint32_t at = cursor->putOffset;
  if (field < 2 || cursor->putField != field - 1 || at + 2 > limit) return false;
  return record[at] == '\r' && record[at + 1] == '\n';
}

inline bool AllBlank(const char* text, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    if (text[i] != ' ') return false;
  return true;
}

}  // namespace table
