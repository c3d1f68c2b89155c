// The driver's table of 33 driver-level entries, handed to the engine in the
// DriverObject, and the entries themselves, grouped by the files that hold
// them. Every entry takes the DriverObject first and returns a result code;
// only the shutdown entry looks at the object.
#pragma once

#include <cstdint>

#include "orm/records.h"
#include "orm/tables.h"

namespace driver {

// The name the driver registers under.
inline constexpr char kDriverTypeName[] = "FLATFILE";

extern const orm::DriverOpsTable kDriverOps;

// Any slot the driver does not implement: kNotSupported at once.
uint16_t Unsupported(orm::DriverObject* driver);

// descriptors.cpp: slots 0, 1, 2.
uint16_t GetDriverDescriptor(orm::DriverObject* driver, orm::DriverDescriptor* out);
uint16_t GetTableTypeDescriptor(orm::DriverObject* driver, uint16_t type, orm::TableTypeDescriptor* out);
uint16_t GetFieldTypeDescriptor(orm::DriverObject* driver, uint16_t, uint16_t type, uint16_t,
                                orm::FieldTypeDescriptor* out);

// driver_init.cpp: slot 8.
uint16_t Shutdown(orm::DriverObject* driver);

// type_mapping.cpp: slots 10 and 22.
uint16_t ConverterLookup(orm::DriverObject* driver, uint16_t direction, const orm::FieldDesc* physical,
                         orm::FieldDesc* engineOut, orm::FieldConverterFn* converterOut);
uint16_t TypeMapping(orm::DriverObject* driver, uint16_t direction, orm::FieldDesc* physical,
                     orm::FieldDesc* engine, uint16_t, void*);

// table_slots.cpp: slots 6, 7, 12, 15, 21.
uint16_t OpenTable(orm::DriverObject* driver, orm::EngineDatabase* database, const char* tableName,
                   const char* tableType, void* ignored1, void* ignored2, uint16_t word, uint16_t openMode,
                   uint16_t shareMode, uint16_t translationMode, uint16_t temporary, orm::CursorObject** out);
uint16_t CreateTable(orm::DriverObject* driver, orm::EngineDatabase* database,
                     orm::TableDescription* description, uint16_t optionCount,
                     const orm::CreateOptionDesc* options, const char* optionValues, void* ignored,
                     uint16_t overwrite);
uint16_t OtherUsers(orm::DriverObject* driver, orm::EngineDatabase* database, const char* tableName,
                    uint16_t* countOut);
uint16_t CreateTemporary(orm::DriverObject* driver, orm::EngineDatabase* database,
                         orm::TableDescription* description, uint16_t optionCount,
                         const orm::CreateOptionDesc* options, const char* optionValues,
                         orm::CursorObject** out);
uint16_t CharsetName(orm::DriverObject* driver, const char* tableName, char* nameOut);

// simple_slots.cpp: slots 4, 11, 13, 24, 29.
uint16_t DefaultExtension(orm::DriverObject* driver, uint16_t fileKind, uint16_t* wordOut, char* extension);
uint16_t ClearRecord(orm::DriverObject* driver, orm::DriverSlot11Record* out);
uint16_t CopyText(orm::DriverObject* driver, const char* source, char* destination, uint16_t, uint16_t,
                  uint16_t);
uint16_t NoOperation(orm::DriverObject* driver);
uint16_t DriverProperty(orm::DriverObject* driver, uint32_t id, void* buffer, uint16_t size,
                        uint16_t* lengthOut);

}  // namespace driver
