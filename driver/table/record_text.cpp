// Records as text: their start, their end, the table's line end.
#include "table/record_text.h"

#include <algorithm>
#include <cstring>

#include "orm/result_codes.h"
#include "table/block_pin.h"
#include "table/navigation.h"

namespace table {
namespace {

using orm::TableCursor;
using orm::TextFile;

constexpr uint32_t kLineEndSearch = 65536;  // bytes looked at for the first line end

// When this is false, each line is a record of its own: reading forwards stops after one line, and
// reading backwards needs no delimiter count.
bool Quoting(const TableCursor* cursor) {
  return cursor->csv != 0 && cursor->delimiter != 0;
}

uint32_t CountOf(const char* text, uint32_t count, char c) {
  return static_cast<uint32_t>(std::count(text, text + count, c));
}

}  // namespace

// The answer is kept only once there is data, so a file opened empty is looked at again after its
// first append. A failed pin returns 0 without setting markKnown, and the next call tries again.
uint16_t ByteOrderMark(TextFile* file) {
  if (file->markKnown && file->dataSize != 0) return file->markLength;
  file->markLength = 0;
  if (file->dataSize >= kByteOrderMarkLength) {
    BlockPin pin(file);
    if (pin.Get(1) != orm::kOk) return 0;
    if (std::memcmp(pin.data(), "\xEF\xBB\xBF", kByteOrderMarkLength) == 0)
      file->markLength = kByteOrderMarkLength;
  }
  file->markKnown = file->dataSize != 0;
  return file->markLength;
}

// kLineEndNone also stands for a failed block read or a first line longer than the search. None of
// these is stored, so DataLineEnd searches again next time.
uint16_t FindDataLineEnd(TextFile* file) {
  const uint32_t end = std::min<uint32_t>(file->dataSize, kLineEndSearch);
  BlockPin pin(file);
  for (uint32_t p = ByteOrderMark(file); p < end;) {
    if (pin.Get(BlockOf(p)) != orm::kOk) return kLineEndNone;
    const char* text = pin.data() + InBlock(p);
    const uint32_t available = std::min<uint32_t>(orm::kBlockSize - InBlock(p), end - p);
    const auto* cr = static_cast<const char*>(std::memchr(text, '\r', available));
    // The LF is searched for only before the CR, so one found here stands alone. In "ab\r\ncd" the
    // CR is at 2, the two bytes before it hold no LF, and the CR decides.
    const auto* lf = static_cast<const char*>(std::memchr(text, '\n', cr != nullptr ? cr - text : available));
    if (lf != nullptr) return file->lineEnd = kLineEndLF;
    if (cr != nullptr) {
      const uint32_t after = p + static_cast<uint32_t>(cr - text) + 1;
      if (after >= file->dataSize) return file->lineEnd = kLineEndCR;
      char next = 0;
      if (cr + 1 < text + available) {
        next = cr[1];
      } else {
        // The CR was the last byte of its block, so its LF would open the next one. The pin moves
        // there, and `text` and `cr` must not be used afterwards.
        if (pin.Get(BlockOf(after)) != orm::kOk) return kLineEndNone;
        next = pin.data()[InBlock(after)];
      }
      return file->lineEnd = next == '\n' ? kLineEndCRLF : kLineEndCR;
    }
    p += available;
  }
  return kLineEndNone;
}

std::string_view LineEndText(uint16_t lineEnd) {
  switch (lineEnd) {
    case kLineEndLF:
      return "\n";
    case kLineEndCR:
      return "\r";
    default:
      return "\r\n";
  }
}

void SettleEndMark(TableCursor* cursor) {
  cursor->textFile->noEndMark = TableLineEnd(cursor) == kLineEndLF ? 1 : 0;
}

// Each further line goes into the buffer behind the ones before it, and the delimiter count runs
// on. With delimiter '"', the record 1,"a CR LF b" CR LF has one delimiter after 6 bytes, goes on,
// and ends with two at length 10.
uint16_t ReadRecordText(TableCursor* cursor, uint32_t offset, uint16_t* length) {
  TextFile* file = cursor->textFile;
  uint32_t taken = 0;
  uint32_t delimiters = 0;
  const uint32_t end = RecordsEnd(file);
  for (;;) {
    uint32_t line = 0;
    const uint16_t code = ReadLineInto(file, offset + taken, taken, &line);
    if (code != orm::kOk) return code;
    if (Quoting(cursor)) delimiters += CountOf(file->buffer + taken, line, cursor->delimiter);
    taken += line;
    // An odd count leaves the line end inside a delimited field.
    if (line == 0 || delimiters % 2 == 0 || offset + taken >= end) break;
  }
  *length = static_cast<uint16_t>(taken);
  return orm::kOk;
}

// The parity of the delimiters between the first record and the end of
// the data, counted once for each length of the data.
uint16_t EndParity(TableCursor* cursor, uint32_t* parity) {
  TextFile* file = cursor->textFile;
  const uint32_t end = RecordsEnd(file);
  // The stored key is the end plus one, so a key of 0 matches no length, not even that of empty
  // data.
  if (cursor->endParityOf != end + 1) {
    uint32_t count = 0;
    BlockPin pin(file);
    for (uint32_t p = cursor->firstRecord; p < end;) {
      const uint16_t code = pin.Get(BlockOf(p));
      if (code != orm::kOk) return code;
      const uint32_t available = std::min<uint32_t>(orm::kBlockSize - InBlock(p), end - p);
      count += CountOf(pin.data() + InBlock(p), available, cursor->delimiter);
      p += available;
    }
    cursor->endParity = count % 2;
    cursor->endParityOf = end + 1;
  }
  *parity = cursor->endParity;
  return orm::kOk;
}

uint16_t PrevRecordLength(TableCursor* cursor, uint32_t offset, uint16_t* length) {
  TextFile* file = cursor->textFile;
  // Taking the smaller value keeps the walk back out of the header and mark, and keeps the floor
  // from lying beyond `offset`.
  const uint32_t floor = std::min<uint32_t>(cursor->firstRecord, offset);
  if (!Quoting(cursor)) return PrevLineLength(file, offset, length, floor);
  // A record boundary has an even count of delimiters before it, except
  // the end of the data, which ends the last record whatever its count:
  // from there the record starts where the count since is of the same
  // parity as the whole.
  uint32_t target = 0;
  // For the data a LF "b LF c, the whole count is 1. The last line has none, so the walk goes on
  // to "b and gives length 4; a target of 0 would stop at c.
  if (offset >= RecordsEnd(file)) {
    const uint16_t code = EndParity(cursor, &target);
    if (code != orm::kOk) return code;
  }
  uint32_t total = 0;
  uint32_t delimiters = 0;
  for (;;) {
    uint16_t line = 0;
    uint32_t count = 0;
    const uint16_t code = PrevLineLength(file, offset - total, &line, floor, cursor->delimiter, &count);
    if (code != orm::kOk) return code;
    total += line;
    delimiters += count;
    if (total > orm::kLongLineBuffer) return orm::kLineTooLong;
    // An empty line or reaching the floor also ends the walk, so unbalanced delimiters cannot keep
    // it going.
    if (line == 0 || delimiters % 2 == target || offset - total <= floor) break;
  }
  *length = static_cast<uint16_t>(total);
  return orm::kOk;
}

// The header is read as a record, so it may span several lines in the CSV dialect, and the line
// buffer is overwritten. If that read fails, `firstRecord` stays just after the mark.
uint16_t SettleFirstRecord(TableCursor* cursor) {
  cursor->firstRecord = ByteOrderMark(cursor->textFile);
  if (!cursor->header || cursor->firstRecord >= RecordsEnd(cursor->textFile)) return orm::kOk;
  uint16_t length = 0;
  const uint16_t code = ReadRecordText(cursor, cursor->firstRecord, &length);
  if (code == orm::kOk) cursor->firstRecord += length;
  return code;
}

}  // namespace table
