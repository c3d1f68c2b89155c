// The open and create entries.
//
// Open makes a CursorObject, has the open pipeline build its table cursor
// and gives the object its own copy of the cursor table. Create has the
// schema writer make the table's files and, with a cursor out, opens the new
// table as a temporary one.
#include "cursor/open_entry.h"

#include "cursor/cursor_ops.h"
#include "binding/bound_services.h"
#include "orm/result_codes.h"
#include "schema/schema_writer.h"
#include "table/open_pipeline.h"
#include "textfile/text_file.h"

namespace cursor {

uint16_t OpenEntry(orm::EngineDatabase* database, const char* tableName, const char* tableType,
                   void* ignored1, void* ignored2, uint16_t, uint16_t openMode, uint16_t shareMode,
                   uint16_t translationMode, uint16_t temporary, orm::CursorObject** out) {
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

uint16_t CreateEntry(orm::EngineDatabase* database, orm::TableDescription* description, uint16_t optionCount,
                     const orm::CreateOptionDesc* options, const char* optionValues, uint16_t overwrite,
                     orm::CursorObject** out, void* ignored) {
  const uint16_t temporary = out != nullptr ? 1 : 0;
  uint16_t code = schema::CreateTableFiles(database, description, optionCount, options, optionValues,
                                           overwrite, temporary, ignored);
  if (code != orm::kOk || out == nullptr) return code;
  code = OpenEntry(database, description->name, nullptr, nullptr, nullptr, 0, 0, 1, 0, 1, out);
  if (code == orm::kOk) return orm::kOk;
  // The new table cannot be opened: neither of its files stays.
  host::EngFileDelete(description->name);
  char schemaPath[orm::kPathBuffer];
  if (host::EngSetExtension(schemaPath, description->name, "sch") == orm::kOk)
    host::EngFileDelete(schemaPath);
  return code;
}

}  // namespace cursor
