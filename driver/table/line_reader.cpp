// Reading lines forwards and backwards through the block cache.
//
// A line is copied into the text file's line buffer straight from the pinned
// blocks; the scan looks for the CR with memchr and checks the bytes before
// it for a bare LF, so a line is passed over twice at memory speed rather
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

}  // namespace

uint16_t EnsureLineBuffer(TextFile* file, uint32_t size) {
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

uint32_t RecordsEnd(TextFile* file) {
  if (file->recordsEndKnown && file->recordsEndOf == file->dataSize) return file->recordsEnd;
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

uint16_t ReadLine(TextFile* file, uint32_t offset, uint16_t* length) {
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
    if (crPending) {
      take = text[0] == kLF ? 1 : 0;
      done = true;
    } else {
      const auto* cr = static_cast<const char*>(std::memchr(text, kCR, available));
      const uint32_t before = cr != nullptr ? static_cast<uint32_t>(cr - text) : available;
      if (std::memchr(text, kLF, before) != nullptr) return orm::kNotSupported;
      take = before;
      if (cr != nullptr) {
        take = before + 1;
        if (take < available) {
          if (text[take] == kLF) ++take;
          done = true;
        } else {
          crPending = true;  // the CR is the block's last byte: its LF may follow
          done = p + take == end;
        }
      }
    }
    if (taken + take > orm::kLongLineBuffer) return orm::kLineTooLong;
    if ((code = EnsureLineBuffer(file, taken + take)) != orm::kOk) return code;
    std::memcpy(file->buffer + taken, text, take);
    taken += take;
    p += take;
    if (done) break;
  }
  *length = static_cast<uint16_t>(taken);
  return orm::kOk;
}

uint16_t PrevLineLength(TextFile* file, uint32_t offset, uint16_t* length) {
  // The end of the records is a line boundary even without a line end.
  const bool atDataEnd = offset == file->dataSize || offset == RecordsEnd(file);
  BlockPin pin(file);
  uint32_t p = offset;  // bytes before p are still to be looked at
  uint32_t count = 0;   // the line's bytes, line end included
  uint32_t marks = 0;   // end marks after the line, which belong to it
  bool endFound = false;
  bool lastWasLF = false;
  while (p > 0) {
    uint16_t code = pin.Get(BlockOf(p - 1));
    if (code != orm::kOk) return code;
    const char* block = pin.data();
    const uint32_t blockStart = (BlockOf(p - 1) - 1) * orm::kBlockSize;
    while (p > blockStart) {
      const char c = block[p - 1 - blockStart];
      if (!endFound) {
        if (c == orm::kEndOfFileMark && count == 0) {
          ++marks;
          --p;
          continue;
        }
        if (c == kLF && count == 0) {
          lastWasLF = true;
          ++count;
          --p;
          continue;
        }
        if (c == kCR) {
          ++count;
          --p;
          endFound = true;
          continue;
        }
        if (lastWasLF) return orm::kNotSupported;  // a bare LF
        if (!atDataEnd || p + marks != offset) return orm::kBadPosition;
        endFound = true;
      }
      // The rest of this line within the block: back to the nearest CR or
      // LF, found with two reverse searches rather than byte by byte.
      const size_t span = p - blockStart;
      const auto* cr = static_cast<const char*>(memrchr(block, kCR, span));
      const auto* lf = static_cast<const char*>(memrchr(block, kLF, span));
      const char* stop = cr == nullptr ? lf : (lf == nullptr || cr > lf ? cr : lf);
      const auto passed = static_cast<uint32_t>(stop != nullptr ? block + span - stop - 1 : span);
      count += passed;
      p -= passed;
      if (count > orm::kLongLineBuffer) return orm::kLineTooLong;
      if (stop != nullptr) {
        *length = static_cast<uint16_t>(count + marks);
        return orm::kOk;
      }
    }
  }
  if (!endFound && lastWasLF) return orm::kNotSupported;
  // Nothing but end marks before the offset: no line ends there.
  if (count == 0 && offset != 0) return orm::kBadPosition;
  *length = static_cast<uint16_t>(count + marks);
  return orm::kOk;
}

}  // namespace table
