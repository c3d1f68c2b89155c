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
#include <cstring>

#include "binding/bound_services.h"
#include "orm/result_codes.h"
#include "textfile/text_file.h"
#include "textfile/text_file_errors.h"

namespace textfile {
namespace {

using orm::TextFile;

constexpr uint16_t kMaxTransferBlocks = 15;

int32_t BlockOffset(uint32_t block) {
  return static_cast<int32_t>((block - 1) * orm::kBlockSize);
}

// Reads count blocks from `first`; `shortAllowed` says whether fewer bytes
// than asked are acceptable (the rest is then filled with blanks).
uint16_t ReadRange(TextFile* file, uint32_t first, void* buffer, uint16_t count, bool shortAllowed) {
  if (first == 0 || count == 0 || count > kMaxTransferBlocks) {
    RecordError(file, orm::kReadFailed);
    return orm::kReadFailed;
  }
  const uint16_t wanted = static_cast<uint16_t>(count * orm::kBlockSize);
  int32_t at = 0;
  uint16_t done = 0;
  if (host::EngFileSeek(file->handle, BlockOffset(first), 0, &at) != orm::kOk ||
      host::EngFileRead(file->handle, buffer, wanted, &done) != orm::kOk ||
      (done < wanted && !shortAllowed)) {
    RecordError(file, orm::kReadFailed);
    return orm::kReadFailed;
  }
  std::memset(static_cast<char*>(buffer) + done, ' ', wanted - done);
  return orm::kOk;
}

// Writes the part of count blocks from `first` that holds data, and the
// end mark when the byte after the data falls into the range.
uint16_t WriteRange(TextFile* file, uint32_t first, void* buffer, uint16_t count) {
  if (first == 0 || count == 0 || count > kMaxTransferBlocks) {
    RecordError(file, orm::kWriteFailed);
    return orm::kWriteFailed;
  }
  const uint32_t dataBlock = file->dataSize / orm::kBlockSize + 1;  // holds the byte after the data
  const uint32_t last = first + count - 1;
  if (dataBlock < first) return orm::kOk;  // wholly beyond the data
  uint32_t bytes = count * orm::kBlockSize;
  if (dataBlock <= last) {
    bytes = (dataBlock - first) * orm::kBlockSize + file->dataSize % orm::kBlockSize;
    if (!file->noEndMark) static_cast<uint8_t*>(buffer)[bytes++] = orm::kEndOfFileMark;
    if (bytes == 0) {
      file->endBlock = dataBlock;
      return orm::kOk;
    }
  }
  int32_t at = 0;
  uint16_t done = 0;
  if (host::EngFileSeek(file->handle, BlockOffset(first), 0, &at) != orm::kOk ||
      host::EngFileWrite(file->handle, buffer, static_cast<uint16_t>(bytes), &done) != orm::kOk ||
      done != bytes) {
    RecordError(file, orm::kWriteFailed);
    return orm::kWriteFailed;
  }
  if (dataBlock <= last) file->endBlock = dataBlock;
  return orm::kOk;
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

}  // namespace textfile
