// The driver-level entries that reach tables through the open and create
// entries: open (slot 6) with its argument checks, create (slot 7), create
// temporary (slot 15), the number of other users of a table (slot 12) and
// a table's character-set name (slot 21).
#include "cursor/open_entry.h"
#include "entry/driver_ops.h"
#include "binding/bound_services.h"
#include "orm/result_codes.h"

namespace driver {
namespace {

enum : uint16_t { kTranslationPhysical = 0, kTranslationLogical = 2 };

constexpr uint32_t kPropertyCharsetName = 0x0005000A;
constexpr uint16_t kCharsetNameSize = 32;

}  // namespace

uint16_t OpenTable(orm::DriverObject*, orm::EngineDatabase* database, const char* tableName,
                   const char* tableType, void* ignored1, void* ignored2, uint16_t word, uint16_t openMode,
                   uint16_t, uint16_t translationMode, uint16_t, orm::CursorObject** out) {
  if (tableName == nullptr || out == nullptr) return orm::kInvalidArgument;
  if (openMode > 1) return orm::kInvalidArgument;
  if (translationMode != kTranslationPhysical && translationMode != kTranslationLogical)
    return orm::kInvalidArgument;
  if (word != 0) return orm::kInvalidArgument;
  // The engine's share mode and temporary flag are not passed on: every
  // open shares, and only a create makes a temporary table.
  return cursor::OpenEntry(database, tableName, tableType, ignored1, ignored2, word, openMode, 1,
                           translationMode, 0, out);
}

uint16_t CreateTable(orm::DriverObject*, orm::EngineDatabase* database, orm::TableDescription* description,
                     uint16_t optionCount, const orm::CreateOptionDesc* options, const char* optionValues,
                     void* ignored, uint16_t overwrite) {
  return cursor::CreateEntry(database, description, optionCount, options, optionValues, overwrite, nullptr,
                             ignored);
}

uint16_t CreateTemporary(orm::DriverObject*, orm::EngineDatabase* database,
                         orm::TableDescription* description, uint16_t optionCount,
                         const orm::CreateOptionDesc* options, const char* optionValues,
                         orm::CursorObject** out) {
  // Without a cursor out the create entry would make a lasting table.
  if (out == nullptr) return orm::kInvalidArgument;
  return cursor::CreateEntry(database, description, optionCount, options, optionValues, 1, out, nullptr);
}

uint16_t OtherUsers(orm::DriverObject*, orm::EngineDatabase* database, const char* tableName,
                    uint16_t* countOut) {
  if (countOut == nullptr) return orm::kOk;
  *countOut = 0;
  if (tableName == nullptr) return orm::kOk;
  orm::CursorObject* probe = nullptr;
  if (cursor::OpenEntry(database, tableName, nullptr, nullptr, nullptr, 0, 0, 0, kTranslationLogical, 0,
                        &probe) != orm::kOk)
    return orm::kOk;
  uint16_t users = 0;
  if (probe->ops->useCount(probe, &users) == orm::kOk && users > 0)
    *countOut = static_cast<uint16_t>(users - 1);  // less the probe itself
  probe->ops->close(probe);
  return orm::kOk;
}

uint16_t CharsetName(orm::DriverObject*, const char* tableName, char* nameOut) {
  if (nameOut == nullptr) return orm::kInvalidArgument;
  if (tableName == nullptr) {
    uint32_t handle = 0;
    if (uint16_t result = host::EngLangDefault(&handle)) return result;
    host::EngLangName(handle, nameOut);
    return orm::kOk;
  }
  orm::EngineDatabase* database = nullptr;
  if (uint16_t result = host::EngDefaultDatabase(nullptr, &database)) return result;
  orm::CursorObject* cursor = nullptr;
  if (uint16_t result = cursor::OpenEntry(database, tableName, nullptr, nullptr, nullptr, 0, 0, 0,
                                          kTranslationPhysical, 0, &cursor))
    return result;
  const uint16_t result =
      cursor->ops->getProperty(cursor, kPropertyCharsetName, nameOut, kCharsetNameSize, nullptr);
  cursor->ops->close(cursor);
  return result;
}

}  // namespace driver
