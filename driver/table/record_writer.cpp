// Insert, modify, the byte append beneath them, and the block transfers
// (read records, write records).
//
// Records are only ever appended after the last byte of data, or, in a fixed
// table, rewritten in place by a record of the same length. Every byte moves
// through the block cache, one pinned block at a time.
#include "table/record_writer.h"

#include <algorithm>
#include <cstring>

#include "orm/result_codes.h"
#include "table/block_pin.h"
#include "table/delimited_records.h"
#include "table/navigation.h"

namespace table {
namespace {

using orm::TableCursor;
using orm::TextFile;

constexpr uint32_t kMaxTransfer = 0xFFFF;  // bytes of one transfer, a 16-bit count
constexpr uint16_t kReadOnlyMode = 1;
constexpr uint16_t kRefusedTranslationMode = 1;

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

// A fixed record as it is written: its bytes with CR LF as the last two.
void CopyFixedRecord(const char* record, char* destination, uint16_t length) {
  std::memcpy(destination, record, length);
  destination[length - 2] = '\r';
  destination[length - 1] = '\n';
}

// The length of a delimited line up to and including its first LF, looked
// for within `limit` bytes; 0 when there is none.
uint16_t DelimitedLineLength(const char* line, uint16_t limit) {
  const void* lf = std::memchr(line, '\n', limit);
  return lf == nullptr ? 0 : static_cast<uint16_t>(static_cast<const char*>(lf) - line + 1);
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
  const auto from = static_cast<uint32_t>(cursor->position);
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

  if (cursor->fixedFormat && !cursor->irregularLines) {
    if (RegularRecords(buffer, bytes, length) && end % length == 0) {
      cursor->position = static_cast<int32_t>(from + bytes);
      cursor->atEnd = 0;
      *count = bytes / length;
      return *count < asked ? orm::kEndOfTable : orm::kOk;
    }
    cursor->irregularLines = 1;
  }

  // Whole lines, at most as many as asked. A CR that is the last byte read
  // may have its LF behind it, which the byte beyond the records takes.
  uint32_t walked = 0;
  uint32_t lines = 0;
  while (lines < asked && walked < bytes) {
    const auto* cr = static_cast<const char*>(std::memchr(buffer + walked, '\r', bytes - walked));
    if (cr == nullptr) {
      if (!cut) break;
      walked = bytes;  // the last line of the data
      ++lines;
      break;
    }
    uint32_t next = static_cast<uint32_t>(cr - buffer) + 1;
    if (next < bytes) {
      if (buffer[next] == '\n') ++next;
    } else if (!cut) {
      if ((code = ReadBytes(file, from + next, buffer + next, 1)) != orm::kOk) return code;
      if (buffer[next] == '\n') ++next;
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
    const auto* cr = static_cast<const char*>(std::memchr(record, '\r', length));
    if (cr == nullptr) {
      *count = i;
      return orm::kMalformed;
    }
    uint32_t next = static_cast<uint32_t>(cr - record) + 1;
    if (next < length && record[next] == '\n') ++next;
    at += next;
  }
  return orm::kOk;
}

uint16_t WriteFixedRecords(TableCursor* cursor, uint32_t* count, const void* records, const uint16_t* index) {
  const uint16_t length = RecordImageLength(cursor);
  const auto* area = static_cast<const char*>(records);
  const auto* pointers = static_cast<const char* const*>(records);
  uint32_t done = 0;
  uint32_t collected = 0;
  uint32_t waiting = 0;  // records collected, not yet appended
  uint16_t code = orm::kOk;
  for (uint32_t i = 0; i < *count && code == orm::kOk; ++i) {
    if (collected + length > kMaxTransfer) {
      if ((code = AppendBytes(cursor, cursor->workBlock, static_cast<uint16_t>(collected))) != orm::kOk)
        break;
      done += waiting;
      waiting = collected = 0;
    }
    const char* record = index != nullptr ? pointers[index[i]] : area + static_cast<size_t>(i) * length;
    CopyFixedRecord(record, cursor->workBlock + collected, length);
    collected += length;
    ++waiting;
    if (collected > orm::kBatchFlush) {
      if ((code = AppendBytes(cursor, cursor->workBlock, static_cast<uint16_t>(collected))) != orm::kOk)
        break;
      done += waiting;
      waiting = collected = 0;
    }
  }
  if (code == orm::kOk && collected != 0) {
    code = AppendBytes(cursor, cursor->workBlock, static_cast<uint16_t>(collected));
    if (code == orm::kOk) done += waiting;
  }
  *count = done;
  return code;
}

// The lines are checked first, so that a line without LF appends nothing;
// they are then appended straight from the caller's area, in runs of whole
// lines that fit one transfer.
uint16_t WriteDelimitedLines(TableCursor* cursor, uint32_t* count, const char* lines) {
  const uint16_t limit = RecordImageLength(cursor);
  size_t total = 0;
  for (uint32_t i = 0; i < *count; ++i) {
    const uint16_t length = DelimitedLineLength(lines + total, limit);
    if (length == 0) {
      *count = 0;
      return orm::kMalformed;
    }
    total += length;
  }
  uint32_t done = 0;
  uint32_t waiting = 0;
  size_t runStart = 0;
  size_t at = 0;
  uint16_t code = orm::kOk;
  for (uint32_t i = 0; i < *count; ++i) {
    const uint16_t length = DelimitedLineLength(lines + at, limit);
    if (at + length - runStart > kMaxTransfer) {
      code = AppendBytes(cursor, lines + runStart, static_cast<uint16_t>(at - runStart));
      if (code != orm::kOk) break;
      done += waiting;
      waiting = 0;
      runStart = at;
    }
    at += length;
    ++waiting;
  }
  if (code == orm::kOk && at != runStart) {
    code = AppendBytes(cursor, lines + runStart, static_cast<uint16_t>(at - runStart));
    if (code == orm::kOk) done += waiting;
  }
  *count = done;
  return code;
}

}  // namespace

uint16_t AppendBytes(TableCursor* cursor, const void* data, uint16_t count) {
  TextFile* file = cursor->textFile;
  const auto* bytes = static_cast<const char*>(data);
  const uint32_t start = file->dataSize;
  const uint32_t endBlock = file->endBlock;
  if (count > static_cast<uint32_t>(INT32_MAX) - start) return orm::kOutOfRange;
  if (count != 0) {
    // The file must still be the one opened, and have room for the bytes.
    uint16_t code = textfile::PrepareAppend(file, start + count);
    if (code != orm::kOk) return code;
    // A block that begins at the end of the data holds none of it.
    BlockPin pin(file);
    code = pin.Get(BlockOf(start), InBlock(start) == 0);
    if (code != orm::kOk) return code;
    // The new length holds while the bytes are copied, so that a block the
    // cache writes back meanwhile takes them to the file.
    file->dataSize = start + count;
    file->endBlock = BlockOf(file->dataSize);
    uint32_t done = std::min<uint32_t>(count, orm::kBlockSize - InBlock(start));
    std::memcpy(pin.data() + InBlock(start), bytes, done);
    pin.Release(true);
    while (done < count) {
      if ((code = pin.Get(BlockOf(start + done), true)) != orm::kOk) {
        file->dataSize = start;
        file->endBlock = endBlock;
        textfile::AbandonAppend(file);
        return code;
      }
      const uint32_t take = std::min<uint32_t>(count - done, orm::kBlockSize);
      std::memcpy(pin.data(), bytes + done, take);
      pin.Release(true);
      done += take;
    }
  }
  cursor->position = static_cast<int32_t>(file->dataSize);
  cursor->atEnd = 1;
  return orm::kOk;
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
  if (!cursor->fixedFormat) {
    const uint16_t length = DelimitedLineLength(image, limit);
    if (length == 0) return orm::kInvalidArgument;
    if (!cursor->batchAppend) return AppendBytes(cursor, image, length);
    std::memcpy(cursor->workBlock, image, length);
    return orm::kOk;
  }
  CopyFixedRecord(image, cursor->workBlock, limit);
  return cursor->batchAppend ? orm::kOk : AppendBytes(cursor, cursor->workBlock, limit);
}

uint16_t ModifyRecord(TableCursor* cursor, void* record, uint16_t, uint16_t) {
  if (record == nullptr) return orm::kInvalidArgument;
  if (!cursor->fixedFormat || cursor->mapCount != 0) return orm::kNotPossible;
  if (ReadOnly(cursor)) return orm::kReadOnlyFile;
  if (cursor->position <= 0) return orm::kBeginOfTable;
  // At the end the cursor stands after the last record: none is current.
  if (cursor->atEnd) return orm::kEndOfTable;
  TextFile* file = cursor->textFile;
  const uint16_t length = RecordImageLength(cursor);
  const auto position = static_cast<uint32_t>(cursor->position);
  // The current line is the one that ends at the position; it must be one
  // record long. (Reading from position - length alone would accept the
  // tail of a longer line.)
  uint16_t current = 0;
  uint16_t code = PrevLineLength(file, position, &current);
  if (code != orm::kOk) return code;
  if (current != length) return orm::kNotPossible;
  const uint32_t start = position - length;
  if ((code = ReadRecordAt(cursor, start, nullptr, &current, cursor->recordNumber - 1, nullptr)) != orm::kOk)
    return code;
  if (current != length) return orm::kNotPossible;
  // The record's bytes, then CR LF in place of its last two; the line read
  // just now has left its blocks in the cache.
  if ((code = OverwriteBytes(file, start, static_cast<const char*>(record), length - 2u)) != orm::kOk)
    return code;
  return OverwriteBytes(file, start + length - 2, "\r\n", 2);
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
  cursor->batchAppend = 1;
  cursor->putOffset = 0;
  cursor->putField = 0;
  const uint16_t code = cursor->fixedFormat
                            ? WriteFixedRecords(cursor, count, records, index)
                            : WriteDelimitedLines(cursor, count, static_cast<const char*>(records));
  cursor->batchAppend = 0;
  return code;
}

}  // namespace table
