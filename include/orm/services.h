// The host services: what the engine ORMIX01, the sibling library ORMKRB01
// and the language library ORMCS01 export. Each library implements its part;
// the driver reaches them only through its lazily bound entries, never by
// linking. Result codes are 0 for success unless a comment says otherwise.
#pragma once

#include <cstdint>

#include "orm/tables.h"

extern "C" {

// ---------------------------------------------------------------- engine: memory, files, names
void* EngAlloc(uint32_t count, uint32_t size);  // zero-filled, or null
void EngFree(void* block);
uint16_t EngFileOpen(const char* path, uint16_t mode, uint16_t* handle, uint16_t zero);
uint16_t EngFileOpenReadOnly(const char* path, uint16_t mode, uint16_t* handle, uint16_t zero);
uint16_t EngFileCreate(const char* path, uint16_t* handle, uint16_t zero);
uint16_t EngFileClose(uint16_t handle);
uint16_t EngFileRead(uint16_t handle, void* buffer, uint16_t count, uint16_t* done);
uint16_t EngFileWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done);
uint16_t EngFileSeek(uint16_t handle, int32_t offset, uint16_t origin, int32_t* position);
uint16_t EngFileDelete(const char* path);
uint16_t EngFileExists(const char* path);  // 1 when the file exists, else 0
uint16_t EngMakeTempName(char* path);      // 82-byte buffer, changed in place
uint16_t EngSetExtension(char* dest, const char* path, const char* extension);
uint16_t EngBaseName(char* dest, const char* path);
uint16_t EngNormalizeName(char* name);  // upper-cases in place
// Beyond the services the driver was built on, for a driver sharing files with other
// processes: the file's length and whether it still has a name (gone 1 when
// it was deleted or replaced); room reserved on disk for the bytes from
// offset on without changing the length; the length cut to `size`; written
// data made durable; 1 when another open of the file holds its writer lock.
uint16_t EngFileStatus(uint16_t handle, uint32_t* size, uint16_t* gone);
uint16_t EngFileReserve(uint16_t handle, uint32_t offset, uint32_t length);
uint16_t EngFileTruncate(uint16_t handle, uint32_t size);
uint16_t EngFileSync(uint16_t handle);
uint16_t EngFileWriterElsewhere(uint16_t handle);
uint16_t EngFileLockWriter(uint16_t handle);  // takes the writer lock, kWriterElsewhere when held
// Writes `pieces` byte ranges back to back from `offset` in one call (the
// file's position ends after them); anything short of all of them fails.
uint16_t EngFileWriteAt(uint16_t handle, uint32_t offset, const void* const* bytes, const uint32_t* counts,
                        uint16_t pieces);

// ---------------------------------------------------------------- engine: block cache, kept files, errors
uint16_t EngCacheOpen(void* textFile, uint16_t kbPerBlock, uint8_t* id, uint16_t zero);
uint16_t EngCacheFlush(uint8_t id, uint16_t zero);
uint16_t EngCacheClose(uint8_t id);
// While the cache writes blocks back, the number of that write-back (from 1,
// one for every flush or eviction that writes); 0 at any other time.
uint16_t EngCacheWritePass(uint8_t id, uint32_t* pass);
uint16_t EngBlockGet(uint8_t id, uint32_t block, uint16_t* pin, void** data, uint16_t one);
uint16_t EngBlockNew(uint8_t id, uint32_t block, uint16_t* pin, void** data, uint16_t one);
uint16_t EngBlockRelease(uint16_t pin);
uint16_t EngBlockReleaseModified(uint16_t pin, uint16_t zero, uint16_t one);
void* EngKeptFind(const char* path, uint16_t tag);
uint16_t EngKeptRemove(const char* path, uint16_t tag);
uint16_t EngKeptReleaseAll(uint16_t tag);
uint16_t EngErrorReset(void);
uint16_t EngErrorAdd(uint16_t kind, uint16_t code, uint16_t context, const char* text);

// ---------------------------------------------------------------- engine: client, resources, filters,
// languages
void* EngCurrentContext(void);
// Where the engine keeps the address of the current client's context block:
// one read of it gives what EngCurrentContext would answer. Lives as long as
// the engine library.
void* const* EngContextSlot(void);
uint16_t EngDefaultDatabase(void* reserved, orm::EngineDatabase** database);
uint16_t EngCpuIs32Bit(void);
uint16_t EngCursorResNew(uint32_t* handle);
uint16_t EngCursorResFree(uint32_t handle);
uint16_t EngCursorResUse(uint32_t handle, uint16_t a, uint32_t b, uint16_t c, uint16_t d, void* e);
uint16_t EngFilterPrepare(orm::CursorObject* cursor, const void* expression, void** prepared);
uint16_t EngLangDefault(uint32_t* handle);
uint16_t EngLangOpen(const char* name, uint32_t* handle);
uint16_t EngLangName(uint32_t handle, char* name);  // 32-byte buffer
uint16_t EngLangClose(uint32_t* handle);

// ---------------------------------------------------------------- engine: dates and times
// A date is the day number from 0001-01-01 (1), 0 = no date; a time is
// milliseconds since midnight; a timestamp is milliseconds since 0001-01-01.
uint32_t EngEncodeDate(int16_t month, int16_t day, int16_t year);  // 0: no valid date
uint16_t EngDecodeDate(uint32_t date, int16_t* month, int16_t* day, int16_t* year);
uint16_t EngEncodeTime(int16_t hour, int16_t minute, uint16_t milliseconds, uint32_t* time);
uint16_t EngDecodeTime(uint32_t time, int16_t* hour, int16_t* minute, uint16_t* milliseconds);
uint16_t EngEncodeTimestamp(uint32_t date, uint32_t time, double* stamp);
uint16_t EngDecodeTimestamp(double stamp, uint32_t* date, uint32_t* time);

// ---------------------------------------------------------------- engine: text and numbers
int16_t EngFormat(char* dest, const char* format, ...);      // characters written
int16_t EngScan(const char* text, const char* format, ...);  // items read
uint16_t EngShortToText(int16_t value, char* dest, uint16_t radix);
int16_t EngTextToShort(const char* text);
double EngParseDouble(const char* text, char** end);
const char* EngFixedDigits(double value, int16_t decimals, int16_t* point, int16_t* sign);
const char* EngSignificantDigits(double value, int16_t count, int16_t* point, int16_t* sign);

// ---------------------------------------------------------------- sibling library
void* KrbFileFind(const char* path, uint16_t tag);
uint16_t KrbFileAdd(const char* path, void* textFile, uint16_t tag);
uint16_t KrbFileRemove(const char* path, uint16_t tag);
int16_t KrbFilterEvalList(const orm::FilterNode* list, uint16_t a, uint16_t tag, uint16_t b, uint16_t c,
                          const void* record, int32_t recordNumber);
int16_t KrbFilterEvalOne(const void* prepared, const void* record, int32_t recordNumber);

// ---------------------------------------------------------------- language library
int16_t CsCompareA(uint32_t handle, const char* text1, const char* text2, uint16_t length);
int16_t CsCompareB(uint32_t handle, const char* text1, const char* text2, uint16_t length);
int16_t CsCompareC(uint32_t handle, const char* text1, const char* text2, uint16_t length);
}
