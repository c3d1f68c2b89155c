// Objects and entry tables that cross module boundaries.
//
// The engine holds a DriverObject and CursorObjects and calls through their
// tables; the block cache calls a text file's four block operations; the
// driver calls two operations of the engine's database object and hands the
// sibling library its filter lists. Objects with pointers keep native
// pointers and natural alignment; every table is an array of function
// pointers in slot order, each slot typed with the arguments it takes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orm/records.h"

namespace orm {

// These declarations fix the binary contract by which separately built modules call each other
// without linking. Control starts at a FlatFileInitFn, which hands back a DriverObject; its
// openTable or createTemporary slot hands back a CursorObject, and record, field and filter work
// then goes through that cursor's own table until its close entry. In the other direction the
// driver calls the EngineDatabase table for paths and properties, and the block cache calls the
// TextFile table for blocks. Callers find an entry purely by its position, so slots may not be
// moved, and the static assertions stop the build when a checked size or offset changes.
struct DriverObject;
struct CursorObject;
struct EngineDatabase;
struct TableCursor;
struct TextFile;
struct FilterNode;
struct TableDescription;

extern "C" {
// Parse: field text in, value out. Format: value in, field text out.
typedef uint16_t (*FieldConverterFn)(void* in, void* out, uint16_t width, uint16_t extra);
// The parameters match those of the CsCompare services except that the texts are not const. That
// makes it a different pointer type in C++, so a CsCompare function does not convert to it
// implicitly.
typedef int16_t (*FieldCompareFn)(uint32_t context, char* text1, char* text2, uint16_t length);
// 0 rejects, -2 stops, any other value accepts.
typedef int16_t (*FilterCallback)(uint32_t clientValue, const void* recordImage, int32_t recordNumber);
// The engine name arrives through one more level of indirection than a plain string: the argument
// points at a pointer to the text. The driver object comes back through the last argument, while
// the return value carries only the result code.
typedef uint16_t (*FlatFileInitFn)(uint16_t, uint16_t, uint16_t, uint16_t flag, void*, void*,
                                   const char* const* engineName, DriverObject** out);
// Shared type of the slots that declare no arguments beyond the object. Such slots must stay in
// the table, because removing one would shift every later slot down by one position.
typedef uint16_t (*DriverUnsupportedFn)(DriverObject*);
typedef uint16_t (*CursorUnsupportedFn)(CursorObject*);
}

// ---------------------------------------------------------------- driver

struct DriverOpsTable {
  // The number behind each entry is its index, and the byte offset is that index times the pointer
  // size: with 8-byte pointers openTable, slot 6, is at byte 48.
  uint16_t (*getDriverDescriptor)(DriverObject*, DriverDescriptor* out);                       // 0
  uint16_t (*getTableTypeDescriptor)(DriverObject*, uint16_t type, TableTypeDescriptor* out);  // 1
  uint16_t (*getFieldTypeDescriptor)(DriverObject*, uint16_t, uint16_t type, uint16_t,
                                     FieldTypeDescriptor* out);  // 2
  DriverUnsupportedFn slot3;
  uint16_t (*defaultExtension)(DriverObject*, uint16_t fileKind, uint16_t* wordOut, char* extension);  // 4
  DriverUnsupportedFn slot5;
  // On success the caller works with the cursor from the last argument and ends with that cursor's
  // close, entry 27. The translation mode given here decides whether field values later pass as
  // canonical text or as engine values.
  uint16_t (*openTable)(DriverObject*, EngineDatabase* database, const char* tableName, const char* tableType,
                        void*, void*, uint16_t word, uint16_t openMode, uint16_t shareMode,
                        uint16_t translationMode, uint16_t temporary, CursorObject** out);  // 6
  // An option record holds its value's offset instead of a pointer, which is why the value texts
  // come separately in optionValues. No cursor is returned, unlike createTemporary.
  uint16_t (*createTable)(DriverObject*, EngineDatabase* database, TableDescription* description,
                          uint16_t optionCount, const CreateOptionDesc* options, const char* optionValues,
                          void*, uint16_t overwrite);  // 7
  uint16_t (*shutdown)(DriverObject*);                 // 8
  DriverUnsupportedFn slot9;
  // Hands back a function rather than converting anything itself, so a caller can look the
  // converter up once for a field and then apply it to many records.
  uint16_t (*converterLookup)(DriverObject*, uint16_t direction, const FieldDesc* physical,
                              FieldDesc* engineOut, FieldConverterFn* converterOut);  // 10
  uint16_t (*clearRecord)(DriverObject*, DriverSlot11Record* out);                    // 11
  uint16_t (*otherUsers)(DriverObject*, EngineDatabase* database, const char* tableName,
                         uint16_t* countOut);  // 12
  uint16_t (*copyText)(DriverObject*, const char* source, char* destination, uint16_t, uint16_t,
                       uint16_t);  // 13
  DriverUnsupportedFn slot14;
  // Takes no overwrite flag, unlike createTable, and returns an open cursor. The description is
  // not const because its name receives the full path of the new table.
  uint16_t (*createTemporary)(DriverObject*, EngineDatabase* database, TableDescription* description,
                              uint16_t optionCount, const CreateOptionDesc* options, const char* optionValues,
                              CursorObject** out);  // 15
  DriverUnsupportedFn slot16;
  DriverUnsupportedFn slot17;
  DriverUnsupportedFn slot18;
  DriverUnsupportedFn slot19;
  DriverUnsupportedFn slot20;
  uint16_t (*charsetName)(DriverObject*, const char* tableName, char* nameOut);  // 21
  uint16_t (*typeMapping)(DriverObject*, uint16_t direction, FieldDesc* physical, FieldDesc* engine, uint16_t,
                          void*);  // 22
  DriverUnsupportedFn slot23;
  uint16_t (*noOperation)(DriverObject*);  // 24
  DriverUnsupportedFn slot25;
  DriverUnsupportedFn slot26;
  DriverUnsupportedFn slot27;
  DriverUnsupportedFn slot28;
  uint16_t (*driverProperty)(DriverObject*, uint32_t id, void* buffer, uint16_t size,
                             uint16_t* lengthOut);  // 29
  DriverUnsupportedFn slot30;
  DriverUnsupportedFn slot31;
  DriverUnsupportedFn slot32;
};
// Slots 0 to 32 make 33 pointers. This catches an added or dropped slot, but not two slots
// exchanged, since all have the same size.
static_assert(sizeof(DriverOpsTable) == 33 * sizeof(void*));

// With 8-byte pointers the members add up without padding: 8 + 8 + 2 + 32 + 2 + 100 = 152. The
// name can follow the 2-byte kind directly at 18 because characters need no alignment.
struct DriverObject {
  const DriverOpsTable* ops;  // 0
  DriverObject* self;         // 8
  uint16_t kind;              // 16: 3
  char typeName[32];          // 18: "FLATFILE"
  uint16_t one;               // 50: 1
  uint8_t reserved[100];      // 52
};
// Holds only with 8-byte pointers; with 4-byte ones the same members would take 144 bytes and the
// build stops here.
static_assert(sizeof(DriverObject) == 152);
static_assert(offsetof(DriverObject, kind) == 16 && offsetof(DriverObject, typeName) == 18);
static_assert(offsetof(DriverObject, one) == 50);

// ---------------------------------------------------------------- cursor

struct CursorOpsTable {
  uint16_t (*getProperties)(CursorObject*, CursorProperties* out);                                 // 0
  uint16_t (*getFieldDescs)(CursorObject*, FieldDesc* out);                                        // 1
  uint16_t (*nextRecord)(CursorObject*, uint16_t lock, void* record, RecordProperties* props);     // 2
  uint16_t (*priorRecord)(CursorObject*, uint16_t lock, void* record, RecordProperties* props);    // 3
  uint16_t (*currentRecord)(CursorObject*, uint16_t lock, void* record, RecordProperties* props);  // 4
  // The distance is signed, so one entry covers moves in both directions.
  uint16_t (*relativeRecord)(CursorObject*, int32_t distance, uint16_t lock, void* record,
                             RecordProperties* props, uint16_t, uint16_t);                       // 5
  uint16_t (*initRecord)(CursorObject*, void* record);                                           // 6
  uint16_t (*insertRecord)(CursorObject*, uint16_t, void* record, uint16_t, uint16_t* wordOut);  // 7
  CursorUnsupportedFn entry8;
  uint16_t (*modifyRecord)(CursorObject*, void* record, uint16_t, uint16_t, uint16_t* wordOut);  // 9
  uint16_t (*setToBeginning)(CursorObject*);                                                     // 10
  uint16_t (*setToEnd)(CursorObject*);                                                           // 11
  CursorUnsupportedFn entry12;
  uint16_t (*getBookmark)(CursorObject*, Bookmark* out);                                            // 13
  uint16_t (*setToBookmark)(CursorObject*, const Bookmark* bookmark);                               // 14
  uint16_t (*compareBookmarks)(CursorObject*, const Bookmark* a, const Bookmark* b, int16_t* out);  // 15
  uint16_t (*clone)(CursorObject*, void*, CursorObject** out);                                      // 16
  CursorUnsupportedFn entry17;
  CursorUnsupportedFn entry18;
  CursorUnsupportedFn entry19;
  CursorUnsupportedFn entry20;
  CursorUnsupportedFn entry21;
  CursorUnsupportedFn entry22;
  // The Bytes types are passed by value, so caller and driver must agree on their exact size;
  // replacing one with a pointer would change how the arguments are passed.
  uint16_t (*entry23)(CursorObject*, uint16_t, uint16_t, uint16_t, void*, Bytes6, void*, uint16_t);  // 23
  CursorUnsupportedFn entry24;
  CursorUnsupportedFn entry25;
  uint16_t (*recordCount)(CursorObject*, uint32_t* countOut);                                       // 26
  uint16_t (*close)(CursorObject*);                                                                 // 27
  // Field numbers start at 1. The value buffer is untyped because its content follows the
  // translation mode chosen at open: canonical text in physical mode, an integer, double or day
  // number in logical mode.
  uint16_t (*getField)(CursorObject*, uint16_t field, void* record, void* value, uint16_t* blank);  // 28
  uint16_t (*putField)(CursorObject*, uint16_t field, void* record, const void* value);             // 29
  uint16_t (*testBlank)(CursorObject*, uint16_t field, const char* text, uint16_t* blank);          // 30
  uint16_t (*entry31)(CursorObject*, uint16_t, void*, void*, void*);                                // 31
  uint16_t (*selfPointer)(CursorObject*, CursorObject** out);                                       // 32
  uint16_t (*entry33)(CursorObject*, void*, Bytes6, void*);                                         // 33
  uint16_t (*probeCounts)(CursorObject*, uint16_t* backward, uint16_t* forward);                    // 34
  uint16_t (*entry35)(CursorObject*);                                                               // 35
  uint16_t (*entry36)(CursorObject*);                                                               // 36
  uint16_t (*entry37)(CursorObject*);                                                               // 37
  uint16_t (*resourceUse)(CursorObject*, uint16_t, uint32_t, uint16_t, uint16_t, void*);            // 38
  uint16_t (*readRecords)(CursorObject*, uint32_t* count, void* buffer, uint16_t, uint32_t flag);   // 39
  uint16_t (*writeRecords)(CursorObject*, uint32_t* count, const void* records,
                           const uint16_t* index);  // 40
  // The comparison function comes back through `out`, so the caller can then compare field texts
  // directly without going through the cursor for each pair.
  uint16_t (*compareFunction)(CursorObject*, uint16_t field, uint16_t kind, FieldCompareFn* out,
                              uint16_t* flag);                              // 41
  uint16_t (*entry42)(CursorObject*, void*, uint16_t, uint16_t);            // 42
  uint16_t (*entry43)(CursorObject*, uint16_t, uint16_t, uint16_t, void*);  // 43
  uint16_t (*entry44)(CursorObject*, Bytes10, void*, void*, Bytes4);        // 44
  uint16_t (*entry45)(CursorObject*, Bytes14, void*);                       // 45
  CursorUnsupportedFn entry46;
  CursorUnsupportedFn entry47;
  CursorUnsupportedFn entry48;
  CursorUnsupportedFn entry49;
  CursorUnsupportedFn entry50;
  uint16_t (*entry51)(CursorObject*);  // 51
  uint16_t (*entry52)(CursorObject*);  // 52
  uint16_t (*entry53)(CursorObject*);  // 53
  CursorUnsupportedFn entry54;
  CursorUnsupportedFn entry55;
  CursorUnsupportedFn entry56;
  CursorUnsupportedFn entry57;
  uint16_t (*setPendingStatus)(CursorObject*, uint16_t status);  // 58
  uint16_t (*onRecord)(CursorObject*);                           // 59
  CursorUnsupportedFn entry60;
  CursorUnsupportedFn entry61;
  CursorUnsupportedFn entry62;
  CursorUnsupportedFn entry63;
  uint16_t (*entry64)(CursorObject*, void*);  // 64
  CursorUnsupportedFn entry65;
  uint16_t (*entry66)(CursorObject*);                       // 66
  uint16_t (*useCount)(CursorObject*, uint16_t* countOut);  // 67
  CursorUnsupportedFn entry68;
  CursorUnsupportedFn entry69;
  CursorUnsupportedFn entry70;
  CursorUnsupportedFn entry71;
  CursorUnsupportedFn entry72;
  CursorUnsupportedFn entry73;
  CursorUnsupportedFn entry74;
  CursorUnsupportedFn entry75;
  CursorUnsupportedFn entry76;
  CursorUnsupportedFn entry77;
  uint16_t (*langHandle)(CursorObject*, uint32_t* handleOut);  // 78
  CursorUnsupportedFn entry79;
  CursorUnsupportedFn entry80;
  uint16_t (*appendRecord)(CursorObject*, void* record);  // 81
  CursorUnsupportedFn entry82;
  CursorUnsupportedFn entry83;
  uint16_t (*setFieldMap)(CursorObject*, uint16_t count, const FieldDesc* fields);  // 84
  CursorUnsupportedFn entry85;
  CursorUnsupportedFn entry86;
  uint16_t (*entry87)(CursorObject*);  // 87
  // The handle returned here is what dropFilter, activateFilter and deactivateFilter expect, so a
  // caller must keep it to control the filter later. The client value is the first argument the
  // callback receives.
  uint16_t (*addFilter)(CursorObject*, uint32_t clientValue, uint16_t priority, uint16_t option,
                        const void* expression, FilterCallback callback, FilterNode** handleOut);  // 88
  uint16_t (*dropFilter)(CursorObject*, FilterNode* handle);                                       // 89
  uint16_t (*activateFilter)(CursorObject*, FilterNode* handle);                                   // 90
  uint16_t (*deactivateFilter)(CursorObject*, FilterNode* handle);                                 // 91
  CursorUnsupportedFn entry92;
  CursorUnsupportedFn entry93;
  uint16_t (*mappedCursor)(CursorObject*, uint16_t count, const FieldDesc* fields, CursorObject** out);  // 94
  uint16_t (*writeSchema)(CursorObject*, uint16_t, uint16_t, uint16_t deleteFirst);                      // 95
  uint16_t (*getProperty)(CursorObject*, uint32_t id, void* buffer, uint16_t size,
                          uint16_t* lengthOut);                                         // 96
  // The value is as wide as a pointer, so one argument can carry either a number or an address;
  // the id decides how it is read.
  uint16_t (*setProperty)(CursorObject*, uint32_t id, uintptr_t value, uint16_t word);  // 97
  CursorUnsupportedFn entry98;
  uint16_t (*entry99)(CursorObject*, uint16_t field, void* pointer);                      // 99
  uint16_t (*entry100)(CursorObject*, uint32_t, uint16_t, uint16_t, uint16_t, uint16_t);  // 100
};
static_assert(sizeof(CursorOpsTable) == 101 * sizeof(void*));
// The size check alone would miss an entry added in one place and another removed elsewhere. These
// three anchors catch such a shift when it crosses slot 28, 67 or 96; a swap between two anchors
// still passes.
static_assert(offsetof(CursorOpsTable, getField) == 28 * sizeof(void*));
static_assert(offsetof(CursorOpsTable, useCount) == 67 * sizeof(void*));
static_assert(offsetof(CursorOpsTable, getProperty) == 96 * sizeof(void*));

// The cursor carries its own copy of the entry table, so entries can differ from one cursor to
// another. A plain byte copy of a cursor would leave `ops` pointing into the source object, so it
// must be set again. With 8-byte pointers, natural alignment puts database at 24, engineBlock at
// 72, tableCursor at 80 and the table at 88.
struct CursorObject {
  const CursorOpsTable* ops;  // points at `table` below
  uint8_t reserved1[14];
  EngineDatabase* database;
  uint8_t reserved2[34];
  void* engineBlock;  // freed by close when not null
  TableCursor* tableCursor;
  CursorOpsTable table;
};

// ---------------------------------------------------------------- text file

// The block cache finds a text file's block operations through its first
// member; the rest of the record is the driver's own.
struct TextFileOpsTable {
  uint16_t (*readBlock)(TextFile*, uint32_t block, void* buffer);
  uint16_t (*writeBlock)(TextFile*, uint32_t block, void* buffer);
  // Transfers `count` consecutive blocks starting at `first` through one buffer, so the buffer
  // must have room for all of them.
  uint16_t (*readBlocks)(TextFile*, uint32_t first, void* buffer, uint16_t count);
  uint16_t (*writeBlocks)(TextFile*, uint32_t first, void* buffer, uint16_t count);
};
static_assert(sizeof(TextFileOpsTable) == 4 * sizeof(void*));

// TextFile is incomplete here, so the table is reached by reading the pointer stored at the
// object's very start. The argument must not be null, and the table pointer has to remain the
// first member of the driver's record.
inline const TextFileOpsTable* TextFileOpsOf(const void* textFile) {
  return *static_cast<const TextFileOpsTable* const*>(textFile);
}

// Setting this cursor property (entry 97, any value) flushes the cursor's
// table: every record written so far is on disk and durable when it answers
// 0. Getting it answers 0x3001. (Property 0x03050002, next to it, counts the
// fields whose texts a scanned layout cut.)
inline constexpr uint32_t kCursorPropertyFlush = 0x03050003;

// ---------------------------------------------------------------- database

inline constexpr uint32_t kPropertyUseSchema = 0x00040005;

// Only the two entries the driver calls are typed; the others are placeholders that keep those two
// at their indexes. The first 17 pointers fill 0 to 16, fullPath is 17, and the next 12 fill 18 to
// 29, which leaves property at 30.
struct DatabaseOpsTable {
  void* reserved0[17];
  // A name without directory lies in the database's directory; fullPath gets
  // an absolute path of at most 81 characters (82-byte buffer).
  uint16_t (*fullPath)(EngineDatabase*, const char* nameOrPath, char* fullPath);  // 17
  void* reserved18[12];
  // kPropertyUseSchema is an id for this entry. Its value is 16 bits wide, so the buffer and size
  // passed with it must match that.
  uint16_t (*property)(EngineDatabase*, uint32_t id, void* value, uint16_t size, uint16_t* length);  // 30
};
static_assert(offsetof(DatabaseOpsTable, fullPath) == 17 * sizeof(void*));
static_assert(offsetof(DatabaseOpsTable, property) == 30 * sizeof(void*));
static_assert(sizeof(DatabaseOpsTable) == 31 * sizeof(void*));

// Only the leading table pointer is declared, so the object is to be used through the pointer the
// engine gave out, never copied or allocated by this type's size.
struct EngineDatabase {
  const DatabaseOpsTable* ops;
};

// ---------------------------------------------------------------- filters

struct FilterNode {  // header 56 bytes, then the expression copy
  // Links the nodes into the list whose head KrbFilterEvalList takes.
  FilterNode* next;
  uint16_t active;
  uint16_t reserved1;
  uint32_t clientValue;
  uint16_t priority;
  uint16_t option;
  const void* expression;
  // Has the type EngFilterPrepare gives out and KrbFilterEvalOne takes as its first argument, so
  // an expression is prepared once and then evaluated against many records.
  void* prepared;
  FilterCallback callback;
  uint16_t ahead;
  // Fills bytes 50 to 55, so the header ends at exactly 56 and the expression copy starts right
  // behind it. A new member would move that start and trip the assertion below.
  uint8_t reserved2[6];
};
static_assert(sizeof(FilterNode) == 56);

// ---------------------------------------------------------------- create

struct TableDescription {
  char name[310];  // table name; receives the full path of a temporary table
  uint16_t fieldCount;
  uint8_t reserved[4];
  // Points at an array that must hold fieldCount descriptors. After the name (0 to 309), the count
  // (310) and the reserved bytes (312 to 315), alignment adds 4 bytes, which puts this pointer at
  // 320.
  FieldDesc* fields;
  uint16_t extraCount;  // must be 0
};
static_assert(offsetof(TableDescription, fieldCount) == 310);
static_assert(offsetof(TableDescription, fields) == 320);
static_assert(offsetof(TableDescription, extraCount) == 328);

}  // namespace orm
