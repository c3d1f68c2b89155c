// The four block operations through which the engine's cache reads and
// writes a text file.
//
// Reads accept a short last block and pad it with blanks. Writes keep one
// Ctrl-Z directly behind the last byte of data (none in a table whose lines
// end in LF alone, which stays a plain text file): the block in which the byte
// after the data falls is written up to the data and the mark; a block that
// lies wholly beyond it holds no data and is not written, so that bytes
// beyond the data never reach the file and never become data at the next
// open (also when the data ends exactly at a block boundary, where the block
// after the data then gets just the mark).
//
// The file on disk never ends inside a line. A write that takes the file
// past what it held goes up to the last line end among its bytes and puts
// the mark behind it; the bytes of the unfinished line wait in the text
// file's pending bytes and go out in front of the next write that reaches
// further, which the cache makes in ascending order. A process killed at any
// moment thus leaves whole lines, and a block read back from the file sees
// the pending bytes laid over it. A write that fails leaves the file as it
// was before: what it added is cut off again and the mark put back, and the
// cache keeps the block modified for the next try.
//
// Every read of the file and every write first checks that the file is still
// the one opened and no shorter than the data it holds (one fstat); the
// runs of one write-back of the cache, which go out back to back, share the
// check made before the first of them. A run goes out in one write together
// with the unfinished line before it and the end mark.
#include <algorithm>
#include <cstring>

#include "binding/bound_services.h"
#include "orm/result_codes.h"
#include "textfile/text_file.h"
#include "textfile/text_file_errors.h"

namespace textfile {
namespace {

using orm::TextFile;

constexpr uint16_t kMaxTransferBlocks = 15;
constexpr uint32_t kMaxPiece = 0xF000;  // bytes of one file write, a 16-bit count

int32_t BlockOffset(uint32_t block) {
  return static_cast<int32_t>((block - 1) * orm::kBlockSize);
}

uint16_t Fail(TextFile* file, uint16_t code) {
  RecordError(file, code);
  return code;
}

// Reads count blocks from `first`; `shortAllowed` says whether fewer bytes
// than asked are acceptable (the rest is then filled with blanks).
uint16_t ReadRange(TextFile* file, uint32_t first, void* buffer, uint16_t count, bool shortAllowed) {
  if (first == 0 || count == 0 || count > kMaxTransferBlocks) return Fail(file, orm::kReadFailed);
  uint16_t code = CheckUnderneath(file);
  if (code != orm::kOk) return Fail(file, code);
  const uint32_t start = static_cast<uint32_t>(BlockOffset(first));
  const uint16_t wanted = static_cast<uint16_t>(count * orm::kBlockSize);
  const uint32_t pendingEnd = file->diskSize + file->pendingLength;
  const bool overPending = file->pendingLength != 0 && start < pendingEnd && start + wanted > file->diskSize;
  int32_t at = 0;
  uint16_t done = 0;
  if (host::EngFileSeek(file->handle, BlockOffset(first), 0, &at) != orm::kOk ||
      host::EngFileRead(file->handle, buffer, wanted, &done) != orm::kOk ||
      (done < wanted && !shortAllowed && !overPending))
    return Fail(file, orm::kReadFailed);
  auto* bytes = static_cast<char*>(buffer);
  std::memset(bytes + done, ' ', wanted - done);
  if (overPending) {
    const uint32_t from = std::max(start, file->diskSize);
    const uint32_t to = std::min(start + wanted, pendingEnd);
    std::memcpy(bytes + (from - start), file->pending + (from - file->diskSize), to - from);
  }
  // Bytes read anew may differ from what was worked out from them before.
  ++file->changeCount;
  return orm::kOk;
}

// Tables whose lines end in LF alone get no end mark.
bool UsesEndMark(const TextFile* file) {
  return !file->noEndMark;
}

// Writes bytes at the file's current position, in pieces of a 16-bit count.
bool Put(TextFile* file, const char* bytes, uint32_t count) {
  for (uint32_t done = 0; done < count;) {
    const auto piece = static_cast<uint16_t>(std::min(count - done, kMaxPiece));
    uint16_t written = 0;
    if (host::EngFileWrite(file->handle, bytes + done, piece, &written) != orm::kOk || written != piece)
      return false;
    done += piece;
  }
  return true;
}

// Byte ranges written back to back by one write.
struct Pieces {
  const void* bytes[3];
  uint32_t counts[3];
  uint16_t used = 0;

  void Add(const void* from, uint32_t count) {
    if (count == 0) return;
    bytes[used] = from;
    counts[used++] = count;
  }
};

// Writes the pieces from `offset` in one call; an engine without that
// service gets a seek and a write of each piece.
bool WriteAt(TextFile* file, uint32_t offset, const Pieces& pieces) {
  const uint16_t code = host::EngFileWriteAt(file->handle, offset, pieces.bytes, pieces.counts, pieces.used);
  if (code != orm::kMissingOrdinal) return code == orm::kOk;
  int32_t at = 0;
  if (host::EngFileSeek(file->handle, static_cast<int32_t>(offset), 0, &at) != orm::kOk) return false;
  for (uint16_t i = 0; i < pieces.used; ++i)
    if (!Put(file, static_cast<const char*>(pieces.bytes[i]), pieces.counts[i])) return false;
  return true;
}

// After a failed write: the file is cut back to the data it held, with the
// mark behind it when it had one.
void RestoreFile(TextFile* file, bool hadMark) {
  int32_t at = 0;
  if (host::EngFileTruncate(file->handle, file->diskSize) != orm::kOk) return;
  file->fileLength = file->diskSize;
  static constexpr char kMark = static_cast<char>(orm::kEndOfFileMark);
  if (hadMark && host::EngFileSeek(file->handle, static_cast<int32_t>(file->diskSize), 0, &at) == orm::kOk &&
      Put(file, &kMark, 1))
    file->fileLength = file->diskSize + 1;
}

bool EnsurePending(TextFile* file, uint32_t length) {
  if (length <= file->pendingCapacity) return true;
  const uint32_t capacity = std::max<uint32_t>(length, 2 * file->pendingCapacity);
  auto* grown = static_cast<char*>(host::EngAlloc(1, capacity));
  if (grown == nullptr) return false;
  if (file->pendingLength != 0) std::memcpy(grown, file->pending, file->pendingLength);
  host::EngFree(file->pending);
  file->pending = grown;
  file->pendingCapacity = capacity;
  return true;
}

// Offset just after the last CR or LF of bytes[0, count) (which begin at
// `base`), or 0 when there is none.
uint32_t AfterLastLineEnd(const char* bytes, uint32_t count, uint32_t base) {
  const auto* cr = static_cast<const char*>(memrchr(bytes, '\r', count));
  const auto* lf = static_cast<const char*>(memrchr(bytes, '\n', count));
  const char* last = cr == nullptr ? lf : (lf == nullptr || cr > lf ? cr : lf);
  return last == nullptr ? 0 : base + static_cast<uint32_t>(last - bytes) + 1;
}

// Writes the part of count blocks from `first` that holds data, and the
// end mark when the byte after the data falls into the range.
uint16_t WriteRange(TextFile* file, uint32_t first, void* buffer, uint16_t count) {
  if (first == 0 || count == 0 || count > kMaxTransferBlocks) return Fail(file, orm::kWriteFailed);
  const uint32_t dataBlock = file->dataSize / orm::kBlockSize + 1;  // holds the byte after the data
  const uint32_t last = first + count - 1;
  if (dataBlock < first) return orm::kOk;  // wholly beyond the data
  // One check for the runs of one write-back, which go out back to back; a
  // write outside one (or an engine that cannot tell) is checked alone.
  uint32_t pass = 0;
  if (host::EngCacheWritePass(file->cacheId, &pass) != orm::kOk) pass = 0;
  if (pass == 0 || pass != file->checkedPass) {
    uint16_t code = CheckUnderneath(file);
    if (code != orm::kOk) return Fail(file, code);
    file->checkedPass = pass;
  }
  // Data dropped from the end (end marks or a stray line end after the last
  // record) is no longer part of what the file is to hold.
  if (file->dataSize < file->diskSize) {
    file->diskSize = file->dataSize;
    file->pendingLength = 0;
  }

  const auto* bytes = static_cast<const char*>(buffer);
  const auto start = static_cast<uint32_t>(BlockOffset(first));
  const bool endsData = dataBlock <= last;
  const uint32_t end = endsData ? file->dataSize : start + count * orm::kBlockSize;
  const uint32_t disk = file->diskSize;
  const uint32_t pendingEnd = disk + file->pendingLength;
  // The unfinished bytes between the file's end and this range must be at
  // hand; they are not when an earlier range failed to be written.
  if (start > pendingEnd) return Fail(file, orm::kWriteFailed);

  // How far the file can now hold whole lines.
  uint32_t cut = disk;
  if (endsData) {
    cut = end;
  } else if (end > disk) {
    const uint32_t from = std::max(start, disk);
    cut = AfterLastLineEnd(bytes + (from - start), end - from, from);
    if (cut == 0 && start > disk) cut = AfterLastLineEnd(file->pending, start - disk, disk);
    if (cut == 0) cut = disk;
  }
  cut = std::max(cut, disk);
  // The bytes left over wait for the next write; without room for them the
  // range goes out whole, ending inside a line as it may.
  const uint32_t keepEnd = endsData ? cut : std::max(end, pendingEnd);
  if (keepEnd > cut && !EnsurePending(file, keepEnd - cut)) cut = end;

  // What goes out: the bytes from the file's end (or the range's start, when
  // the range begins inside the data on disk) up to the cut; a range lying
  // within that data goes out up to its own end.
  const bool mark = UsesEndMark(file);
  const bool hadMark = file->fileLength > disk;
  const uint32_t writeFrom = std::min(start, disk);
  const uint32_t writeTo = cut > disk ? cut : std::min(end, disk);
  const bool atEnd = writeTo >= disk;
  const bool putMark = mark && atEnd && (writeTo > disk || endsData || hadMark);
  if (writeTo > writeFrom || putMark) {
    static constexpr char kMark = static_cast<char>(orm::kEndOfFileMark);
    Pieces out;
    if (start > disk) out.Add(file->pending, std::min(start, writeTo) - disk);
    // The mark goes out with the bytes when the range has room for it: the
    // byte after them is lent for the write and given back.
    const bool markInRange = putMark && writeTo > start && writeTo - start < count * orm::kBlockSize;
    char* after = nullptr;
    char lent = 0;
    if (markInRange) {
      after = static_cast<char*>(buffer) + (writeTo - start);
      lent = *after;
      *after = kMark;
      out.Add(bytes, writeTo - start + 1);
    } else {
      if (writeTo > start) out.Add(bytes, writeTo - start);
      if (putMark) out.Add(&kMark, 1);
    }
    bool ok = WriteAt(file, writeFrom, out);
    if (markInRange) *after = lent;
    const uint32_t length = atEnd ? writeTo + (putMark ? 1 : 0) : file->fileLength;
    // Anything the file held beyond its new end would become data.
    if (ok && file->fileLength > length) ok = host::EngFileTruncate(file->handle, length) == orm::kOk;
    if (!ok) {
      RestoreFile(file, hadMark);
      return Fail(file, orm::kWriteFailed);
    }
    file->fileLength = length;
    file->unsynced = 1;
  }

  // The pending bytes now begin at the cut: what is kept of the old ones,
  // then this range's bytes beyond the cut.
  if (keepEnd > cut) {
    if (pendingEnd > cut) std::memmove(file->pending, file->pending + (cut - disk), pendingEnd - cut);
    const uint32_t from = std::max(start, cut);
    if (end > from) std::memcpy(file->pending + (from - cut), bytes + (from - start), end - from);
    file->pendingLength = keepEnd - cut;
  } else {
    file->pendingLength = 0;
  }
  file->diskSize = std::max(disk, cut);
  if (endsData) file->endBlock = dataBlock;
  return orm::kOk;
}

constexpr uint64_t kFirstReserveStep = uint64_t{orm::kBlockSize} * 16;

uint64_t RoundUp(uint64_t value, uint64_t step) {
  return (value + step - 1) / step * step;
}

// How much room one reservation takes ahead for a file that is to hold
// `needed` bytes: a power of two from 64 KiB to 8 MiB, at most a quarter of
// it.
uint64_t ReserveStep(uint64_t needed) {
  constexpr uint64_t kLargestStep = uint64_t{8} << 20;
  uint64_t step = kFirstReserveStep;
  while (step < kLargestStep && step * 4 <= needed) step *= 2;
  return step;
}

}  // namespace

uint16_t ReadBlock(TextFile* file, uint32_t block, void* buffer) {
  return ReadRange(file, block, buffer, 1, block == file->endBlock);
}

uint16_t ReadBlocks(TextFile* file, uint32_t first, void* buffer, uint16_t count) {
  return ReadRange(file, first, buffer, count, true);
}

uint16_t WriteBlock(TextFile* file, uint32_t block, void* buffer) {
  return WriteRange(file, block, buffer, 1);
}

uint16_t WriteBlocks(TextFile* file, uint32_t first, void* buffer, uint16_t count) {
  return WriteRange(file, first, buffer, count);
}

uint16_t CheckUnderneath(TextFile* file) {
  uint32_t size = 0;
  uint16_t gone = 0;
  // An engine that cannot tell leaves the file unchecked.
  if (host::EngFileStatus(file->handle, &size, &gone) != orm::kOk) return orm::kOk;
  if (gone != 0) return orm::kFileReplaced;
  if (size < file->diskSize) return orm::kFileShrunk;
  return orm::kOk;
}

uint16_t PrepareAppend(TextFile* file, uint32_t newSize) {
  // Whole blocks, the end mark's byte included; room is reserved a run of
  // blocks at a time, and the file checked with it, so that an insert of a
  // short record mostly makes no system call at all. (Every write checks
  // the file again before it writes.) The run grows with the file, from
  // 64 KiB up to 8 MiB at a time, at most a quarter of the size the data
  // reaches, so that a growing file reserves a few times per doubling; when
  // the file system has no room for that, a run of 64 KiB, then the block
  // wanted alone. Close gives back what the data did not take.
  const uint64_t needed = uint64_t{newSize} + 1;
  if (needed <= file->reservedEnd) return orm::kOk;
  uint16_t code = CheckUnderneath(file);
  if (code != orm::kOk) return Fail(file, code);
  const uint64_t wanted = RoundUp(needed, orm::kBlockSize);
  if (wanted > UINT32_MAX) return orm::kOk;
  const uint64_t step = ReserveStep(needed);
  const uint64_t tries[] = {std::min<uint64_t>(RoundUp(needed, step), UINT32_MAX),
                            std::min<uint64_t>(RoundUp(needed, kFirstReserveStep), UINT32_MAX), wanted};
  uint64_t tried = 0;
  for (const uint64_t ahead : tries) {
    if (ahead == tried) continue;
    tried = ahead;
    code = host::EngFileReserve(file->handle, file->reservedEnd,
                                static_cast<uint32_t>(ahead - file->reservedEnd));
    if (code == orm::kOk) {
      file->reservedEnd = static_cast<uint32_t>(ahead);
      return orm::kOk;
    }
    if (code != orm::kNoSpace) return orm::kOk;  // an engine that cannot reserve
  }
  return Fail(file, code);
}

void AbandonAppend(TextFile* file) {
  const uint32_t pendingEnd = file->diskSize + file->pendingLength;
  if (pendingEnd > file->dataSize)
    file->pendingLength = file->dataSize > file->diskSize ? file->dataSize - file->diskSize : 0;
  if (file->diskSize > file->dataSize) {
    const bool hadMark = file->fileLength > file->diskSize;
    file->diskSize = file->dataSize;
    RestoreFile(file, hadMark);
  }
}

}  // namespace textfile
