// Moving a cursor: next, prior, current, relative, the counting probe,
// beginning, end, bookmarks and position copies.
//
// `position` is the end of the current record; `recordNumber` counts the
// records passed by stepping and is handed to the filter evaluator; `atEnd`
// says the cursor stands after the last record; a pending status set by the
// engine is returned by current record and makes the next step deliver the
// line that ends at the position again.
#include <algorithm>
#include <cstring>

#include "orm/result_codes.h"
#include "table/block_lines.h"
#include "table/filter_eval.h"
#include "table/fixed_records.h"
#include "table/navigation.h"
#include "table/record_text.h"

namespace table {
namespace {

using orm::TableCursor;

bool Skipped(uint16_t code) {
  return code == orm::kRecordRejected || code == orm::kRecordSkipped;
}

void ClearProperties(orm::RecordProperties* props) {
  if (props == nullptr) return;
  props->word0 = 0;
  props->word8 = 0;
  props->word10 = 0;
}

// True when no record starts at `offset`.
bool AtRecordsEnd(orm::TextFile* file, uint32_t offset) {
  return offset >= RecordsEnd(file);
}

bool Quoting(const TableCursor* cursor) {
  return cursor->csv != 0 && cursor->delimiter != 0;
}

// The length of the record that ends at `offset`. A line that lies in one
// block is stepped over with one search, and the line found is remembered
// for the read of it that follows; `lineEnd`, when given, receives its
// first CR or LF (kLineEndUnknown when the general walk took the step).
// Like the quick read, this is for the driver's own translation: a cursor
// whose translation is replaced reads and steps over every line the
// general way.
[[gnu::always_inline]] inline uint16_t BackOverRecord(TableCursor* cursor, uint32_t offset, uint16_t* length,
                                                      uint32_t* lineEnd = nullptr) {
  orm::TextFile* file = cursor->textFile;
  if (lineEnd != nullptr) *lineEnd = kLineEndUnknown;
  if (!Quoting(cursor) && cursor->ops->translateLine == TranslateLine) {
    RecordsEnd(file);  // worked out, when it must be, before any block is pinned, as the general walk does
    uint32_t found = 0;
    bool taken = false;
    const uint16_t code =
        PrevLineInBlock(file, offset, std::min(cursor->firstRecord, offset), length, &found, &taken);
    if (code != orm::kOk) return code;
    if (taken) {
      cursor->backLineStart = offset - *length;
      cursor->backLineEnd = found;
      cursor->backLineChanges = file->changeCount;
      cursor->backLineSize = file->dataSize;
      cursor->backLineKnown = 1;
      if (lineEnd != nullptr) *lineEnd = found;
      return orm::kOk;
    }
  }
  return PrevRecordLength(cursor, offset, length);
}

// The first CR or LF of the line at `offset`, when a walk back has just
// found it.
uint32_t KnownLineEnd(const TableCursor* cursor, uint32_t offset) {
  const orm::TextFile* file = cursor->textFile;
  if (cursor->backLineKnown && cursor->backLineStart == offset &&
      cursor->backLineChanges == file->changeCount && cursor->backLineSize == file->dataSize)
    return cursor->backLineEnd;
  return kLineEndUnknown;
}

// True when the last step back, remembered, started at `offset`.
bool StepRemembered(const TableCursor* cursor, uint32_t offset) {
  const orm::TextFile* file = cursor->textFile;
  return cursor->stepLength != 0 && cursor->stepFrom == offset && cursor->stepChanges == file->changeCount &&
         cursor->stepDataSize == file->dataSize && cursor->stepFirst == cursor->firstRecord;
}

// Steps back over the record that ends at `offset`, known not to be the
// one remembered, and remembers it.
uint16_t StepBackAfresh(TableCursor* cursor, uint32_t offset, uint16_t* length, uint32_t* lineEnd) {
  const uint16_t code = BackOverRecord(cursor, offset, length, lineEnd);
  if (code != orm::kOk) return code;
  const orm::TextFile* file = cursor->textFile;
  cursor->stepFrom = offset;
  cursor->stepLength = *length;
  cursor->stepChanges = file->changeCount;
  cursor->stepDataSize = file->dataSize;
  cursor->stepFirst = cursor->firstRecord;
  return orm::kOk;
}

// The length of the record that ends at `offset`; the last answer is kept
// until a block changes, the data grows or the first record moves.
uint16_t RecordBefore(TableCursor* cursor, uint32_t offset, uint16_t* length, uint32_t* lineEnd) {
  if (StepRemembered(cursor, offset)) {
    *length = cursor->stepLength;
    *lineEnd = kLineEndUnknown;
    return orm::kOk;
  }
  return StepBackAfresh(cursor, offset, length, lineEnd);
}

// Steps back one record; `lineEnd` receives the first CR or LF of the line
// stepped onto when the step found it.
uint16_t StepBack(TableCursor* cursor, uint32_t* lineEnd) {
  uint16_t length = 0;
  uint16_t code = RecordBefore(cursor, static_cast<uint32_t>(cursor->position), &length, lineEnd);
  if (code != orm::kOk) return code;
  cursor->position -= length;
  --cursor->recordNumber;
  return orm::kOk;
}

// The bytes of the line buffer a translation may look at: the record image,
// and under a field map every piece of the line the map gathers.
[[gnu::always_inline]] inline uint32_t LineExtent(const TableCursor* cursor) {
  uint32_t extent = RecordImageLength(cursor);
  if (cursor->recordLength > extent) extent = cursor->recordLength;
  for (uint16_t i = 0; i < cursor->mapCount; ++i) {
    const uint32_t end =
        static_cast<uint32_t>(cursor->mapPieces[i].sourceOffset) + cursor->mapPieces[i].length;
    if (end > extent) extent = end;
  }
  return extent;
}

// True when the delimited line in one block is a whole record that the
// translation copies as it stands: not a CSV line whose quoted field goes
// on in the next line, nor one that does not fit the image and is rebuilt
// field by field.
bool TranslatesAsCopy(const TableCursor* cursor, const BlockLine& line, uint32_t offset, uint32_t end) {
  if (cursor->csv == 0) return true;
  const uint32_t length = line.length;
  const bool ended = length > 0 && (line.text[length - 1] == '\r' || line.text[length - 1] == '\n');
  if (!ended || length > RecordImageLength(cursor)) return false;
  if (Quoting(cursor) && offset + length < end &&
      std::count(line.text, line.text + length, cursor->delimiter) % 2 != 0)
    return false;
  return true;
}

// Reads the record at `offset` as ReadRecordAt does. `move` also takes,
// for a read without a record buffer and without filters, a line in one
// block by its length alone, without copying it (the line buffer is filled
// by every read that looks at it). `lineEnd` is the line's first CR or LF
// when a walk back has just found it, else kLineEndUnknown.
template <bool move>
[[gnu::always_inline]] inline uint16_t ReadAtInPlace(TableCursor* cursor, uint32_t offset, uint32_t lineEnd,
                                                     void* record, uint16_t* length, int32_t recordsBefore,
                                                     orm::RecordProperties* props) {
  orm::TextFile* file = cursor->textFile;
  const uint32_t extent = LineExtent(cursor);
  uint16_t code = EnsureLineBuffer(file, extent);
  if (code != orm::kOk) return code;
  const bool quick = cursor->filterState == 0 && cursor->ops->translateLine == TranslateLine &&
                     (record != nullptr ? cursor->mapCount == 0 : move && !Quoting(cursor));
  if (quick) {
    const uint32_t end = RecordsEnd(file);
    BlockLine line{};
    if ((code = LineInBlock(file, offset, end, lineEnd, &line)) != orm::kOk) {
      std::memset(file->buffer, ' ', extent);
      return code;
    }
    if (line.whole) {
      if (record == nullptr) {
        *length = static_cast<uint16_t>(line.length);
        ClearProperties(props);
        return orm::kOk;
      }
      if (cursor->fixedFormat && !Quoting(cursor)) {
        // The line, then blanks up to the record's length, as the
        // translation would make it.
        auto* image = static_cast<char*>(record);
        const uint16_t recordLength = cursor->recordLength;
        if (line.length < recordLength) {
          std::memcpy(image, line.text, line.length);
          std::memset(image + line.length, ' ', recordLength - line.length);
        } else {
          std::memcpy(image, line.text, recordLength);
        }
        EndFixedImage(cursor, image, line.length);
        *length = static_cast<uint16_t>(line.length);
        ClearProperties(props);
        return orm::kOk;
      }
      if (!cursor->fixedFormat && TranslatesAsCopy(cursor, line, offset, end)) {
        // The translation reads the line's own bytes only: it may read
        // them in the block.
        if ((code = TranslateLine(cursor, line.text, record, static_cast<uint16_t>(line.length))) != orm::kOk)
          return code;
        *length = static_cast<uint16_t>(line.length);
        ClearProperties(props);
        return orm::kOk;
      }
    }
  }
  // The line buffer holds the line, then blanks up to the extent.
  if ((code = ReadRecordText(cursor, offset, length)) != orm::kOk) {
    std::memset(file->buffer, ' ', extent);
    return code;
  }
  if (*length < extent) std::memset(file->buffer + *length, ' ', extent - *length);
  if (record != nullptr &&
      (code = cursor->ops->translateLine(cursor, file->buffer, record, *length)) != orm::kOk)
    return code;
  ClearProperties(props);
  if (cursor->filterState == 0) return orm::kOk;
  return EvaluateFilters(cursor, record, *length, recordsBefore);
}

template <bool move>
[[gnu::noinline]] uint16_t ReadAtByCall(TableCursor* cursor, uint32_t offset, uint32_t lineEnd, void* record,
                                        uint16_t* length, int32_t recordsBefore,
                                        orm::RecordProperties* props) {
  return ReadAtInPlace<move>(cursor, offset, lineEnd, record, length, recordsBefore, props);
}

// The same read; a fixed record's copy is short enough to be made in the
// move itself, a delimited line's translation is called either way.
template <bool move>
[[gnu::always_inline]] inline uint16_t ReadAt(TableCursor* cursor, uint32_t offset, uint32_t lineEnd,
                                              void* record, uint16_t* length, int32_t recordsBefore,
                                              orm::RecordProperties* props) {
  if (cursor->fixedFormat)
    return ReadAtInPlace<move>(cursor, offset, lineEnd, record, length, recordsBefore, props);
  return ReadAtByCall<move>(cursor, offset, lineEnd, record, length, recordsBefore, props);
}

}  // namespace

uint16_t ReadRecordAt(TableCursor* cursor, uint32_t offset, void* record, uint16_t* length,
                      int32_t recordsBefore, orm::RecordProperties* props) {
  return ReadAt<false>(cursor, offset, KnownLineEnd(cursor, offset), record, length, recordsBefore, props);
}

uint16_t NextRecord(TableCursor* cursor, uint16_t, void* record, orm::RecordProperties* props) {
  // The records start after a byte-order mark and a header line.
  if (cursor->position >= 0 && static_cast<uint32_t>(cursor->position) < cursor->firstRecord)
    cursor->position = static_cast<int32_t>(cursor->firstRecord);
  for (;;) {
    if (AtRecordsEnd(cursor->textFile, static_cast<uint32_t>(cursor->position))) {
      cursor->pendingStatus = 0;
      cursor->atEnd = 1;
      return orm::kEndOfTable;
    }
    uint32_t lineEnd = kLineEndUnknown;
    if (cursor->pendingStatus != 0 && !BeforeFirstRecord(cursor)) {
      uint16_t code = StepBack(cursor, &lineEnd);
      if (code != orm::kOk) return code;
    }
    cursor->pendingStatus = 0;
    const auto offset = static_cast<uint32_t>(cursor->position);
    if (lineEnd == kLineEndUnknown) lineEnd = KnownLineEnd(cursor, offset);
    uint16_t length = 0;
    uint16_t code = ReadAt<true>(cursor, offset, lineEnd, record, &length, cursor->recordNumber, props);
    if (code != orm::kOk && !Skipped(code)) return code;
    ++cursor->recordNumber;
    cursor->position += length;
    if (code == orm::kOk) {
      // Records appended after the cursor reached the end make it stand on
      // a record again.
      cursor->atEnd = 0;
      return orm::kOk;
    }
  }
}

// From the end, the first step back lands on the start of the last record,
// which is then read; elsewhere a second step is needed. A table of one
// record therefore delivers it from the end too. The first of the two steps
// is most often the one the last move made, remembered: only the second
// walks back over a line, and the read after it takes the line end found.
uint16_t PriorRecord(TableCursor* cursor, uint16_t, void* record, orm::RecordProperties* props) {
  cursor->pendingStatus = 0;
  for (;;) {
    if (BeforeFirstRecord(cursor)) break;
    uint32_t lineEnd = kLineEndUnknown;
    uint16_t code = orm::kOk;
    if (!cursor->atEnd && StepRemembered(cursor, static_cast<uint32_t>(cursor->position))) {
      cursor->position -= cursor->stepLength;
      --cursor->recordNumber;
      if (BeforeFirstRecord(cursor)) break;
      // The step from here is not the one remembered, which ends further on.
      uint16_t length = 0;
      if ((code = StepBackAfresh(cursor, static_cast<uint32_t>(cursor->position), &length, &lineEnd)) !=
          orm::kOk)
        return code;
      cursor->position -= length;
      --cursor->recordNumber;
    } else {
      if ((code = StepBack(cursor, &lineEnd)) != orm::kOk) return code;
      if (!cursor->atEnd) {
        if (BeforeFirstRecord(cursor)) break;
        if ((code = StepBack(cursor, &lineEnd)) != orm::kOk) return code;
      }
    }
    cursor->atEnd = 0;
    const auto offset = static_cast<uint32_t>(cursor->position);
    if (lineEnd == kLineEndUnknown) lineEnd = KnownLineEnd(cursor, offset);
    uint16_t length = 0;
    code = ReadAt<true>(cursor, offset, lineEnd, record, &length, cursor->recordNumber, props);
    if (code != orm::kOk && !Skipped(code)) return code;
    ++cursor->recordNumber;
    cursor->position += length;
    if (code == orm::kOk) return orm::kOk;
  }
  cursor->recordNumber = 0;
  cursor->position = 0;
  return orm::kBeginOfTable;
}

uint16_t CurrentRecord(TableCursor* cursor, uint16_t, void* record, orm::RecordProperties* props) {
  if (cursor->pendingStatus != 0) return cursor->pendingStatus;
  if (cursor->textFile->dataSize == 0 ||
      (cursor->firstRecord != 0 && RecordsEnd(cursor->textFile) <= cursor->firstRecord)) {
    cursor->position = cursor->recordNumber = 0;
    return orm::kEndOfTable;
  }
  if (BeforeFirstRecord(cursor)) {
    cursor->position = cursor->recordNumber = 0;
    return orm::kBeginOfTable;
  }
  if (cursor->atEnd) return orm::kEndOfTable;
  uint16_t length = 0;
  uint32_t lineEnd = kLineEndUnknown;
  uint16_t code = BackOverRecord(cursor, static_cast<uint32_t>(cursor->position), &length, &lineEnd);
  if (code != orm::kOk) return code;
  const uint32_t offset = static_cast<uint32_t>(cursor->position) - length;
  if (lineEnd == kLineEndUnknown) lineEnd = KnownLineEnd(cursor, offset);
  return ReadAt<true>(cursor, offset, lineEnd, record, &length, cursor->recordNumber - 1, props);
}

uint16_t RelativeRecord(TableCursor* cursor, int32_t count, uint16_t lock, void* record,
                        orm::RecordProperties* props, uint16_t, uint16_t) {
  if (BeforeFirstRecord(cursor) && count < 0) {
    cursor->position = cursor->recordNumber = 0;
    return orm::kBeginOfTable;
  }
  if (count > 0 && AtRecordsEnd(cursor->textFile, static_cast<uint32_t>(cursor->position)))
    return orm::kEndOfTable;
  const int64_t steps = count < 0 ? -static_cast<int64_t>(count) : count;
  for (int64_t i = 0; i < steps; ++i) {
    uint16_t code =
        count < 0 ? PriorRecord(cursor, 0, nullptr, nullptr) : NextRecord(cursor, 0, nullptr, nullptr);
    if (code != orm::kOk) return code;
  }
  if (count != 0 && lock == 0 && record == nullptr && props == nullptr) return orm::kOk;
  return CurrentRecord(cursor, lock, record, props);
}

uint16_t CountMoves(TableCursor* cursor, int32_t count, void* record, uint16_t* moved) {
  *moved = 0;
  if (BeforeFirstRecord(cursor) && count < 0) {
    cursor->position = cursor->recordNumber = 0;
    return orm::kBeginOfTable;
  }
  if (count > 0 && AtRecordsEnd(cursor->textFile, static_cast<uint32_t>(cursor->position)))
    return orm::kEndOfTable;
  const int32_t position = cursor->position;
  const int32_t recordNumber = cursor->recordNumber;
  const uint16_t atEnd = cursor->atEnd;
  const uint16_t pending = cursor->pendingStatus;
  uint16_t code = orm::kOk;
  if (count == 0) {
    code = CurrentRecord(cursor, 0, record, nullptr);
  } else {
    const int64_t steps = count < 0 ? -static_cast<int64_t>(count) : count;
    for (int64_t i = 0; i < steps; ++i) {
      code = count < 0 ? PriorRecord(cursor, 0, record, nullptr) : NextRecord(cursor, 0, record, nullptr);
      if (code != orm::kOk) break;
      if (*moved < 0xFFFF) ++*moved;
    }
  }
  cursor->position = position;
  cursor->recordNumber = recordNumber;
  cursor->atEnd = atEnd;
  cursor->pendingStatus = pending;
  return code;
}

uint16_t InitRecord(TableCursor* cursor, void* record) {
  if (record != nullptr) std::memset(record, ' ', RecordImageLength(cursor));
  return orm::kOk;
}

uint16_t SetToBeginning(TableCursor* cursor) {
  cursor->recordNumber = 0;
  cursor->position = 0;
  cursor->pendingStatus = 0;
  cursor->atEnd = 0;
  return orm::kOk;
}

uint16_t SetToEnd(TableCursor* cursor) {
  cursor->position = static_cast<int32_t>(RecordsEnd(cursor->textFile));
  cursor->pendingStatus = 0;
  cursor->atEnd = 1;
  return orm::kOk;
}

uint16_t TakePosition(TableCursor* cursor, TableCursor* other) {
  if (other == nullptr || other->textFile != cursor->textFile) return orm::kOtherTable;
  cursor->position = other->position;
  cursor->pendingStatus = other->pendingStatus;
  cursor->atEnd = other->atEnd;
  return orm::kOk;
}

uint16_t GetBookmark(TableCursor* cursor, orm::Bookmark* out) {
  out->pendingStatus = cursor->pendingStatus;
  out->position = cursor->position;
  out->atEnd = cursor->atEnd;
  return orm::kOk;
}

uint16_t SetToBookmark(TableCursor* cursor, const orm::Bookmark* bookmark) {
  cursor->pendingStatus = bookmark->pendingStatus;
  cursor->position = bookmark->position;
  cursor->atEnd = bookmark->atEnd;
  return orm::kOk;
}

uint16_t CompareBookmarks(TableCursor*, const orm::Bookmark* a, const orm::Bookmark* b, int16_t* out) {
  const auto first = static_cast<uint32_t>(a->position.get());
  const auto second = static_cast<uint32_t>(b->position.get());
  *out = first < second ? -1 : (first == second ? 0 : 1);
  return orm::kOk;
}

}  // namespace table
