// Lines that lie whole in one block, found with one search for their line
// end: the quick way of the record reads forwards and backwards. Each
// answers exactly as the general line reading would (line_reader.cpp) and
// leaves the cases it does not take (a line across blocks, end marks, a
// position off a line boundary) to it.
#pragma once

#include <cstdint>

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
uint16_t LineInBlock(orm::TextFile* file, uint32_t offset, uint32_t end, uint32_t lineEnd, BlockLine* out);

// The length of the line that ends at `offset` when the walk back over it
// stays in one block, does not start on end marks and ends above `floor`,
// where the first line starts, or at it; `lineEnd` receives the offset of
// the line's first CR or LF. `taken` false leaves the step to
// PrevLineLength.
uint16_t PrevLineInBlock(orm::TextFile* file, uint32_t offset, uint32_t floor, uint16_t* length,
                         uint32_t* lineEnd, bool* taken);

}  // namespace table
