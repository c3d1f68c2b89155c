// Insert, modify, the byte append beneath them, and the block transfers
// (read records, write records).
//
// Records are only ever appended after the last byte of data, or, in a fixed
// table, rewritten in place by a record of the same length. Every byte moves
// through the block cache, one pinned block at a time; the block appends
// copy into stays pinned from one append to the next, and each record is
// copied once, from the caller's bytes into that block. An insert right
// after an append of the same cursor, with nothing changed since and the
// record whole in that block, takes a quick lane that does what the general
// path would do there without its steps; every other insert takes the
// general path.
#include "table/record_writer.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "orm/result_codes.h"
#include "table/block_pin.h"
#include "table/delimited_records.h"
#include "table/line_end_search.h"
#include "table/navigation.h"
#include "table/record_text.h"

namespace table {
namespace {

using orm::TableCursor;
using orm::TextFile;

constexpr uint32_t kMaxTransfer = 0xFFFF;  // bytes of one transfer, a 16-bit count
constexpr uint16_t kReadOnlyMode = 1;
constexpr uint16_t kRefusedTranslationMode = 1;

// The quick ways of writing taken (off only in tests that compare them
// with the general ones), and the inserts that took the quick lane.
bool gQuickWriting = true;
uint32_t gQuickInserts = 0;

bool ReadOnly(const TableCursor* cursor) {
  return cursor->openMode == kReadOnlyMode || cursor->textFile->readOnly != 0;
}

// True when the record image the engine hands in is a line of the table. A
// fixed image under a field map holds the mapped fields gathered, and a
// delimited one under a schema's map the mapped fields only; written as they
// are, they would break the table's layout.
bool ImageIsLine(const TableCursor* cursor) {
  return cursor->mapCount == 0 || (!cursor->fixedFormat && !cursor->layoutFromSchema);
}

// A fixed record as it is written: its bytes less the image's CR LF, then
// the table's line end; the length written.
uint16_t CopyFixedRecord(const char* record, char* destination, uint16_t length, std::string_view lineEnd) {
  std::memcpy(destination, record, length - 2u);
  std::memcpy(destination + length - 2, lineEnd.data(), lineEnd.size());
  return static_cast<uint16_t>(length - 2 + lineEnd.size());
}

// The first CR or LF of bytes[0, count), or nullptr, in one pass that may
// read any of the count bytes.
const char* FirstLineEndIn(const char* bytes, size_t count) {
  const auto n = static_cast<uint32_t>(count);
  const uint32_t i = FirstLineEnd(bytes, n);
  return i == n ? nullptr : bytes + i;
}

// The number of CR and LF bytes in bytes[0, count): 32 at a time where the
// machine has SSE2, counted in bytes that are summed before they overflow.
size_t CountLineEnds(const char* bytes, size_t count) {
  size_t total = 0;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  auto ends = [&](size_t at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    return _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
  };
  while (i + 32 <= count) {
    // Each byte of `sum` counts at most 127 steps of two.
    __m128i sum = zero;
    const size_t stop = std::min(count - 31, i + size_t{127} * 32);
    for (; i < stop; i += 32) sum = _mm_sub_epi8(_mm_sub_epi8(sum, ends(i)), ends(i + 16));
    const __m128i halves = _mm_sad_epu8(sum, zero);
    total +=
        static_cast<size_t>(_mm_cvtsi128_si32(halves)) + static_cast<size_t>(_mm_extract_epi16(halves, 4));
  }
#endif
  for (; i < count; ++i) total += bytes[i] == '\r' || bytes[i] == '\n' ? 1 : 0;
  return total;
}

// True when `count` fixed records of `length` bytes back to back each end in
// CR LF and hold no other CR or LF: their CR LF are then all the line end
// bytes of the area.
bool RecordsEndInCrLfOnly(const char* area, uint32_t count, uint16_t length) {
  if (length < 2) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const char* end = area + size_t{i} * length + length - 2;
    if (end[0] != '\r' || end[1] != '\n') return false;
  }
  return CountLineEnds(area, size_t{count} * length) == size_t{count} * 2;
}

// True when a fixed record image holds a line end before its last two bytes.
bool LineEndInFixedImage(const char* record, uint16_t length) {
  return FirstLineEndIn(record, length - 2u) != nullptr;
}

// The length of a delimited record image's text up to its line end, and the
// length with it (0 when there is none within `limit` bytes). In the CSV
// dialect only a line end outside delimited fields ends the record. A CR
// that is not followed by LF is a line end inside the record, which the
// table cannot hold, unless the table's lines end in CR alone. (The
// lengths are 16-bit values; held in full words, the record is put
// together in registers rather than in memory.)
struct ImageLine {
  uint32_t text = 0;
  uint32_t whole = 0;
  uint32_t strayLineEnd = 0;
};

// The first CR or LF of bytes[0, count), or nullptr. The byte that ends the
// table's lines (`last`: LF, or CR in a table of CR lines) is searched for
// first and the other one only before it, so that no byte after a line's
// end is read: the caller's area may end there.
const char* FirstLineEndByte(const char* bytes, size_t count, char last) {
  const char other = last == '\n' ? '\r' : '\n';
  const auto* found = static_cast<const char*>(std::memchr(bytes, last, count));
  const auto* before =
      static_cast<const char*>(std::memchr(bytes, other, found != nullptr ? found - bytes : count));
  return before != nullptr ? before : found;
}

// A CR alone ends the record in a table whose lines end in CR alone.
// `kWholeArea`: all `limit` bytes from `line` may be read (a record image),
// not only those up to the line end (lines back to back in the caller's
// area).
template <bool kWholeArea = false>
ImageLine DelimitedImageLine(const TableCursor* cursor, const char* line, uint16_t limit, bool crEnds) {
  ImageLine out;
  const bool quoting = cursor->csv != 0 && cursor->delimiter != 0;
  const char* const end = line + limit;
  const char last = crEnds ? '\r' : '\n';
  const char* at = line;
  auto first = [&](const char* bytes, size_t count) {
    if constexpr (kWholeArea) {
      return FirstLineEndIn(bytes, count);
    } else {
      return FirstLineEndByte(bytes, count, last);
    }
  };
  // The next line end byte from `at` on, outside delimited fields or not.
  const char* next = first(at, limit);
  while (next != nullptr) {
    if (quoting) {
      const auto* open = static_cast<const char*>(std::memchr(at, cursor->delimiter, next - at));
      if (open != nullptr) {
        const auto* close =
            static_cast<const char*>(std::memchr(open + 1, cursor->delimiter, end - open - 1));
        if (close == nullptr) return out;
        at = close + 1;
        if (at > next) next = first(at, end - at);
        continue;
      }
    }
    const auto i = static_cast<uint16_t>(next - line);
    if (*next == '\r' && (i + 1 >= limit || next[1] != '\n') && !crEnds) {
      out.strayLineEnd = 1;
      at = next + 1;
      next = first(at, end - at);
      continue;
    }
    out.text = i;
    // A CR alone (a table of CR lines) is a line end of one byte.
    const bool crlf = *next == '\r' && i + 1 < limit && next[1] == '\n';
    out.whole = static_cast<uint16_t>(crlf ? i + 2 : i + 1);
    return out;
  }
  return out;
}

// DelimitedImageLine, answered without its walk for the common line: its
// first CR or LF ends it, with no delimiter before it in the CSV dialect and
// no CR alone where CR alone is no line end. The search reads `readable`
// bytes at most (all `limit` with kWholeArea); a line whose line end it does
// not find there, and any other line, takes the walk.
template <bool kWholeArea>
[[gnu::always_inline]] inline ImageLine QuickImageLine(const TableCursor* cursor, const char* line,
                                                       uint16_t limit, uint32_t readable, bool crEnds) {
  const uint32_t n = kWholeArea ? limit : std::min<uint32_t>(limit, readable);
  const uint32_t i = FirstLineEnd(line, n);
  if (gQuickWriting && i < n &&
      (cursor->csv == 0 || cursor->delimiter == 0 || std::memchr(line, cursor->delimiter, i) == nullptr)) {
    const bool crlf = line[i] == '\r' && i + 1 < limit && line[i + 1] == '\n';
    if (crlf || crEnds || line[i] == '\n') {
      ImageLine out;
      out.text = static_cast<uint16_t>(i);
      out.whole = static_cast<uint16_t>(crlf ? i + 2 : i + 1);
      return out;
    }
  }
  return DelimitedImageLine<kWholeArea>(cursor, line, limit, crEnds);
}

// Copies `count` bytes; 16 at a time where the machine has SSE2, the last
// step overlapping the one before, so that a record's copy makes no call.
inline void CopyBytes(char* to, const char* from, uint32_t count) {
#if defined(__SSE2__)
  if (count >= 16) {
    uint32_t i = 0;
    for (; i + 16 < count; i += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + count - 16),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + count - 16)));
    return;
  }
#endif
  std::memcpy(to, from, count);
}

// Copies `count` bytes and tells whether any of them is a CR or an LF, in
// one pass where the machine has SSE2.
inline bool CopyFindingLineEnd(char* to, const char* from, uint32_t count) {
#if defined(__SSE2__)
  if (count >= 32) {
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    __m128i seen = _mm_setzero_si128();
    auto step = [&](uint32_t at) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), v);
      seen = _mm_or_si128(seen, _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    };
    uint32_t i = 0;
    for (; i + 32 <= count; i += 32) {
      step(i);
      step(i + 16);
    }
    if (i + 16 <= count) step(i);
    // The last 16 bytes, overlapping those done already.
    if (count % 16 != 0) step(count - 16);
    return _mm_movemask_epi8(seen) != 0;
  }
#endif
  std::memcpy(to, from, count);
  return FirstLineEnd(from, count) != count;
}

// Runs `piece` over the bytes from `offset` on, block by block, with each
// pinned block's part and how far along the run it lies; each block is
// released modified when `modify` says so.
template <typename Piece>
uint16_t ForEachBlockPiece(TextFile* file, uint32_t offset, uint32_t count, bool modify, Piece piece) {
  BlockPin pin(file);
  for (uint32_t done = 0; done < count;) {
    const uint32_t at = offset + done;
    uint16_t code = pin.Get(BlockOf(at));
    if (code != orm::kOk) return code;
    const uint32_t take = std::min<uint32_t>(count - done, orm::kBlockSize - InBlock(at));
    piece(pin.data() + InBlock(at), done, take);
    pin.Release(modify);
    done += take;
  }
  return orm::kOk;
}

// Copies bytes over existing data from `offset`.
uint16_t OverwriteBytes(TextFile* file, uint32_t offset, const char* data, uint32_t count) {
  return ForEachBlockPiece(file, offset, count, true, [data](char* block, uint32_t done, uint32_t take) {
    std::memcpy(block, data + done, take);
  });
}

// True when `count` bytes are whole fixed records of `length` bytes, each
// ending in CR LF with no line end before.
bool RegularRecords(const char* bytes, uint32_t count, uint16_t length) {
  if (length < 2 || count % length != 0) return false;
  for (uint32_t at = 0; at < count; at += length) {
    const char* record = bytes + at;
    if (record[length - 2] != '\r' || record[length - 1] != '\n') return false;
    if (std::memchr(record, '\r', length - 2) != nullptr || std::memchr(record, '\n', length - 2) != nullptr)
      return false;
  }
  return true;
}

// Read records without translation: raw lines from the position.
uint16_t ReadRawLines(TableCursor* cursor, uint32_t* count, char* buffer, uint16_t length) {
  TextFile* file = cursor->textFile;
  const uint32_t end = RecordsEnd(file);
  const auto from = std::max(static_cast<uint32_t>(cursor->position), cursor->firstRecord);
  const uint32_t asked = *count;
  if (from >= end) {
    *count = 0;
    return orm::kEndOfTable;
  }
  uint32_t bytes = length * asked;
  const bool cut = bytes > end - from;
  if (cut) bytes = end - from;
  uint16_t code = ReadBytes(file, from, buffer, static_cast<uint16_t>(bytes));
  if (code != orm::kOk) return code;
  // The last line of the data may have no line end: it is given one.
  if (cut && buffer[bytes - 1] != '\r' && buffer[bytes - 1] != '\n') buffer[bytes] = '\r';
  const bool quoting = cursor->csv != 0 && cursor->delimiter != 0;

  if (cursor->fixedFormat && !cursor->irregularLines) {
    if (RegularRecords(buffer, bytes, length) && end % length == 0) {
      cursor->position = static_cast<int32_t>(from + bytes);
      cursor->atEnd = 0;
      *count = bytes / length;
      return *count < asked ? orm::kEndOfTable : orm::kOk;
    }
    cursor->irregularLines = 1;
  }

  // Whole records, at most as many as asked. A CR that is the last byte
  // read may have its LF behind it, which the byte beyond the records takes.
  uint32_t walked = 0;
  uint32_t lines = 0;
  while (lines < asked && walked < bytes) {
    uint32_t i = walked;
    bool inside = false;
    for (; i < bytes; ++i) {
      const char c = buffer[i];
      if (quoting && c == cursor->delimiter) inside = !inside;
      if (!inside && (c == '\r' || c == '\n')) break;
    }
    if (i == bytes) {
      if (!cut) break;
      walked = bytes;  // the last record of the data
      ++lines;
      break;
    }
    uint32_t next = i + 1;
    if (buffer[i] == '\r') {
      if (next < bytes) {
        if (buffer[next] == '\n') ++next;
      } else if (!cut) {
        if ((code = ReadBytes(file, from + next, buffer + next, 1)) != orm::kOk) return code;
        if (buffer[next] == '\n') ++next;
      }
    }
    walked = next;
    ++lines;
  }
  if (lines == 0) return orm::kMalformed;
  cursor->position = static_cast<int32_t>(from + walked);
  cursor->atEnd = 0;
  *count = lines;
  return cut && lines < asked ? orm::kEndOfTable : orm::kOk;
}

// Read records through next record, each record translated.
uint16_t ReadTranslated(TableCursor* cursor, uint32_t* count, char* buffer, uint16_t length) {
  uint32_t at = 0;
  for (uint32_t i = 0; i < *count; ++i) {
    char* record = buffer + at;
    uint16_t code = cursor->ops->nextRecord(cursor, 0, record, nullptr);
    if (code != orm::kOk) {
      *count = i;
      return code;
    }
    if (cursor->fixedFormat) {
      at += length;
      continue;
    }
    const ImageLine line = DelimitedImageLine(cursor, record, length, true);
    if (line.whole == 0) {
      *count = i;
      return orm::kMalformed;
    }
    at += line.whole;
  }
  return orm::kOk;
}

// The bytes of an append in two pieces (a line's text and its line end), so
// that neither is copied on the way.
struct Pieces {
  const char* first;
  uint32_t firstSize;
  const char* second;
  uint32_t secondSize;

  uint32_t size() const { return firstSize + secondSize; }
  char at(uint32_t i) const { return i < firstSize ? first[i] : second[i - firstSize]; }
  // Copies `take` bytes from `done` on to `to`. (Kept out of line: inlined,
  // the compiler turns the short copies of a record into string moves that
  // cost more than the record.)
  [[gnu::noinline]] void CopyOut(uint32_t done, char* to, uint32_t take) const {
    if (done < firstSize) {
      const uint32_t n = std::min(take, firstSize - done);
      std::memcpy(to, first + done, n);
      to += n;
      done += n;
      take -= n;
    }
    if (take == 0) return;
    // The second piece is mostly a line end of a byte or two.
    const char* from = second + (done - firstSize);
    if (take > 2) {
      std::memcpy(to, from, take);
      return;
    }
    to[0] = from[0];
    if (take == 2) to[1] = from[1];
  }
};

uint16_t PrepareAppendAfterChanges(TableCursor* cursor);

// Before records are appended (see PrepareAppendAfterChanges). Right after
// an append of this cursor that left the records ending at the end of the
// data, and with nothing changed since, there is nothing to do.
inline uint16_t PrepareAppend(TableCursor* cursor) {
  const TextFile* file = cursor->textFile;
  SettleEndMark(cursor);
  if (cursor->appendedTo != 0 && cursor->appendedTo == file->dataSize &&
      cursor->appendedChanges == file->changeCount)
    return orm::kOk;
  return PrepareAppendAfterChanges(cursor);
}
template <typename Source>
uint16_t AppendPieces(TableCursor* cursor, const Source& bytes);

// Appends `*count` records of at most `longest` bytes each, written into
// the work block by `next`, in transfers of at most kMaxTransfer bytes;
// `*count` becomes the records appended.
template <typename Next>
uint16_t AppendBatches(TableCursor* cursor, uint32_t* count, uint32_t longest, Next next) {
  uint32_t done = 0;
  uint32_t collected = 0;
  uint32_t waiting = 0;  // records collected, not yet appended
  uint16_t code = orm::kOk;
  auto flush = [&]() {
    code = AppendBytes(cursor, cursor->workBlock, static_cast<uint16_t>(collected));
    if (code == orm::kOk) done += waiting;
    waiting = collected = 0;
    return code == orm::kOk;
  };
  for (uint32_t i = 0; i < *count; ++i) {
    if (collected + longest > kMaxTransfer && collected != 0 && !flush()) break;
    collected += next(i, cursor->workBlock + collected);
    ++waiting;
    if (collected > orm::kBatchFlush && !flush()) break;
  }
  if (code == orm::kOk && collected != 0) flush();
  *count = done;
  return code;
}

// Fixed records as they are written, records [first, first + records) of
// the caller's area or pointer table: each record's bytes less the image's
// CR LF, then the table's line end.
struct FixedRecords {
  const char* area;
  const char* const* pointers;
  const uint16_t* index;
  uint32_t first;
  uint32_t records;
  uint16_t text;  // bytes of a record before its line end
  std::string_view lineEnd;

  uint32_t each() const { return text + static_cast<uint32_t>(lineEnd.size()); }
  uint32_t size() const { return records * each(); }
  const char* Record(uint32_t i) const {
    return index != nullptr ? pointers[index[first + i]]
                            : area + static_cast<size_t>(first + i) * (text + 2u);
  }
  char at(uint32_t i) const {
    const uint32_t offset = i % each();
    return offset < text ? Record(i / each())[offset] : lineEnd[offset - text];
  }
  [[gnu::noinline]] void CopyOut(uint32_t done, char* to, uint32_t take) const {
    const uint32_t whole = each();
    uint32_t record = done / whole;
    uint32_t offset = done % whole;
    while (take != 0) {
      uint32_t n;
      if (offset < text) {
        n = std::min(take, text - offset);
        std::memcpy(to, Record(record) + offset, n);
      } else {
        n = std::min(take, whole - offset);
        std::memcpy(to, lineEnd.data() + (offset - text), n);
      }
      to += n;
      take -= n;
      offset += n;
      if (offset == whole) {
        ++record;
        offset = 0;
      }
    }
  }
};

uint16_t WriteFixedRecords(TableCursor* cursor, uint32_t* count, const void* records, const uint16_t* index) {
  const uint16_t length = RecordImageLength(cursor);
  const auto* area = static_cast<const char*>(records);
  const auto* pointers = static_cast<const char* const*>(records);
  auto record = [&](uint32_t i) {
    return index != nullptr ? pointers[index[i]] : area + static_cast<size_t>(i) * length;
  };
  const std::string_view lineEnd = LineEndText(TableLineEnd(cursor));
  // A record holding a line end would become two lines: nothing is written.
  // An area whose records all end in the table's line end already holds the
  // bytes as they are written.
  bool straight = index == nullptr && lineEnd.size() == 2;
  const bool checked = straight && gQuickWriting && RecordsEndInCrLfOnly(area, *count, length);
  for (uint32_t i = 0; !checked && i < *count; ++i) {
    const char* image = record(i);
    if (LineEndInFixedImage(image, length)) {
      *count = 0;
      return orm::kLineEndInText;
    }
    straight = straight && image[length - 2] == lineEnd[0] && image[length - 1] == lineEnd[1];
  }
  uint16_t code = PrepareAppend(cursor);
  if (code != orm::kOk) return code;
  // Batches as the work block would collect them, each copied straight from
  // the records into the cache's blocks.
  FixedRecords source{area, pointers, index, 0, 0, static_cast<uint16_t>(length - 2), lineEnd};
  const uint32_t each = source.each();
  const uint32_t asked = *count;
  uint32_t done = 0;
  uint32_t collected = 0;
  auto flush = [&](uint32_t end) {
    source.first = done;
    source.records = end - done;
    code = straight ? AppendPieces(cursor, Pieces{area + size_t{done} * length, source.size(), nullptr, 0})
                    : AppendPieces(cursor, source);
    if (code == orm::kOk) done = end;
    collected = 0;
    return code == orm::kOk;
  };
  for (uint32_t i = 0; i < asked; ++i) {
    if (collected + length > kMaxTransfer && collected != 0 && !flush(i)) break;
    collected += each;
    if (collected > orm::kBatchFlush && !flush(i + 1)) break;
  }
  if (code == orm::kOk && collected != 0) flush(asked);
  *count = done;
  return code;
}

// The lines are checked first, so that a line without line end appends
// nothing. Lines that end the way the table's lines do are appended
// straight from the caller's area, in runs of whole lines that fit one
// transfer; others go through the work block with the table's line end.
// The check notes where the runs break, so that the lines are walked once
// (past the breaks it has room for, the rest is walked again).
uint16_t WriteDelimitedLines(TableCursor* cursor, uint32_t* count, const char* lines) {
  const uint16_t limit = RecordImageLength(cursor);
  const uint16_t tableEnd = TableLineEnd(cursor);
  const bool crEnds = tableEnd == kLineEndCR;
  const std::string_view lineEnd = LineEndText(tableEnd);
  constexpr uint32_t kKeptBreaks = 64;
  struct Break {
    size_t at;  // where the run after the break starts
    uint32_t line;
  };
  Break breaks[kKeptBreaks];
  uint32_t kept = 0;
  bool allKept = true;
  size_t total = 0;
  size_t runStart = 0;
  bool sameEnds = true;
  for (uint32_t i = 0; i < *count; ++i) {
    // Each of the lines from this one on takes at least its line end: as
    // many bytes as there are lines left lie in the area from here.
    const uint32_t left = *count - i;
    const ImageLine line = left >= limit ? QuickImageLine<true>(cursor, lines + total, limit, left, crEnds)
                                         : QuickImageLine<false>(cursor, lines + total, limit, left, crEnds);
    if (line.whole == 0 || line.strayLineEnd) {
      *count = 0;
      return line.whole == 0 ? orm::kMalformed : orm::kLineEndInText;
    }
    // A line end of two bytes is a CR LF; one of a byte is compared.
    if (sameEnds)
      sameEnds = line.whole - line.text == lineEnd.size() &&
                 (lineEnd.size() == 2 || lines[total + line.text] == lineEnd[0]);
    if (total + line.whole - runStart > kMaxTransfer) {
      if (kept < kKeptBreaks)
        breaks[kept++] = {total, i};
      else
        allKept = false;
      runStart = total;
    }
    total += line.whole;
  }
  uint16_t code = PrepareAppend(cursor);
  if (code != orm::kOk) return code;
  if (!sameEnds) {
    size_t at = 0;
    return AppendBatches(cursor, count, limit, [&](uint32_t, char* to) {
      const ImageLine line = DelimitedImageLine(cursor, lines + at, limit, crEnds);
      std::memcpy(to, lines + at, line.text);
      std::memcpy(to + line.text, lineEnd.data(), lineEnd.size());
      at += line.whole;
      return static_cast<uint32_t>(line.text + lineEnd.size());
    });
  }
  uint32_t done = 0;
  runStart = 0;
  // Appends the run up to `to`, whose lines end before line `line`.
  auto appendRun = [&](size_t to, uint32_t line) {
    code = AppendBytes(cursor, lines + runStart, static_cast<uint16_t>(to - runStart));
    if (code != orm::kOk) return false;
    done = line;
    runStart = to;
    return true;
  };
  bool ok = true;
  for (uint32_t b = 0; ok && b < kept; ++b) ok = appendRun(breaks[b].at, breaks[b].line);
  if (ok && !allKept) {
    size_t at = runStart;
    for (uint32_t i = done; ok && i < *count; ++i) {
      const uint16_t length = DelimitedImageLine(cursor, lines + at, limit, crEnds).whole;
      if (at + length - runStart > kMaxTransfer) ok = appendRun(at, i);
      at += length;
    }
  }
  if (ok && total != runStart) appendRun(total, *count);
  *count = done;
  return code;
}

// Before records are appended: bytes after the last record that are no
// record (end marks, a stray line end) are dropped, a last line without
// line end is ended with the table's line end, and an empty delimited
// table with a header line gets its header first.
uint16_t PrepareAppendAfterChanges(TableCursor* cursor) {
  TextFile* file = cursor->textFile;
  const uint32_t end = RecordsEnd(file);
  if (end < file->dataSize) {
    file->dataSize = end;
    file->recordsEndKnown = 0;
  }
  const std::string_view lineEnd = LineEndText(TableLineEnd(cursor));
  const uint16_t mark = ByteOrderMark(file);
  if (end > mark) {
    char last = 0;
    uint16_t code = ReadBytes(file, end - 1, &last, 1);
    if (code != orm::kOk) return code;
    if (last != '\r' && last != '\n')
      return AppendBytes(cursor, lineEnd.data(), static_cast<uint16_t>(lineEnd.size()));
    return orm::kOk;
  }
  if (!cursor->header || cursor->layoutFromSchema == 0 || cursor->fixedFormat) return orm::kOk;
  uint16_t length = 0;
  uint16_t code = WriteHeaderLine(cursor, cursor->workBlock, orm::kWorkArea, &length);
  if (code == orm::kOk) code = AppendBytes(cursor, cursor->workBlock, length);
  if (code == orm::kOk) cursor->firstRecord = file->dataSize;
  return code;
}

// After an append of `count` bytes, the last two `before` and `last`: when
// they end in a line end that ends a record (not a lone line end after a
// line that had ended already), the records end at the end of the data, and
// the next append needs no look at the bytes before it.
void NoteAppendEnd(TableCursor* cursor, char before, char last, uint32_t count) {
  TextFile* file = cursor->textFile;
  cursor->appendedTo = 0;
  if (count < 2) return;
  if (last != '\r' && last != '\n') return;
  if (before == '\n' || (before == '\r' && last == '\r')) return;
  file->recordsEnd = file->dataSize;
  file->recordsEndOf = file->dataSize;
  file->recordsEndKnown = 1;
  cursor->appendedTo = file->dataSize;
  cursor->appendedChanges = file->changeCount;
}

// What a block released modified notes: the file has changes to write, and
// what was worked out from its bytes may no longer hold.
void NoteBlockChanged(TextFile* file) {
  file->dirty = 1;
  file->recordsEndKnown = 0;
  ++file->changeCount;
}

// Appends the bytes of `bytes` (a source with size(), at(i) and
// CopyOut(done, to, take)) at the end of the data, copying them straight
// into the cache's blocks.
template <typename Source>
uint16_t AppendPieces(TableCursor* cursor, const Source& bytes) {
  TextFile* file = cursor->textFile;
  const uint32_t count = bytes.size();
  const uint32_t start = file->dataSize;
  const uint32_t endBlock = file->endBlock;
  if (count > static_cast<uint32_t>(INT32_MAX) - start) return orm::kOutOfRange;
  if (count != 0) {
    // The file must still be the one opened, and have room for the bytes.
    uint16_t code = textfile::PrepareRoom(file, start + count);
    if (code != orm::kOk) return code;
    // A block that begins at the end of the data holds none of it. The
    // block stays pinned for the next append.
    char* block = nullptr;
    code = textfile::AppendBlock(file, BlockOf(start), InBlock(start) == 0, &block);
    if (code != orm::kOk) return code;
    // The new length holds while the bytes are copied, so that a block the
    // cache writes back meanwhile takes them to the file.
    file->dataSize = start + count;
    file->endBlock = BlockOf(file->dataSize);
    uint32_t done = std::min<uint32_t>(count, orm::kBlockSize - InBlock(start));
    bytes.CopyOut(0, block + InBlock(start), done);
    NoteBlockChanged(file);
    while (done < count) {
      if ((code = textfile::PinAppendBlock(file, BlockOf(start + done), true, &block)) != orm::kOk) {
        file->dataSize = start;
        file->endBlock = endBlock;
        textfile::AbandonAppend(file);
        return code;
      }
      const uint32_t take = std::min<uint32_t>(count - done, orm::kBlockSize);
      bytes.CopyOut(done, block, take);
      NoteBlockChanged(file);
      done += take;
    }
    NoteAppendEnd(cursor, count >= 2 ? bytes.at(count - 2) : '\0', bytes.at(count - 1), count);
  } else {
    cursor->appendedTo = 0;
  }
  cursor->position = static_cast<int32_t>(file->dataSize);
  cursor->atEnd = 1;
  return orm::kOk;
}

// The append of one line (`text` bytes at `image` and the table's line
// end) as InsertRecord's general path makes it, taken only where that path
// would find nothing to settle and nothing to ask the engine: right after
// an append of this cursor with nothing changed since (so the records end at
// the end of the data), the table's line end known, room reserved, and the
// line whole in the block kept pinned for appends. It leaves the text file
// and the cursor as that path does (the end mark's rule, the block's change,
// the records' end, the cursor at the end) and answers false, having
// changed nothing, where it is not taken. `kUnchecked`: the text (of a fixed
// record) is checked for line ends as it is copied; with one the lane is
// not taken either, and the bytes it copied lie beyond the data, where
// nothing reads them, as those of a failed append do.
template <bool kUnchecked>
[[gnu::always_inline]] inline bool QuickAppendLine(TableCursor* cursor, const char* image, uint32_t text) {
  TextFile* file = cursor->textFile;
  const uint32_t start = file->dataSize;
  const uint16_t tableEnd = file->lineEnd;
  if (!gQuickWriting || cursor->appendedTo != start || start == 0 ||
      cursor->appendedChanges != file->changeCount || tableEnd == kLineEndNone || cursor->batchAppend ||
      text == 0 || text >= orm::kBlockSize)
    return false;
  const uint32_t ends = tableEnd == kLineEndLF || tableEnd == kLineEndCR ? 1 : 2;
  const uint32_t count = text + ends;
  const uint32_t at = InBlock(start);
  if (file->appendData == nullptr || file->appendBlock != BlockOf(start) || at + count > orm::kBlockSize ||
      count > static_cast<uint32_t>(INT32_MAX) - start || uint64_t{start} + count + 1 > file->reservedEnd)
    return false;
  char* to = file->appendData + at;
  if constexpr (kUnchecked) {
    if (CopyFindingLineEnd(to, image, text)) return false;
  } else {
    CopyBytes(to, image, text);
  }
  if (ends == 2) {
    to[text] = '\r';
    to[text + 1] = '\n';
  } else {
    to[text] = tableEnd == kLineEndLF ? '\n' : '\r';
  }
  file->noEndMark = tableEnd == kLineEndLF ? 1 : 0;
  file->dataSize = start + count;
  file->endBlock = BlockOf(file->dataSize);
  file->dirty = 1;
  ++file->changeCount;
  file->recordsEnd = file->dataSize;
  file->recordsEndOf = file->dataSize;
  file->recordsEndKnown = 1;
  cursor->appendedTo = file->dataSize;
  cursor->appendedChanges = file->changeCount;
  cursor->position = static_cast<int32_t>(file->dataSize);
  cursor->atEnd = 1;
  ++gQuickInserts;
  return true;
}

// Insert's general path, for an image whose line was checked: `text` is
// the length of a delimited image's text. (Kept out of line, so that the
// quick lane saves and restores only what it uses.)
[[gnu::noinline]] uint16_t InsertCheckedImage(TableCursor* cursor, const char* image, uint16_t limit,
                                              uint16_t lineText) {
  if (!cursor->batchAppend) {
    uint16_t code = PrepareAppend(cursor);
    if (code != orm::kOk) return code;
  }
  const std::string_view lineEnd = LineEndText(TableLineEnd(cursor));
  uint16_t length = 0;
  if (!cursor->fixedFormat) {
    // A record of blank fields only would be an empty line, which is no
    // record at the end of the table: it gets one separator (two empty
    // fields), or without one an empty delimited text.
    char empty[2] = {cursor->separator, '\0'};
    if (cursor->separator == '\0') empty[0] = empty[1] = cursor->delimiter;
    uint16_t text = lineText;
    if (text == 0 && empty[0] != '\0') {
      image = empty;
      text = empty[1] != '\0' ? 2 : 1;
    }
    if (!cursor->batchAppend)
      return AppendPieces(cursor, Pieces{image, text, lineEnd.data(), static_cast<uint32_t>(lineEnd.size())});
    std::memcpy(cursor->workBlock, image, text);
    std::memcpy(cursor->workBlock + text, lineEnd.data(), lineEnd.size());
    length = static_cast<uint16_t>(text + lineEnd.size());
  } else {
    if (!cursor->batchAppend)
      return AppendPieces(cursor,
                          Pieces{image, limit - 2u, lineEnd.data(), static_cast<uint32_t>(lineEnd.size())});
    length = CopyFixedRecord(image, cursor->workBlock, limit, lineEnd);
  }
  return cursor->batchAppend ? orm::kOk : AppendBytes(cursor, cursor->workBlock, length);
}

}  // namespace

void SetQuickWriting(bool on) {
  gQuickWriting = on;
}

uint32_t QuickInsertsTaken() {
  return gQuickInserts;
}

uint16_t AppendBytes(TableCursor* cursor, const void* data, uint16_t count) {
  return AppendPieces(cursor, Pieces{static_cast<const char*>(data), count, nullptr, 0});
}

uint16_t ReadBytes(TextFile* file, uint32_t offset, void* destination, uint16_t count) {
  auto* out = static_cast<char*>(destination);
  return ForEachBlockPiece(file, offset, count, false, [out](char* block, uint32_t done, uint32_t take) {
    std::memcpy(out + done, block, take);
  });
}

uint16_t InsertRecord(TableCursor* cursor, uint16_t, void* record, uint16_t) {
  if (record == nullptr) return orm::kInvalidArgument;
  if (ReadOnly(cursor)) return orm::kReadOnlyFile;
  if (!ImageIsLine(cursor)) return orm::kNotPossible;
  cursor->putOffset = 0;
  cursor->putField = 0;
  const uint16_t limit = RecordImageLength(cursor);
  const auto* image = static_cast<const char*>(record);
  const uint16_t tableEnd = TableLineEnd(cursor);
  if (cursor->fixedFormat) {
    if (QuickAppendLine<true>(cursor, image, limit - 2u)) return orm::kOk;
    if (LineEndInFixedImage(image, limit)) return orm::kLineEndInText;
    return InsertCheckedImage(cursor, image, limit, 0);
  }
  const ImageLine line = QuickImageLine<true>(cursor, image, limit, limit, tableEnd == kLineEndCR);
  if (line.whole == 0) return orm::kInvalidArgument;
  if (line.strayLineEnd) return orm::kLineEndInText;
  if (QuickAppendLine<false>(cursor, image, line.text)) return orm::kOk;
  return InsertCheckedImage(cursor, image, limit, line.text);
}

uint16_t ModifyRecord(TableCursor* cursor, void* record, uint16_t, uint16_t) {
  if (record == nullptr) return orm::kInvalidArgument;
  if (!cursor->fixedFormat || cursor->mapCount != 0) return orm::kNotPossible;
  if (ReadOnly(cursor)) return orm::kReadOnlyFile;
  if (BeforeFirstRecord(cursor)) return orm::kBeginOfTable;
  // At the end the cursor stands after the last record: none is current.
  if (cursor->atEnd) return orm::kEndOfTable;
  TextFile* file = cursor->textFile;
  const uint16_t length = RecordImageLength(cursor);
  const auto position = static_cast<uint32_t>(cursor->position);
  // The current line is the one that ends at the position; its text must be
  // one record long. (Reading from position - length alone would accept the
  // tail of a longer line.) Its line end stays as it is.
  if (LineEndInFixedImage(static_cast<const char*>(record), length)) return orm::kLineEndInText;
  uint16_t current = 0;
  uint16_t code = PrevRecordLength(cursor, position, &current);
  if (code != orm::kOk) return code;
  const uint32_t start = position - current;
  uint16_t read = 0;
  if ((code = ReadRecordAt(cursor, start, nullptr, &read, cursor->recordNumber - 1, nullptr)) != orm::kOk)
    return code;
  const char* line = file->buffer;
  uint16_t text = read;
  if (text > 0 && line[text - 1] == '\n') --text;
  if (text > 0 && line[text - 1] == '\r') --text;
  if (read != current || text != length - 2u) return orm::kNotPossible;
  // The line read just now has left its blocks in the cache.
  return OverwriteBytes(file, start, static_cast<const char*>(record), length - 2u);
}

uint16_t ReadRecords(TableCursor* cursor, uint32_t* count, void* buffer, uint16_t, uint32_t flag) {
  if (flag != 0) return orm::kNotSupported;
  if (cursor->translationMode == kRefusedTranslationMode) return orm::kTranslationMode1;
  if (count == nullptr || buffer == nullptr) return orm::kInvalidArgument;
  if (*count == 0) return orm::kOk;
  const uint16_t length = RecordImageLength(cursor);
  // The caller's buffer holds length x count + 1 bytes, a 16-bit size.
  if (length == 0 || *count > kMaxTransfer / length) return orm::kOutOfRange;
  auto* out = static_cast<char*>(buffer);
  if (cursor->filterState == 0 && cursor->mapCount == 0) return ReadRawLines(cursor, count, out, length);
  return ReadTranslated(cursor, count, out, length);
}

uint16_t WriteRecords(TableCursor* cursor, uint32_t* count, const void* records, const uint16_t* index) {
  if (cursor->translationMode == kRefusedTranslationMode) return orm::kNotPossible;
  if (count == nullptr || records == nullptr) return orm::kInvalidArgument;
  if (ReadOnly(cursor)) return orm::kReadOnlyFile;
  if (!ImageIsLine(cursor)) return orm::kNotPossible;
  if (!cursor->fixedFormat && index != nullptr) return orm::kNotSupported;
  if (*count == 0) return orm::kOk;
  cursor->putOffset = 0;
  cursor->putField = 0;
  cursor->batchAppend = 1;
  const uint16_t code = cursor->fixedFormat
                            ? WriteFixedRecords(cursor, count, records, index)
                            : WriteDelimitedLines(cursor, count, static_cast<const char*>(records));
  cursor->batchAppend = 0;
  return code;
}

}  // namespace table
