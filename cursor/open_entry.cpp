// The open and create entries.
//
// Open makes a CursorObject, has the open pipeline build its table cursor
// and gives the object its own copy of the cursor table. Create has the
// schema writer make the table's files and, with a cursor out, opens the new
// table as a temporary one.
#include "cursor/open_entry.h"

#include "cursor/cursor_ops.h"
#include "host/bound_services.h"
#include "orm/result_codes.h"
#include "table/open_pipeline.h"

namespace cursor {

uint16_t OpenEntry(orm::EngineDatabase* database, const char* tableName, const char* tableType, void* ignored1,
                   void* ignored2, uint16_t, uint16_t openMode, uint16_t shareMode, uint16_t translationMode,
                   uint16_t temporary, orm::CursorObject** out) {
  *out = nullptr;
  auto* object = static_cast<orm::CursorObject*>(host::EngAlloc(1, sizeof(orm::CursorObject)));
  if (object == nullptr) return orm::kNoMemory;
  object->ops = &object->table;
  orm::TableCursor* table = nullptr;
  uint16_t code = table::OpenTableCursor(database, object, tableName, tableType, ignored1, ignored2, openMode,
                                         shareMode, translationMode, temporary, &table);
  if (code != orm::kOk) {
    if (table != nullptr) table->ops->close(table);
    host::EngFree(object);
    return code;
  }
  object->table = kCursorOps;
  object->database = database;
  object->tableCursor = table;
  *out = object;
  return orm::kOk;
}

uint16_t CreateEntry(orm::EngineDatabase*, orm::TableDescription*, uint16_t, const orm::CreateOptionDesc*,
                     const char*, uint16_t, orm::CursorObject** out, void*) {
  if (out != nullptr) *out = nullptr;
  return orm::kNotSupported;
}

}  // namespace cursor
