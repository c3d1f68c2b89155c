// Lines within one block, forwards and backwards, with one search each.
#include "table/block_lines.h"

#include <algorithm>

#include "orm/result_codes.h"
#include "table/block_pin.h"
#include "table/line_end_search.h"

namespace table {

uint16_t LineInBlock(orm::TextFile* file, uint32_t offset, uint32_t end, uint32_t lineEnd, BlockLine* out) {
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

uint16_t PrevLineInBlock(orm::TextFile* file, uint32_t offset, uint32_t floor, uint16_t* length,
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
