// Reading lines forwards and backwards through the block cache.
//
// A line ends at the first CR or LF; a CR takes the LF right after it. A
// line is copied into the text file's line buffer straight from the pinned
// blocks; the scan looks for the CR and then for an LF before it with
// memchr, so a line is passed over at most twice at memory speed rather
// than byte by byte.
#include <algorithm>
#include <cstring>

#include "table/block_pin.h"
#include "table/navigation.h"

namespace table {
namespace {

using orm::TextFile;

constexpr char kCR = '\r';
constexpr char kLF = '\n';

uint16_t ByteAt(TextFile* file, uint32_t offset, char* byte) {
  BlockPin pin(file);
  uint16_t code = pin.Get(BlockOf(offset));
  if (code == orm::kOk) *byte = pin.data()[InBlock(offset)];
  return code;
}

// The first `c` in the `available` bytes at data offset p (`text`), or null.
// The last search's answer stands while it covers the bytes asked about and
// the data has not changed.
const char* FirstOf(TextFile* file, orm::ByteSearch& memo, char c, uint32_t p, const char* text,
                    uint32_t available) {
  const uint32_t high = p + available;
  if (memo.high == high && memo.low <= p && p <= memo.at && memo.changes == file->changeCount)
    return memo.at < high ? text + (memo.at - p) : nullptr;
  const auto* found = static_cast<const char*>(std::memchr(text, c, available));
  memo = {p, high, found != nullptr ? p + static_cast<uint32_t>(found - text) : high, file->changeCount};
  return found;
}

// The last `c` in the `span` bytes at data offset low (`text`), or null.
const char* LastOf(TextFile* file, orm::ByteSearch& memo, char c, uint32_t low, const char* text,
                   uint32_t span) {
  const uint32_t high = low + span;
  if (memo.high != 0 && memo.low == low && high <= memo.high && memo.changes == file->changeCount &&
      (memo.at == memo.high || memo.at < high))
    return memo.at == memo.high ? nullptr : text + (memo.at - low);
  const auto* found = static_cast<const char*>(memrchr(text, c, span));
  memo = {low, high, found != nullptr ? low + static_cast<uint32_t>(found - text) : high, file->changeCount};
  return found;
}

}  // namespace

uint16_t GrowLineBuffer(TextFile* file, uint32_t size) {
  if (size <= file->bufferSize) return orm::kOk;
  uint32_t grown = size <= orm::kLongLineBuffer ? orm::kLongLineBuffer : size;
  if (grown > 0xFFFF) return orm::kLineTooLong;
  auto* buffer = static_cast<char*>(host::EngAlloc(1, grown));
  if (buffer == nullptr) return orm::kNoMemory;
  std::memcpy(buffer, file->buffer, file->bufferSize);
  host::EngFree(file->buffer);
  file->buffer = buffer;
  file->bufferSize = static_cast<uint16_t>(grown);
  return orm::kOk;
}

uint32_t WorkOutRecordsEnd(TextFile* file) {
  // End marks left in the data after the last line are no record.
  uint32_t size = file->dataSize;
  char last = 0;
  for (; size > 0; --size) {
    if (ByteAt(file, size - 1, &last) != orm::kOk) return size;
    if (last != orm::kEndOfFileMark) break;
  }
  uint32_t end = size;
  if (size > 0 && (last == kCR || last == kLF)) {
    // A lone CR or LF left after the last line is no record either: the
    // last byte ends the line before it unless that line had ended already.
    char before = 0;
    if (size == 1) {
      end = 0;
    } else if (ByteAt(file, size - 2, &before) == orm::kOk &&
               (before == kLF || (before == kCR && last == kCR))) {
      end = size - 1;
    }
  }
  file->recordsEnd = end;
  file->recordsEndOf = file->dataSize;
  file->recordsEndKnown = 1;
  return end;
}

namespace {

// How much of a line the `available` bytes of one block at data offset p
// (`text`) hold, and whether the line ends there. `crPending`: the block
// before ended with a CR, whose LF may start this one.
void ScanPiece(TextFile* file, uint32_t p, const char* text, uint32_t available, uint32_t end,
               bool* crPending, uint32_t* take, bool* done) {
  if (*crPending) {
    *take = text[0] == kLF ? 1 : 0;
    *done = true;
    return;
  }
  // The first CR or LF ends the line; a CR takes the LF right after it.
  const char* cr = FirstOf(file, file->crAhead, kCR, p, text, available);
  const uint32_t beforeCR = cr != nullptr ? static_cast<uint32_t>(cr - text) : available;
  const auto* lf = static_cast<const char*>(std::memchr(text, kLF, beforeCR));
  *done = false;
  if (lf != nullptr) {
    *take = static_cast<uint32_t>(lf - text) + 1;
    *done = true;
  } else if (cr != nullptr) {
    *take = beforeCR + 1;
    if (*take < available) {
      if (text[*take] == kLF) ++*take;
      *done = true;
    } else {
      *crPending = true;  // the CR is the block's last byte: its LF may follow
      *done = p + *take == end;
    }
  } else {
    *take = available;
  }
}

}  // namespace

// Copies the line at `offset` into the line buffer from byte `into` on.
uint16_t ReadLineInto(TextFile* file, uint32_t offset, uint32_t into, uint32_t* length) {
  // A line never runs into end marks or a stray line end after the last line.
  const uint32_t end = RecordsEnd(file);
  uint32_t p = offset;
  uint32_t taken = 0;
  bool crPending = false;
  BlockPin pin(file);
  while (p < end) {
    uint16_t code = pin.Get(BlockOf(p));
    if (code != orm::kOk) return code;
    const char* text = pin.data() + InBlock(p);
    const uint32_t available = std::min<uint32_t>(orm::kBlockSize - InBlock(p), end - p);
    uint32_t take = 0;
    bool done = false;
    ScanPiece(file, p, text, available, end, &crPending, &take, &done);
    if (into + taken + take > orm::kLongLineBuffer) return orm::kLineTooLong;
    if ((code = EnsureLineBuffer(file, into + taken + take)) != orm::kOk) return code;
    std::memcpy(file->buffer + into + taken, text, take);
    taken += take;
    p += take;
    if (done) break;
  }
  *length = taken;
  return orm::kOk;
}

uint16_t ReadLine(TextFile* file, uint32_t offset, uint16_t* length) {
  uint32_t taken = 0;
  const uint16_t code = ReadLineInto(file, offset, 0, &taken);
  if (code == orm::kOk) *length = static_cast<uint16_t>(taken);
  return code;
}

uint16_t PrevLineLength(TextFile* file, uint32_t offset, uint16_t* length, uint32_t floor, char counted,
                        uint32_t* count) {
  // The end of the records is a line boundary even without a line end.
  const bool atDataEnd = offset == file->dataSize || offset == RecordsEnd(file);
  BlockPin pin(file);
  uint32_t p = offset;  // bytes before p are still to be looked at
  uint32_t bytes = 0;   // the line's bytes, line end included
  uint32_t marks = 0;   // end marks after the line, which belong to it
  bool endFound = false;
  bool lastWasLF = false;
  if (count != nullptr) *count = 0;
  while (p > floor) {
    uint16_t code = pin.Get(BlockOf(p - 1));
    if (code != orm::kOk) return code;
    const char* block = pin.data();
    const uint32_t blockStart = (BlockOf(p - 1) - 1) * orm::kBlockSize;
    const uint32_t low = std::max(blockStart, floor);
    while (p > low) {
      const char c = block[p - 1 - blockStart];
      if (!endFound) {
        if (c == orm::kEndOfFileMark && bytes == 0) {
          ++marks;
          --p;
          continue;
        }
        if (c == kLF && bytes == 0) {
          lastWasLF = true;
          ++bytes;
          --p;
          continue;
        }
        if (c == kCR) {
          ++bytes;
          --p;
          endFound = true;
          continue;
        }
        // An LF alone ends the line too.
        if (!lastWasLF && (!atDataEnd || p + marks != offset)) return orm::kBadPosition;
        endFound = true;
      }
      // The rest of this line within the block: back to the nearest CR or
      // LF, found with two reverse searches rather than byte by byte.
      const char* from = block + (low - blockStart);
      const size_t span = p - low;
      const char* cr = LastOf(file, file->crBehind, kCR, low, from, static_cast<uint32_t>(span));
      const char* lf = LastOf(file, file->lfBehind, kLF, low, from, static_cast<uint32_t>(span));
      const char* stop = cr == nullptr ? lf : (lf == nullptr || cr > lf ? cr : lf);
      const auto passed = static_cast<uint32_t>(stop != nullptr ? from + span - stop - 1 : span);
      if (count != nullptr)
        *count += static_cast<uint32_t>(std::count(from + span - passed, from + span, counted));
      bytes += passed;
      p -= passed;
      if (bytes > orm::kLongLineBuffer) return orm::kLineTooLong;
      if (stop != nullptr) {
        *length = static_cast<uint16_t>(bytes + marks);
        return orm::kOk;
      }
    }
  }
  // Nothing but end marks before the offset: no line ends there.
  if (bytes == 0 && offset != floor) return orm::kBadPosition;
  *length = static_cast<uint16_t>(bytes + marks);
  return orm::kOk;
}

}  // namespace table
