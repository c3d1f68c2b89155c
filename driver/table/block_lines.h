// Lines that lie whole in one block, found with one search for their line
// end: the quick way of the record reads forwards and backwards. Each
// answers exactly as the general line reading would (line_reader.cpp) and
// leaves the cases it does not take (a line across blocks, end marks, a
// position off a line boundary) to it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "orm/result_codes.h"
#include "table/block_pin.h"
#include "table/line_end_search.h"
#include "textfile/text_file.h"

namespace table {

// No line end known for a line.
inline constexpr uint32_t kLineEndUnknown = UINT32_MAX;

// The line at `offset` when it lies whole in its block: `text` points at it
// in the pinned block and `length` counts its bytes, line end included;
// `whole` false leaves the line to the general reading. Lines stop at `end`,
// where the records end. `lineEnd` is the offset of the line's first CR or
// LF when a walk back has found it already, else kLineEndUnknown.
struct BlockLine {
  const char* text;
  uint32_t length;
  bool whole;
};
inline uint16_t LineInBlock(orm::TextFile* file, uint32_t offset, uint32_t end, uint32_t lineEnd,
                            BlockLine* out) {
  out->whole = false;
  if (offset >= end) return orm::kOk;
  uint16_t code = orm::kOk;
  const char* block = KeptBlock(file, BlockOf(offset), &code);
  if (block == nullptr) return code;
  const char* text = block + InBlock(offset);
  const uint32_t available = std::min<uint32_t>(orm::kBlockSize - InBlock(offset), end - offset);
  // A line end found walking back is the line's first: no CR or LF lies
  // between the line's start and it.
  const uint32_t at = lineEnd - offset < available ? lineEnd - offset : FirstLineEnd(text, available);
  uint32_t take = available;
  if (at < available) {
    take = at + 1;
    // A CR takes the LF right after it; a CR that is the block's last byte
    // may have its LF in the next block, unless the records end there.
    if (text[at] == '\r') {
      if (take < available) {
        if (text[take] == '\n') ++take;
      } else if (offset + take != end) {
        return orm::kOk;
      }
    }
  } else if (offset + take < end) {
    return orm::kOk;  // the line goes on in the next block
  }
  out->text = text;
  out->length = take;
  out->whole = true;
  return orm::kOk;
}

// The length of the line that ends at `offset` when the walk back over it
// stays in one block, does not start on end marks and ends above `floor`,
// where the first line starts, or at it; `lineEnd` receives the offset of
// the line's first CR or LF. `taken` false leaves the step to
// PrevLineLength.
inline uint16_t PrevLineInBlock(orm::TextFile* file, uint32_t offset, uint32_t floor, uint16_t* length,
                                uint32_t* lineEnd, bool* taken) {
  *taken = false;
  if (offset <= floor) return orm::kOk;
  const uint32_t blockStart = (BlockOf(offset - 1) - 1) * orm::kBlockSize;
  const uint32_t low = std::max(blockStart, floor);
  // The line end and the byte before it must lie above `low`.
  if (offset - low < 2) return orm::kOk;
  uint16_t code = orm::kOk;
  const char* block = KeptBlock(file, BlockOf(offset - 1), &code);
  if (block == nullptr) return code;
  auto at = [&](uint32_t q) { return block[q - blockStart]; };
  uint32_t p = offset;
  // The line end: LF, CR or CR LF. Anything else (an end mark, the last
  // line without line end, a position inside a line) is left to the
  // general walk.
  if (at(p - 1) == '\n') {
    --p;
    if (at(p - 1) == '\r') --p;
  } else if (at(p - 1) == '\r') {
    --p;
  } else {
    return orm::kOk;
  }
  if (p == low) return orm::kOk;
  // Back to the nearest CR or LF before the line end, else to the first
  // line's start; a line that goes on into the block before is left.
  const uint32_t last = LastLineEnd(block + (low - blockStart), p - low);
  uint32_t start = low + last + 1;
  if (last == p - low) {
    if (low != floor) return orm::kOk;
    start = floor;
  }
  *length = static_cast<uint16_t>(offset - start);
  *lineEnd = p;
  *taken = true;
  return orm::kOk;
}

}  // namespace table
