// The open and create entries between the driver's slots and the table
// machinery: a table name becomes a CursorObject; a table description
// becomes a new table, opened at once when a cursor out is given.
#pragma once

#include <cstdint>

#include "orm/tables.h"

namespace cursor {

uint16_t OpenEntry(orm::EngineDatabase* database, const char* tableName, const char* tableType,
                   void* ignored1, void* ignored2, uint16_t word, uint16_t openMode, uint16_t shareMode,
                   uint16_t translationMode, uint16_t temporary, orm::CursorObject** out);

uint16_t CreateEntry(orm::EngineDatabase* database, orm::TableDescription* description, uint16_t optionCount,
                     const orm::CreateOptionDesc* options, const char* optionValues, uint16_t overwrite,
                     orm::CursorObject** out, void* ignored);

}  // namespace cursor
