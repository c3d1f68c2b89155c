// The text file: one open data file, shared by every cursor that one client
// opens on it.
//
// It owns the engine file handle, the block cache opened over it, the line
// buffer of the record layer, the shared field layout and the language
// driver handle. Data moves between the cache and the file only through the
// four block operations, which keep one Ctrl-Z (26) directly behind the last
// byte of data, except in a table whose lines end in LF alone. The record lives from the first open of a path
// by a client until the release that brings its use count to 0.
#pragma once

#include <cstdint>

#include "orm/records.h"
#include "orm/result_codes.h"
#include "orm/tables.h"

namespace orm {

inline constexpr uint16_t kBlockSize = 4096;
inline constexpr uint16_t kMaxPath = 81;  // characters of a path, 82-byte buffers
inline constexpr uint16_t kPathBuffer = 82;
inline constexpr uint8_t kEndOfFileMark = 26;

// Line ends of a table's lines (TextFile::lineEnd, TableCursor::newLineEnd).
inline constexpr uint16_t kLineEndNone = 0;  // no line end in the data yet
inline constexpr uint16_t kLineEndCRLF = 1;
inline constexpr uint16_t kLineEndCR = 2;
inline constexpr uint16_t kLineEndLF = 3;

// Part of a field layout: the two halves of a field's converter.
struct FieldConverterPair {
  FieldConverterFn parse;
  FieldConverterFn format;
};

// A search for one character in the data bytes [low, high), as made for the
// text file's `changeCount` `changes`: the first (or last) one found is at
// `at`, which is `high` when there is none. high 0: no search made.
struct ByteSearch {
  uint32_t low;
  uint32_t high;
  uint32_t at;
  uint32_t changes;
};

struct TextFile {
  const TextFileOpsTable* ops;  // first: the block cache finds the block operations here
  uint32_t endBlock;            // block (from 1) that holds the end of the file
  uint16_t openMark;
  uint16_t flushing;
  uint16_t useCount;
  char tableName[32];           // base name, upper case
  char path[kPathBuffer];       // path as opened, "txt" added, upper case: the registry key
  char givenPath[kPathBuffer];  // the same path in the caller's letter case, for file operations
  uint16_t reportWord0;
  uint16_t reportBlockSize;  // 4096
  uint16_t reportWord2;
  uint16_t reportWord3;
  uint16_t readOnly;
  uint16_t shareMode;
  uint16_t reportWord6;
  uint16_t tableLevel;  // 1
  uint16_t temporary;
  void* owner;  // EngCurrentContext of the opening client
  // The shared field layout (FieldArrays): the block, which begins with the
  // physical descriptors, and the three arrays after them.
  FieldDesc* fieldLayout;
  FieldDesc* logicalDescs;
  FieldConverterPair* physicalConverters;
  FieldConverterPair* logicalConverters;
  uint16_t layoutCount;  // fields the shared layout was built for
  uint16_t langIsDefault;
  uint32_t langDriver;
  uint16_t ioError;
  uint16_t handle;
  uint8_t cacheId;
  uint16_t cacheBlock;  // pin of the block the record layer holds
  // The block the record layer keeps pinned between reads (null: none), so
  // that lines of one block are read without a pin and an unpin each; its
  // pin is `cacheBlock`.
  char* keptData;
  uint32_t keptBlock;
  // The block appends copy into, kept pinned from one append to the next
  // (null: none) and released modified before any other pin of the file,
  // flush or close, so that the cache writes it back as if each append had
  // released it.
  char* appendData;
  uint32_t appendBlock;
  uint16_t appendPin;
  uint16_t blockSize;  // 4096
  uint32_t dataSize;   // data bytes, a final Ctrl-Z not counted
  uint16_t dirty;
  char* buffer;         // line buffer
  uint16_t bufferSize;  // 4096, or 32768 once replaced
  // Where the records end (the data less end marks and a stray line end
  // after the last line), as worked out for `recordsEndOf` bytes of data;
  // any change of a block makes it be worked out again.
  uint32_t recordsEnd;
  uint32_t recordsEndOf;
  uint16_t recordsEndKnown;
  // Counts the blocks released modified and the reads of blocks from the
  // file: what was worked out from the bytes for an earlier count may no
  // longer hold.
  uint32_t changeCount;
  // The last searches for a line end character in a block's bytes, kept so
  // that lines ending in one kind of line end are not searched for the
  // other kind across the rest of the block once a line.
  ByteSearch crAhead;   // the first CR
  ByteSearch crBehind;  // the last CR
  ByteSearch lfBehind;  // the last LF
  // The first line end of the data (0 while none is known) and the UTF-8
  // byte-order mark at its start; `noEndMark` keeps the Ctrl-Z from being
  // written behind the data (tables whose lines end in LF alone).
  uint16_t lineEnd;
  uint16_t markKnown;
  uint16_t markLength;
  uint16_t noEndMark;
  // What the file on disk holds (text_blocks.cpp): `diskSize` data bytes,
  // ending with a whole line once this driver has written it, followed by
  // the end mark; `fileLength` bytes in all. Bytes written back by the cache
  // whose line is not finished yet wait in `pending` (they follow diskSize).
  uint32_t diskSize;
  uint32_t fileLength;
  uint32_t reservedEnd;  // room on disk reserved up to here
  char* pending;
  uint32_t pendingLength;
  uint32_t pendingCapacity;
  uint16_t writerLock;   // the handle holds the file's writer lock
  uint16_t unsynced;     // written since the last sync
  uint32_t checkedPass;  // the cache's write-back whose runs the file was checked for
};

}  // namespace orm

namespace textfile {

// True when a "." follows the path's last "/": the path names its extension.
bool HasExtension(const char* path);

inline constexpr uint16_t kOpenReadWrite = 0;
inline constexpr uint16_t kOpenReadOnly = 1;

uint16_t TextFileOpen(const char* path, uint16_t openMode, uint16_t shareMode, orm::TextFile** out,
                      uint16_t temporary);
// Writes back every modified block and makes what was written durable.
uint16_t TextFileFlush(orm::TextFile* file);
// Unpins the block kept pinned between reads and the one kept for appends,
// if there are.
void ReleaseKeptBlock(orm::TextFile* file);
// Pins block `block` (from 1) for appending and keeps it pinned: `fresh`
// pins a block past the end without reading it. Any other pin the file
// keeps is ended first. The caller notes the change of the block's bytes
// (dirty, changeCount) as it copies into it.
uint16_t PinAppendBlock(orm::TextFile* file, uint32_t block, bool fresh, char** data);
// The same, answered inline while the block is the one pinned already.
inline uint16_t AppendBlock(orm::TextFile* file, uint32_t block, bool fresh, char** data) {
  if (file->appendData != nullptr && file->appendBlock == block) {
    *data = file->appendData;
    return orm::kOk;
  }
  return PinAppendBlock(file, block, fresh, data);
}
// Ends the append pin, if there is one, marking its block modified.
uint16_t ReleaseAppendBlock(orm::TextFile* file);
uint16_t TextFileRelease(orm::TextFile* file);

// Checks that the file on disk is still the one opened and no shorter than
// what was read or written of it: kFileReplaced or kFileShrunk otherwise.
uint16_t CheckUnderneath(orm::TextFile* file);
// Before an append of the data up to `newSize`: when it enters a block not
// reserved yet, the check above and room reserved on disk for it (and a run
// of blocks after it where there is room), so that a full file system
// answers now rather than at write-back.
uint16_t PrepareAppend(orm::TextFile* file, uint32_t newSize);
// The same, answered inline within the room reserved already.
inline uint16_t PrepareRoom(orm::TextFile* file, uint32_t newSize) {
  return uint64_t{newSize} + 1 <= file->reservedEnd ? orm::kOk : PrepareAppend(file, newSize);
}
// After a failed append has set the data length back: bytes beyond it that
// already reached the file or wait to, are dropped.
void AbandonAppend(orm::TextFile* file);

// The block operations the cache calls; block numbers count from 1.
uint16_t ReadBlock(orm::TextFile* file, uint32_t block, void* buffer);
uint16_t WriteBlock(orm::TextFile* file, uint32_t block, void* buffer);
uint16_t ReadBlocks(orm::TextFile* file, uint32_t first, void* buffer, uint16_t count);
uint16_t WriteBlocks(orm::TextFile* file, uint32_t first, void* buffer, uint16_t count);

}  // namespace textfile
