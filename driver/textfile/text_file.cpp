// Opening, sharing, flushing and releasing text files.
//
// A second open of a path by the client that opened it shares the record
// (use count); another client is refused. The last release ends the block
// cache, closes the file, deletes a temporary table's data and schema files
// and closes a language driver that is not the client's default.
//
// Other processes: an open for writing takes the file's writer lock, so a
// second writer anywhere is refused (0x2405, with the reason recorded in
// the error context); an open for reading takes none, and while a writer is
// at work a line without line end at the very end of the file is not taken
// as data, since it may be the writer's unfinished one. A flush makes what
// was written durable before it answers.
#include <algorithm>
#include <cstring>

#include "binding/bound_services.h"
#include "orm/result_codes.h"
#include "orm/type_codes.h"
#include "textfile/text_file.h"
#include "textfile/text_file_errors.h"

namespace textfile {
namespace {

using orm::TextFile;

constexpr orm::TextFileOpsTable kTextFileOps = {ReadBlock, WriteBlock, ReadBlocks, WriteBlocks};

void UpperCase(char* text) {
  for (; *text != '\0'; ++text)
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

uint16_t MapOpenFailure(uint16_t code) {
  switch (code) {
    case orm::kEngFileNotFound:
      return orm::kNoSchema;
    case orm::kEngAccessDenied:
      return orm::kFileInUse;
    case orm::kEngNotAFile:
      return orm::kNotRegularFile;
    default:
      return code;
  }
}

// Share bits of the open: deny other writers when writing, nothing else
// when only reading.
constexpr uint16_t kShareExclusive = 16;
constexpr uint16_t kShareDenyNone = 0x40;

// Opens the file itself, with the read-only retry when write access is
// refused. On failure the handle is closed and the mapped code returned.
uint16_t OpenHandle(TextFile* file, uint16_t openMode) {
  const uint16_t share = openMode == kOpenReadOnly ? kShareDenyNone : kShareExclusive;
  uint16_t code = host::EngFileOpen(file->givenPath, share, &file->handle, 0);
  if (code == orm::kOk) file->writerLock = openMode == kOpenReadOnly ? 0 : 1;
  if (code == orm::kEngAccessDenied) {
    code = host::EngFileOpenReadOnly(file->givenPath, 16, &file->handle, 0);
    if (code == orm::kOk) {
      if (openMode == kOpenReadOnly) {
        file->readOnly = 1;
      } else {
        host::EngFileClose(file->handle);
        code = orm::kReadOnlyFile;
      }
    }
  }
  return MapOpenFailure(code);
}

constexpr uint32_t kLongestLine = 32768;  // no line the record layer reads is longer

// A writer elsewhere is still writing the last line: the data ends after
// the line end before it. The look back stops where no line can be longer.
uint16_t DropUnfinishedLine(TextFile* file) {
  char chunk[512];
  uint32_t end = file->dataSize;
  const uint32_t floor = end > kLongestLine ? end - kLongestLine : 0;
  while (end > floor) {
    const uint32_t take = std::min<uint32_t>(sizeof chunk, end - floor);
    int32_t at = 0;
    uint16_t done = 0;
    if (host::EngFileSeek(file->handle, static_cast<int32_t>(end - take), 0, &at) != orm::kOk ||
        host::EngFileRead(file->handle, chunk, static_cast<uint16_t>(take), &done) != orm::kOk ||
        done != take)
      return orm::kReadFailed;
    for (uint32_t i = take; i > 0; --i)
      if (chunk[i - 1] == '\r' || chunk[i - 1] == '\n') {
        file->dataSize = end - take + i;
        return orm::kOk;
      }
    end -= take;
  }
  if (floor == 0) file->dataSize = 0;
  return orm::kOk;
}

// Finds the size of the data: the file's length less a final Ctrl-Z. A file
// longer than 32-bit positions reach is refused as such.
uint16_t MeasureData(TextFile* file) {
  int32_t size = 0;
  uint16_t code = host::EngFileSeek(file->handle, 0, 2, &size);
  if (code == orm::kFileTooLarge) return code;
  if (code != orm::kOk || size < 0) return orm::kReadFailed;
  file->dataSize = static_cast<uint32_t>(size);
  file->endBlock = file->dataSize / orm::kBlockSize + 1;
  if (size == 0) {
    file->diskSize = file->fileLength = file->reservedEnd = 0;
    return orm::kOk;
  }
  int32_t at = 0;
  uint8_t last = 0;
  uint16_t done = 0;
  if (host::EngFileSeek(file->handle, size - 1, 0, &at) != orm::kOk ||
      host::EngFileRead(file->handle, &last, 1, &done) != orm::kOk || done != 1)
    return orm::kReadFailed;
  file->fileLength = file->dataSize;
  file->reservedEnd = file->dataSize;
  if (last == orm::kEndOfFileMark) {
    --file->dataSize;
  } else if (last != '\r' && last != '\n' && !file->writerLock &&
             host::EngFileWriterElsewhere(file->handle) == 1) {
    code = DropUnfinishedLine(file);
    if (code != orm::kOk) return code;
  }
  file->diskSize = file->dataSize;
  return orm::kOk;
}

// Steps 8 on of an open: size, line buffer, cache, language driver. On
// failure everything these steps made is undone.
uint16_t PrepareOpenFile(TextFile* file) {
  uint16_t code = MeasureData(file);
  if (code == orm::kOk) {
    file->openMark = 1;
    file->flushing = 0;
    file->buffer = static_cast<char*>(host::EngAlloc(1, orm::kBlockSize));
    file->bufferSize = orm::kBlockSize;
    code = file->buffer == nullptr ? orm::kNoMemory : host::EngCacheOpen(file, 4, &file->cacheId, 0);
  }
  bool cacheOpen = code == orm::kOk;
  if (code == orm::kOk) {
    code = host::EngLangDefault(&file->langDriver);
    file->langIsDefault = 1;
  }
  if (code == orm::kOk) return orm::kOk;
  if (cacheOpen) host::EngCacheClose(file->cacheId);
  host::EngFree(file->buffer);
  file->buffer = nullptr;
  return code;
}

void FreeRecord(TextFile* file) {
  host::EngFree(file->pending);
  host::EngFree(file->fieldLayout);
  host::EngFree(file->buffer);
  host::EngFree(file);
}

}  // namespace

bool HasExtension(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* dot = std::strrchr(path, '.');
  return dot != nullptr && (slash == nullptr || dot > slash);
}

void RecordError(TextFile* file, uint16_t code) {
  file->ioError = 1;
  host::EngErrorReset();
  host::EngErrorAdd(7, code, kErrorContext, file->path);
}

uint16_t TextFileOpen(const char* path, uint16_t openMode, uint16_t shareMode, TextFile** out,
                      uint16_t temporary) {
  if (path == nullptr || out == nullptr) return orm::kInvalidArgument;
  *out = nullptr;
  void* client = host::EngCurrentContext();

  char givenPath[orm::kPathBuffer];
  if (std::strlen(path) > orm::kMaxPath) return orm::kPathTooLong;
  std::strcpy(givenPath, path);
  if (!HasExtension(givenPath) && host::EngSetExtension(givenPath, path, "txt") != orm::kOk)
    return orm::kPathTooLong;

  if (auto* shared = static_cast<TextFile*>(host::KrbFileFind(givenPath, orm::kRegistryTag))) {
    if (shared->owner != client) return orm::kFileInUse;
    if (shared->readOnly && openMode == kOpenReadWrite) return orm::kFileInUse;
    if (openMode == kOpenReadWrite && !shared->writerLock) {
      const uint16_t code = host::EngFileLockWriter(shared->handle);
      if (code == orm::kWriterElsewhere) {
        RecordError(shared, code);
        return orm::kFileInUse;
      }
      shared->writerLock = 1;
    }
    ++shared->useCount;
    *out = shared;
    return orm::kOk;
  }

  auto* file = static_cast<TextFile*>(host::EngKeptFind(givenPath, orm::kKeptTag));
  if (file != nullptr) {
    host::EngKeptRemove(givenPath, orm::kKeptTag);
  } else {
    file = static_cast<TextFile*>(host::EngAlloc(1, sizeof(TextFile)));
    if (file == nullptr) return orm::kNoMemory;
    std::strcpy(file->givenPath, givenPath);
    std::strcpy(file->path, givenPath);
    UpperCase(file->path);
    uint16_t code = OpenHandle(file, openMode);
    if (code != orm::kOk) {
      // Another process writing the table: the file is in use, and the
      // error context says why.
      RecordError(file, code);
      host::EngFree(file);
      return code == orm::kWriterElsewhere ? orm::kFileInUse : code;
    }
    // The base name may be longer than the record's 31 characters: cut it.
    char baseName[orm::kPathBuffer] = {};
    host::EngBaseName(baseName, givenPath);
    std::memcpy(file->tableName, baseName, strnlen(baseName, sizeof file->tableName - 1));
    UpperCase(file->tableName);
    file->reportBlockSize = orm::kBlockSize;
    file->tableLevel = 1;
    file->owner = client;
    file->shareMode = shareMode;
    file->ops = &kTextFileOps;
    file->blockSize = orm::kBlockSize;
    file->dirty = 0;
    code = PrepareOpenFile(file);
    if (code != orm::kOk) {
      if (code == orm::kReadFailed || code == orm::kFileTooLarge) RecordError(file, code);
      host::EngFileClose(file->handle);
      FreeRecord(file);
      return code;
    }
  }

  uint16_t code = host::KrbFileAdd(file->path, file, orm::kRegistryTag);
  if (code != orm::kOk) {
    host::EngCacheClose(file->cacheId);
    host::EngFileClose(file->handle);
    if (!file->langIsDefault && file->langDriver != 0) host::EngLangClose(&file->langDriver);
    FreeRecord(file);
    return code;
  }
  if (temporary) file->temporary = 1;
  file->useCount = 1;
  *out = file;
  return orm::kOk;
}

uint16_t TextFileFlush(TextFile* file) {
  // The block appended to last is modified as far as the cache knows.
  uint16_t code = ReleaseAppendBlock(file);
  if (code != orm::kOk) return code;
  if (file->dirty) {
    file->flushing = 1;
    code = host::EngCacheFlush(file->cacheId, 0);
    file->flushing = 0;
    if (code != orm::kOk) return code;
    file->dirty = 0;
  }
  // Blocks the cache wrote back earlier, on eviction, count as well.
  if (file->unsynced) {
    // An engine without the service cannot be asked to sync.
    const uint16_t synced = host::EngFileSync(file->handle);
    if (synced != orm::kOk && synced != orm::kMissingOrdinal) {
      RecordError(file, orm::kWriteFailed);
      return orm::kWriteFailed;
    }
    file->unsynced = 0;
  }
  return code;
}

uint16_t ReleaseAppendBlock(TextFile* file) {
  if (file->appendData == nullptr) return orm::kOk;
  file->appendData = nullptr;
  const uint16_t pin = file->appendPin;
  file->appendPin = 0;
  return host::EngBlockReleaseModified(pin, 0, 1);
}

uint16_t PinAppendBlock(TextFile* file, uint32_t block, bool fresh, char** data) {
  if (file->appendData != nullptr && file->appendBlock == block) {
    *data = file->appendData;
    return orm::kOk;
  }
  if (file->keptData != nullptr && file->keptBlock == block) {
    // The block kept from a read becomes the append pin.
    file->appendData = file->keptData;
    file->appendBlock = block;
    file->appendPin = file->cacheBlock;
    file->keptData = nullptr;
    file->cacheBlock = 0;
    *data = file->appendData;
    return orm::kOk;
  }
  ReleaseKeptBlock(file);
  void* pinned = nullptr;
  uint16_t pin = 0;
  const uint16_t code = fresh ? host::EngBlockNew(file->cacheId, block, &pin, &pinned, 1)
                              : host::EngBlockGet(file->cacheId, block, &pin, &pinned, 1);
  if (code != orm::kOk) return code;
  file->appendData = static_cast<char*>(pinned);
  file->appendBlock = block;
  file->appendPin = pin;
  *data = file->appendData;
  return orm::kOk;
}

void ReleaseKeptBlock(TextFile* file) {
  ReleaseAppendBlock(file);
  if (file->keptData == nullptr) return;
  file->keptData = nullptr;
  const uint16_t pin = file->cacheBlock;
  file->cacheBlock = 0;
  host::EngBlockRelease(pin);
}

uint16_t TextFileRelease(TextFile* file) {
  if (file->useCount <= 1) ReleaseKeptBlock(file);
  uint16_t result = file->temporary ? orm::kOk : TextFileFlush(file);
  if (--file->useCount > 0) return result;

  host::KrbFileRemove(file->path, orm::kRegistryTag);
  // Closing the cache writes back what a failed flush left; a temporary
  // table's blocks go nowhere, its files are deleted below.
  uint16_t closed = host::EngCacheClose(file->cacheId);
  if (result == orm::kOk && !file->temporary) result = closed;
  host::EngFileClose(file->handle);
  if (file->temporary) {
    host::EngFileDelete(file->givenPath);
    char schema[orm::kPathBuffer];
    if (host::EngSetExtension(schema, file->givenPath, "sch") == orm::kOk) host::EngFileDelete(schema);
  }
  if (!file->langIsDefault && file->langDriver != 0) host::EngLangClose(&file->langDriver);
  FreeRecord(file);
  return result;
}

}  // namespace textfile
