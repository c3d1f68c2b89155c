/* The C interface for host programs of the ORMFLT01 text-file table driver.
 *
 * A host program links the engine library (libormix01.so), loads the driver
 * with EngHostDriverLoad and then works through the driver's tables of
 * entry points: driver slot 6 opens a table and hands out a cursor, whose
 * table moves over the records, reads and writes fields and closes it.
 * This header declares the host API, the engine services a host may call
 * itself, the records and entry tables a host exchanges with the driver,
 * and the result and type codes. It is plain C99 (<stdint.h> only) and may
 * also be included from C++, in place of orm/host_api.h and orm/services.h
 * (which declare the same functions with the C++ record types) rather than
 * beside them.
 *
 * Records without pointers are byte-exact: every member is a byte or a byte
 * array, so the records have no padding and the sizes given beside them.
 * Their numbers are little-endian whatever the host's byte order; read and
 * write them with OrmGet16, OrmSet16, OrmGet32, OrmSet32 and OrmGetI32.
 * Records with pointers (the driver and cursor objects, the table
 * description) use native pointers and natural alignment.
 *
 * Every call returns a 16-bit result code, ORM_OK (0) for success. Every
 * entry takes its object first: cursor->ops->nextRecord(cursor, ...). */
#ifndef ORMFLT01_ORMFLT01_H
#define ORMFLT01_ORMFLT01_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------- little-endian words */

typedef struct OrmLe16 {
  uint8_t bytes[2];
} OrmLe16;
typedef struct OrmLe32 {
  uint8_t bytes[4];
} OrmLe32;

static inline uint16_t OrmGet16(OrmLe16 v) {
  return (uint16_t)(v.bytes[0] | (v.bytes[1] << 8));
}
static inline void OrmSet16(OrmLe16* p, uint16_t v) {
  p->bytes[0] = (uint8_t)v;
  p->bytes[1] = (uint8_t)(v >> 8);
}
static inline uint32_t OrmGet32(OrmLe32 v) {
  return (uint32_t)v.bytes[0] | ((uint32_t)v.bytes[1] << 8) | ((uint32_t)v.bytes[2] << 16) |
         ((uint32_t)v.bytes[3] << 24);
}
static inline int32_t OrmGetI32(OrmLe32 v) {
  uint32_t u = OrmGet32(v);
  return u <= 0x7FFFFFFFu ? (int32_t)u : -(int32_t)(~u) - 1;
}
static inline void OrmSet32(OrmLe32* p, uint32_t v) {
  p->bytes[0] = (uint8_t)v;
  p->bytes[1] = (uint8_t)(v >> 8);
  p->bytes[2] = (uint8_t)(v >> 16);
  p->bytes[3] = (uint8_t)(v >> 24);
}

/* ---------------------------------------------------------------- result codes */

#define ORM_OK 0x0000
#define ORM_BAD_POSITION 0x2103      /* inconsistent position or state */
#define ORM_LIBRARY_NOT_FOUND 0x210A /* a host library cannot be found or loaded */
#define ORM_BEGIN_OF_TABLE 0x2201
#define ORM_END_OF_TABLE 0x2202
#define ORM_RECORD_SKIPPED 0x2204  /* passed up by a host service while reading */
#define ORM_RECORD_REJECTED 0x2206 /* rejected by the filters */
#define ORM_SCHEMA_INCOMPLETE 0x2208
#define ORM_MALFORMED 0x2302 /* malformed schema entry or line */
#define ORM_READ_FAILED 0x2401
#define ORM_WRITE_FAILED 0x2402
#define ORM_FILE_IN_USE 0x2405
#define ORM_NO_MEMORY 0x2501
#define ORM_BLANK_FIELD 0x260C
#define ORM_OUT_OF_RANGE 0x2701
#define ORM_INVALID_ARGUMENT 0x2702
#define ORM_NO_CONVERTER 0x2710
#define ORM_NUMERIC_TOO_WIDE 0x2711
#define ORM_VALUE_TOO_WIDE 0x2723
#define ORM_OTHER_TABLE 0x2724
#define ORM_NO_SCHEMA 0x2728
#define ORM_ALWAYS_REFUSED 0x2730
#define ORM_FILTER_NOT_FOUND 0x2742
#define ORM_FILTER_EMPTY 0x2743
#define ORM_MISSING_ORDINAL 0x274F
#define ORM_NOT_REGULAR_FILE 0x2803
#define ORM_NOT_POSSIBLE 0x2A04
#define ORM_READ_ONLY_FILE 0x2A0B
#define ORM_BUFFER_TOO_SMALL 0x2E70
#define ORM_NOT_SUPPORTED 0x3001
#define ORM_TRANSLATION_MODE1 0x3002
#define ORM_SCHEMA_EXISTS 0x3301
#define ORM_LINE_TOO_LONG 0x3302       /* a line longer than the 32768-byte line buffer */
#define ORM_PATH_TOO_LONG 0x3303       /* a table path that does not fit 81 characters */
#define ORM_TABLE_EXISTS 0x3304        /* create without overwrite over an existing data file */
#define ORM_SCHEMA_NOT_REPLACED 0x3305 /* the old schema could not be removed */
#define ORM_FILE_TOO_LARGE 0x3306      /* a position past 2 GB: no 32-bit offset */
#define ORM_LINE_END_IN_TEXT 0x3310    /* a text holding CR or LF where the dialect cannot carry it */
#define ORM_TEXT_READS_BACK 0x3311     /* a delimited text that would read back differently */
#define ORM_SNIFF_EMPTY 0x3318         /* the sniffer found no line of data */
#define ORM_SNIFF_BINARY 0x3319        /* the sniffer found NUL bytes: not a text file */
#define ORM_WRITER_ELSEWHERE 0x3320    /* another process has the table open for writing */
#define ORM_NO_SPACE 0x3321            /* the file system refuses to grow the file */
#define ORM_FILE_SHRUNK 0x3322         /* the data file is shorter than the driver knew */
#define ORM_FILE_REPLACED 0x3323       /* the data file was deleted or replaced while open */
/* The engine's own codes. */
#define ORM_ENG_FILE_NOT_FOUND 0x2B02
#define ORM_ENG_ACCESS_DENIED 0x2B05
#define ORM_ENG_BAD_HANDLE 0x2B06
#define ORM_ENG_NO_MEMORY 0x2B08
#define ORM_ENG_BAD_ARGUMENT 0x2B0A
#define ORM_ENG_NAME_TOO_LONG 0x2B0D
#define ORM_ENG_IO_ERROR 0x2B1D
#define ORM_ENG_NOT_A_FILE 0x2B32
#define ORM_ENG_UNKNOWN_LANGUAGE 0x2B40
#define ORM_ENG_CACHE_FULL 0x2B50
#define ORM_ENG_BAD_FILTER 0x2B60

/* ---------------------------------------------------------------- type codes */

/* The driver's own (physical) field types. */
#define ORM_CHARACTER 0x301
#define ORM_NUMERIC 0x302
#define ORM_LOGICAL 0x303
#define ORM_DATE 0x304
#define ORM_FLOAT 0x305
#define ORM_KORBALOCK 0x306
#define ORM_TIMESTAMP 0x307
#define ORM_TIME 0x308
#define ORM_LONG 0x309
#define ORM_MONEY 0x30A
/* The engine's (logical) field types. */
#define ORM_ENG_TEXT 1
#define ORM_ENG_DATE 2
#define ORM_ENG_LOGICAL 4
#define ORM_ENG_SHORT 5
#define ORM_ENG_LONG 6
#define ORM_ENG_FLOAT 7
#define ORM_ENG_TIME 10
#define ORM_ENG_TIMESTAMP 11
#define ORM_ENG_LOCK 16
#define ORM_MONEY_SUBTYPE 21

/* Translation modes of the open (driver slot 6): field values as the
 * driver's canonical text (numbers right-justified, dates yyyymmdd) or as
 * engine values (integers, doubles, day numbers). */
#define ORM_PHYSICAL_MODE 0
#define ORM_LOGICAL_MODE 2

/* Database property: whether tables use schema files (16-bit, 1 unless set). */
#define ORM_PROPERTY_USE_SCHEMA 0x00040005u

/* ---------------------------------------------------------------- byte-exact records */

/* A field: physical (driver type, width in the line) or logical (engine type,
 * size of the engine value). 52 bytes. */
typedef struct OrmFieldDesc {
  OrmLe16 number; /* 0: 1-based */
  char name[32];  /* 2: NUL-terminated, at most 31 characters */
  OrmLe16 type;   /* 34 */
  OrmLe16 subtype;
  OrmLe16 units1; /* 38: width */
  OrmLe16 units2; /* 40: decimals */
  OrmLe16 offset; /* 42: first byte in the record */
  OrmLe16 length; /* 44: bytes the field occupies */
  uint8_t reserved[6];
} OrmFieldDesc;

/* Driver descriptor (driver slot 0). 154 bytes. */
typedef struct OrmDriverDescriptor {
  char typeName[32];
  char displayText[32];
  OrmLe16 word64;
  OrmLe16 word66;
  char category[32]; /* 68 */
  OrmLe16 word100;
  OrmLe16 word102;
  uint8_t zero104[10];
  OrmLe16 word114;
  OrmLe16 word116;
  OrmLe16 word118;
  OrmLe16 word120;
  uint8_t zero122[32];
} OrmDriverDescriptor;

/* Table type descriptor (driver slot 1). 156 bytes. */
typedef struct OrmTableTypeDescriptor {
  OrmLe16 number;
  char driverName[32];
  char versionText[32];
  char typeName[32]; /* 66 */
  OrmLe16 word98;
  OrmLe16 word100;
  OrmLe16 word102;
  uint8_t zero104[12];
  OrmLe16 word116;
  OrmLe16 word118;
  OrmLe16 word120;
  OrmLe16 word122;
  uint8_t zero124[32];
} OrmTableTypeDescriptor;

/* Field type descriptor (driver slot 2). 118 bytes. */
typedef struct OrmFieldTypeDescriptor {
  OrmLe16 number;
  char typeName[32];
  char description[32];
  OrmLe16 physicalType; /* 66 */
  OrmLe16 engineType;
  OrmLe16 engineSubtype;
  OrmLe16 maxWidth;
  OrmLe16 secondLimit;
  OrmLe16 capability1;
  uint8_t zero78[12];
  OrmLe16 capability2; /* 90 */
  OrmLe16 capability3;
  OrmLe16 minWidth;
  OrmLe16 capability4;
  OrmLe16 capability5; /* 98 */
  uint8_t zero100[18];
} OrmFieldTypeDescriptor;

/* Cursor properties (cursor entry 0). 286 bytes; bytes not named stay zero. */
typedef struct OrmCursorProperties {
  char tableName[128];      /* 0 */
  OrmLe16 pathLength;       /* 128 */
  char driverName[32];      /* 130 */
  OrmLe16 fieldCount;       /* 162 */
  OrmLe16 word164;          /* 164 */
  OrmLe16 recordBufferSize; /* 166: bytes of a record buffer */
  OrmLe16 word168;
  OrmLe16 word170;
  OrmLe16 word172;
  OrmLe16 word174;
  OrmLe16 bookmarkSize; /* 176 */
  OrmLe16 word178;
  OrmLe16 openMode;  /* 180 */
  OrmLe16 shareMode; /* 182 */
  OrmLe16 word184;
  OrmLe16 fixedFormat; /* 186: 1 fixed, 0 delimited */
  OrmLe16 word188;
  OrmLe16 word190;
  uint8_t reserved192[2];
  OrmLe16 translationMode; /* 194 */
  OrmLe16 word196;
  OrmLe16 word198;
  OrmLe16 word200;
  OrmLe16 word202;
  uint8_t reserved204[6];
  OrmLe16 tableLevel; /* 210 */
  char langName[32];  /* 212 */
  OrmLe16 word244;
  uint8_t reserved246[4];
  OrmLe16 filterCount; /* 250 */
  OrmLe16 temporary;   /* 252 */
  uint8_t reserved254[32];
} OrmCursorProperties;

/* A cursor position (cursor entries 13 to 15). 8 bytes. */
typedef struct OrmBookmark {
  OrmLe16 pendingStatus;
  OrmLe32 position; /* signed */
  OrmLe16 atEnd;
} OrmBookmark;

/* Record properties of the record reads (may be null). 12 bytes. */
typedef struct OrmRecordProperties {
  OrmLe32 word0;
  uint8_t reserved4[4];
  OrmLe16 word8;
  OrmLe16 word10;
} OrmRecordProperties;

/* A create option: its name from byte 2, its value's offset at byte 42. 52 bytes. */
typedef struct OrmCreateOptionDesc {
  uint8_t reserved0[2];
  char name[40];
  OrmLe16 valueOffset;
  uint8_t reserved44[8];
} OrmCreateOptionDesc;

/* The record driver slot 11 clears. 42 bytes. */
typedef struct OrmDriverSlot11Record {
  uint8_t bytes[42];
} OrmDriverSlot11Record;

/* A filter expression (cursor entry 88): the record image's bytes
 * [offset, offset + width) compared with the operand, trailing blanks
 * dropped. `length` is the whole block's size including the operand's NUL;
 * allocate 10 + strlen(operand) + 1 bytes. */
typedef struct OrmFilterExpression {
  OrmLe16 kind; /* 1 */
  OrmLe16 length;
  OrmLe16 offset;
  OrmLe16 width;
  OrmLe16 op; /* 1 =, 2 <>, 3 <, 4 <=, 5 >, 6 >= */
  char operand[1];
} OrmFilterExpression;

/* Argument blocks passed by value to some cursor entries. */
typedef struct OrmBytes4 {
  uint8_t bytes[4];
} OrmBytes4;
typedef struct OrmBytes6 {
  uint8_t bytes[6];
} OrmBytes6;
typedef struct OrmBytes10 {
  uint8_t bytes[10];
} OrmBytes10;
typedef struct OrmBytes14 {
  uint8_t bytes[14];
} OrmBytes14;

/* ---------------------------------------------------------------- objects and entry tables */

typedef struct OrmDriverObject OrmDriverObject;
typedef struct OrmCursorObject OrmCursorObject;
typedef struct OrmEngineDatabase OrmEngineDatabase; /* made by EngHostDatabaseOpen */
typedef struct OrmTableCursor OrmTableCursor;       /* the driver's own */
typedef struct OrmFilterNode OrmFilterNode;         /* a filter handle */
typedef struct OrmTableDescription OrmTableDescription;

/* Parse: field text in, value out. Format: value in, field text out. */
typedef uint16_t (*OrmFieldConverterFn)(void* in, void* out, uint16_t width, uint16_t extra);
typedef int16_t (*OrmFieldCompareFn)(uint32_t context, char* text1, char* text2, uint16_t length);
/* 0 rejects, -2 stops, any other value accepts. */
typedef int16_t (*OrmFilterCallback)(uint32_t clientValue, const void* recordImage, int32_t recordNumber);
typedef uint16_t (*OrmFlatFileInitFn)(uint16_t, uint16_t, uint16_t, uint16_t flag, void*, void*,
                                      const char* const* engineName, OrmDriverObject** out);
typedef uint16_t (*OrmDriverUnsupportedFn)(OrmDriverObject*);
typedef uint16_t (*OrmCursorUnsupportedFn)(OrmCursorObject*);

/* The driver's 33 entries, in slot order. */
typedef struct OrmDriverOpsTable {
  uint16_t (*getDriverDescriptor)(OrmDriverObject*, OrmDriverDescriptor* out);                      /* 0 */
  uint16_t (*getTableTypeDescriptor)(OrmDriverObject*, uint16_t type, OrmTableTypeDescriptor* out); /* 1 */
  uint16_t (*getFieldTypeDescriptor)(OrmDriverObject*, uint16_t, uint16_t type, uint16_t,
                                     OrmFieldTypeDescriptor* out); /* 2 */
  OrmDriverUnsupportedFn slot3;
  uint16_t (*defaultExtension)(OrmDriverObject*, uint16_t fileKind, uint16_t* wordOut,
                               char* extension); /* 4 */
  OrmDriverUnsupportedFn slot5;
  /* 6: opens the table at tableName (a path) of the database; tableType
   * "FLATFILE" or a type name such as "FLATFILE-\"-,"; translationMode
   * ORM_PHYSICAL_MODE or ORM_LOGICAL_MODE. */
  uint16_t (*openTable)(OrmDriverObject*, OrmEngineDatabase* database, const char* tableName,
                        const char* tableType, void*, void*, uint16_t word, uint16_t openMode,
                        uint16_t shareMode, uint16_t translationMode, uint16_t temporary,
                        OrmCursorObject** out);
  uint16_t (*createTable)(OrmDriverObject*, OrmEngineDatabase* database, OrmTableDescription* description,
                          uint16_t optionCount, const OrmCreateOptionDesc* options, const char* optionValues,
                          void*, uint16_t overwrite); /* 7 */
  uint16_t (*shutdown)(OrmDriverObject*);             /* 8 */
  OrmDriverUnsupportedFn slot9;
  uint16_t (*converterLookup)(OrmDriverObject*, uint16_t direction, const OrmFieldDesc* physical,
                              OrmFieldDesc* engineOut, OrmFieldConverterFn* converterOut); /* 10 */
  uint16_t (*clearRecord)(OrmDriverObject*, OrmDriverSlot11Record* out);                   /* 11 */
  uint16_t (*otherUsers)(OrmDriverObject*, OrmEngineDatabase* database, const char* tableName,
                         uint16_t* countOut); /* 12 */
  uint16_t (*copyText)(OrmDriverObject*, const char* source, char* destination, uint16_t, uint16_t,
                       uint16_t); /* 13 */
  OrmDriverUnsupportedFn slot14;
  uint16_t (*createTemporary)(OrmDriverObject*, OrmEngineDatabase* database, OrmTableDescription* description,
                              uint16_t optionCount, const OrmCreateOptionDesc* options,
                              const char* optionValues, OrmCursorObject** out); /* 15 */
  OrmDriverUnsupportedFn slot16;
  OrmDriverUnsupportedFn slot17;
  OrmDriverUnsupportedFn slot18;
  OrmDriverUnsupportedFn slot19;
  OrmDriverUnsupportedFn slot20;
  uint16_t (*charsetName)(OrmDriverObject*, const char* tableName, char* nameOut); /* 21 */
  uint16_t (*typeMapping)(OrmDriverObject*, uint16_t direction, OrmFieldDesc* physical, OrmFieldDesc* engine,
                          uint16_t, void*); /* 22 */
  OrmDriverUnsupportedFn slot23;
  uint16_t (*noOperation)(OrmDriverObject*); /* 24 */
  OrmDriverUnsupportedFn slot25;
  OrmDriverUnsupportedFn slot26;
  OrmDriverUnsupportedFn slot27;
  OrmDriverUnsupportedFn slot28;
  uint16_t (*driverProperty)(OrmDriverObject*, uint32_t id, void* buffer, uint16_t size,
                             uint16_t* lengthOut); /* 29 */
  OrmDriverUnsupportedFn slot30;
  OrmDriverUnsupportedFn slot31;
  OrmDriverUnsupportedFn slot32;
} OrmDriverOpsTable;

/* 152 bytes. */
struct OrmDriverObject {
  const OrmDriverOpsTable* ops; /* 0 */
  OrmDriverObject* self;        /* 8 */
  uint16_t kind;                /* 16: 3 */
  char typeName[32];            /* 18: "FLATFILE" */
  uint16_t one;                 /* 50: 1 */
  uint8_t reserved[100];        /* 52 */
};

/* A cursor's 101 entries, in slot order. Record buffers hold
 * recordBufferSize bytes (cursor properties); getField and putField take
 * 1-based field numbers. */
typedef struct OrmCursorOpsTable {
  uint16_t (*getProperties)(OrmCursorObject*, OrmCursorProperties* out); /* 0 */
  uint16_t (*getFieldDescs)(OrmCursorObject*, OrmFieldDesc* out);        /* 1: fieldCount descriptors */
  uint16_t (*nextRecord)(OrmCursorObject*, uint16_t lock, void* record, OrmRecordProperties* props);  /* 2 */
  uint16_t (*priorRecord)(OrmCursorObject*, uint16_t lock, void* record, OrmRecordProperties* props); /* 3 */
  uint16_t (*currentRecord)(OrmCursorObject*, uint16_t lock, void* record,
                            OrmRecordProperties* props); /* 4 */
  uint16_t (*relativeRecord)(OrmCursorObject*, int32_t distance, uint16_t lock, void* record,
                             OrmRecordProperties* props, uint16_t, uint16_t);                      /* 5 */
  uint16_t (*initRecord)(OrmCursorObject*, void* record);                                          /* 6 */
  uint16_t (*insertRecord)(OrmCursorObject*, uint16_t, void* record, uint16_t, uint16_t* wordOut); /* 7 */
  OrmCursorUnsupportedFn entry8;
  uint16_t (*modifyRecord)(OrmCursorObject*, void* record, uint16_t, uint16_t, uint16_t* wordOut); /* 9 */
  uint16_t (*setToBeginning)(OrmCursorObject*);                                                    /* 10 */
  uint16_t (*setToEnd)(OrmCursorObject*);                                                          /* 11 */
  OrmCursorUnsupportedFn entry12;
  uint16_t (*getBookmark)(OrmCursorObject*, OrmBookmark* out);              /* 13 */
  uint16_t (*setToBookmark)(OrmCursorObject*, const OrmBookmark* bookmark); /* 14 */
  uint16_t (*compareBookmarks)(OrmCursorObject*, const OrmBookmark* a, const OrmBookmark* b,
                               int16_t* out);                        /* 15 */
  uint16_t (*clone)(OrmCursorObject*, void*, OrmCursorObject** out); /* 16 */
  OrmCursorUnsupportedFn entry17;
  OrmCursorUnsupportedFn entry18;
  OrmCursorUnsupportedFn entry19;
  OrmCursorUnsupportedFn entry20;
  OrmCursorUnsupportedFn entry21;
  OrmCursorUnsupportedFn entry22;
  uint16_t (*entry23)(OrmCursorObject*, uint16_t, uint16_t, uint16_t, void*, OrmBytes6, void*, uint16_t);
  OrmCursorUnsupportedFn entry24;
  OrmCursorUnsupportedFn entry25;
  uint16_t (*recordCount)(OrmCursorObject*, uint32_t* countOut); /* 26 */
  uint16_t (*close)(OrmCursorObject*);                           /* 27 */
  /* 28: the field's value (canonical text or engine value by the
   * translation mode); *blank is set for a blank field. */
  uint16_t (*getField)(OrmCursorObject*, uint16_t field, void* record, void* value, uint16_t* blank);
  uint16_t (*putField)(OrmCursorObject*, uint16_t field, void* record, const void* value);    /* 29 */
  uint16_t (*testBlank)(OrmCursorObject*, uint16_t field, const char* text, uint16_t* blank); /* 30 */
  uint16_t (*entry31)(OrmCursorObject*, uint16_t, void*, void*, void*);
  uint16_t (*selfPointer)(OrmCursorObject*, OrmCursorObject** out); /* 32 */
  uint16_t (*entry33)(OrmCursorObject*, void*, OrmBytes6, void*);
  uint16_t (*probeCounts)(OrmCursorObject*, uint16_t* backward, uint16_t* forward); /* 34 */
  uint16_t (*entry35)(OrmCursorObject*);
  uint16_t (*entry36)(OrmCursorObject*);
  uint16_t (*entry37)(OrmCursorObject*);
  uint16_t (*resourceUse)(OrmCursorObject*, uint16_t, uint32_t, uint16_t, uint16_t, void*);          /* 38 */
  uint16_t (*readRecords)(OrmCursorObject*, uint32_t* count, void* buffer, uint16_t, uint32_t flag); /* 39 */
  uint16_t (*writeRecords)(OrmCursorObject*, uint32_t* count, const void* records,
                           const uint16_t* index); /* 40 */
  uint16_t (*compareFunction)(OrmCursorObject*, uint16_t field, uint16_t kind, OrmFieldCompareFn* out,
                              uint16_t* flag); /* 41 */
  uint16_t (*entry42)(OrmCursorObject*, void*, uint16_t, uint16_t);
  uint16_t (*entry43)(OrmCursorObject*, uint16_t, uint16_t, uint16_t, void*);
  uint16_t (*entry44)(OrmCursorObject*, OrmBytes10, void*, void*, OrmBytes4);
  uint16_t (*entry45)(OrmCursorObject*, OrmBytes14, void*);
  OrmCursorUnsupportedFn entry46;
  OrmCursorUnsupportedFn entry47;
  OrmCursorUnsupportedFn entry48;
  OrmCursorUnsupportedFn entry49;
  OrmCursorUnsupportedFn entry50;
  uint16_t (*entry51)(OrmCursorObject*);
  uint16_t (*entry52)(OrmCursorObject*);
  uint16_t (*entry53)(OrmCursorObject*);
  OrmCursorUnsupportedFn entry54;
  OrmCursorUnsupportedFn entry55;
  OrmCursorUnsupportedFn entry56;
  OrmCursorUnsupportedFn entry57;
  uint16_t (*setPendingStatus)(OrmCursorObject*, uint16_t status); /* 58 */
  uint16_t (*onRecord)(OrmCursorObject*);                          /* 59 */
  OrmCursorUnsupportedFn entry60;
  OrmCursorUnsupportedFn entry61;
  OrmCursorUnsupportedFn entry62;
  OrmCursorUnsupportedFn entry63;
  uint16_t (*entry64)(OrmCursorObject*, void*);
  OrmCursorUnsupportedFn entry65;
  uint16_t (*entry66)(OrmCursorObject*);
  uint16_t (*useCount)(OrmCursorObject*, uint16_t* countOut); /* 67 */
  OrmCursorUnsupportedFn entry68;
  OrmCursorUnsupportedFn entry69;
  OrmCursorUnsupportedFn entry70;
  OrmCursorUnsupportedFn entry71;
  OrmCursorUnsupportedFn entry72;
  OrmCursorUnsupportedFn entry73;
  OrmCursorUnsupportedFn entry74;
  OrmCursorUnsupportedFn entry75;
  OrmCursorUnsupportedFn entry76;
  OrmCursorUnsupportedFn entry77;
  uint16_t (*langHandle)(OrmCursorObject*, uint32_t* handleOut); /* 78 */
  OrmCursorUnsupportedFn entry79;
  OrmCursorUnsupportedFn entry80;
  uint16_t (*appendRecord)(OrmCursorObject*, void* record); /* 81 */
  OrmCursorUnsupportedFn entry82;
  OrmCursorUnsupportedFn entry83;
  uint16_t (*setFieldMap)(OrmCursorObject*, uint16_t count, const OrmFieldDesc* fields); /* 84 */
  OrmCursorUnsupportedFn entry85;
  OrmCursorUnsupportedFn entry86;
  uint16_t (*entry87)(OrmCursorObject*);
  uint16_t (*addFilter)(OrmCursorObject*, uint32_t clientValue, uint16_t priority, uint16_t option,
                        const void* expression, OrmFilterCallback callback,
                        OrmFilterNode** handleOut);                      /* 88 */
  uint16_t (*dropFilter)(OrmCursorObject*, OrmFilterNode* handle);       /* 89 */
  uint16_t (*activateFilter)(OrmCursorObject*, OrmFilterNode* handle);   /* 90 */
  uint16_t (*deactivateFilter)(OrmCursorObject*, OrmFilterNode* handle); /* 91 */
  OrmCursorUnsupportedFn entry92;
  OrmCursorUnsupportedFn entry93;
  uint16_t (*mappedCursor)(OrmCursorObject*, uint16_t count, const OrmFieldDesc* fields,
                           OrmCursorObject** out);                                     /* 94 */
  uint16_t (*writeSchema)(OrmCursorObject*, uint16_t, uint16_t, uint16_t deleteFirst); /* 95 */
  uint16_t (*getProperty)(OrmCursorObject*, uint32_t id, void* buffer, uint16_t size,
                          uint16_t* lengthOut);                                           /* 96 */
  uint16_t (*setProperty)(OrmCursorObject*, uint32_t id, uintptr_t value, uint16_t word); /* 97 */
  OrmCursorUnsupportedFn entry98;
  uint16_t (*entry99)(OrmCursorObject*, uint16_t field, void* pointer);
  uint16_t (*entry100)(OrmCursorObject*, uint32_t, uint16_t, uint16_t, uint16_t, uint16_t);
} OrmCursorOpsTable;

struct OrmCursorObject {
  const OrmCursorOpsTable* ops; /* points at `table` below */
  uint8_t reserved1[14];
  OrmEngineDatabase* database;
  uint8_t reserved2[34];
  void* engineBlock; /* freed by close when not null */
  OrmTableCursor* tableCursor;
  OrmCursorOpsTable table;
};

/* The description of a table to create (driver slots 7 and 15). */
struct OrmTableDescription {
  char name[310];      /* table name; receives the full path of a temporary table */
  uint16_t fieldCount; /* 310 */
  uint8_t reserved[4];
  OrmFieldDesc* fields; /* 320 */
  uint16_t extraCount;  /* 328: must be 0 */
};

/* ---------------------------------------------------------------- host API (engine library) */

/* Loads the driver library (null path: libormflt01.so by the system's
 * search, which includes the engine library's own directory) and calls
 * FLATFILEINIT. */
uint16_t EngHostDriverLoad(const char* path, OrmDriverObject** out);
/* Calls driver slot 8, then unloads the library; returns slot 8's result. */
uint16_t EngHostDriverUnload(OrmDriverObject* driver);

/* A database object for a directory; tables named without directory lie in it. */
uint16_t EngHostDatabaseOpen(const char* directory, OrmEngineDatabase** out);
void EngHostDatabaseClose(OrmEngineDatabase* database);
void EngHostSetDefaultDatabase(OrmEngineDatabase* database); /* null: the working directory */
void EngHostSetDatabaseProperty(OrmEngineDatabase* database, uint32_t id, uint16_t value);

/* Client 1 exists and is selected at start; a new client is not selected. */
uint16_t EngHostClientNew(uint16_t* client);
uint16_t EngHostClientSelect(uint16_t client);

/* Exactly one allocation fails: the one after `after` more successful ones;
 * -1 cancels a failure not yet reached. */
void EngHostFailAlloc(int32_t after);
/* The same, once, for file operations of one kind; the failing call
 * transfers nothing. */
#define ORM_FAIL_READ 1
#define ORM_FAIL_WRITE 2
#define ORM_FAIL_OPEN 3
#define ORM_FAIL_SEEK 4
void EngHostFailFileIo(uint16_t kind, int32_t after);
int32_t EngHostLiveBlocks(void);             /* blocks from EngAlloc not yet freed */
void EngHostSetCacheBlocks(uint16_t blocks); /* capacity of caches opened from then on */

/* The last error recorded since the last reset: its code (0 when none) and
 * its text (the file's path), cut to size - 1 characters. */
uint16_t EngHostLastError(char* text, uint16_t size);

/* ---------------------------------------------------------------- engine services a host may call */

/* The current client's context block (1050 bytes): the date, number and
 * time formats the converters read, at the offsets below. */
void* EngCurrentContext(void);
void* EngAlloc(uint32_t count, uint32_t size); /* zero-filled, or null */
void EngFree(void* block);
/* Day numbers from 0001-01-01 (1), 0 = no date; times in milliseconds since
 * midnight; timestamps in milliseconds since 0001-01-01. */
uint32_t EngEncodeDate(int16_t month, int16_t day, int16_t year);
uint16_t EngDecodeDate(uint32_t date, int16_t* month, int16_t* day, int16_t* year);
uint16_t EngEncodeTime(int16_t hour, int16_t minute, uint16_t milliseconds, uint32_t* time);
uint16_t EngDecodeTime(uint32_t time, int16_t* hour, int16_t* minute, uint16_t* milliseconds);
uint16_t EngEncodeTimestamp(uint32_t date, uint32_t time, double* stamp);
uint16_t EngDecodeTimestamp(double stamp, uint32_t* date, uint32_t* time);

/* Offsets in the client context block. */
#define ORM_CONTEXT_SIZE 1050
#define ORM_CONTEXT_DATE_FORMAT 1021 /* then: */
#define ORM_DATE_SEPARATOR 0         /*   4 bytes, NUL-terminated */
#define ORM_DATE_ORDER 4             /*   0 month-day-year, 1 day-month-year, 2 year-month-day */
#define ORM_DATE_FOUR_DIGIT_YEAR 5
#define ORM_DATE_SHORT_YEAR_IS_19XX 6
#define ORM_DATE_MONTH_LEADING_ZERO 7
#define ORM_DATE_DAY_LEADING_ZERO 8
#define ORM_CONTEXT_NUMBER_FORMAT 1030 /* then: */
#define ORM_NUMBER_DECIMAL 0
#define ORM_NUMBER_THOUSANDS 1
#define ORM_NUMBER_LEADING_ZERO 3
#define ORM_CONTEXT_TIME_FORMAT 1034 /* then: */
#define ORM_TIME_SEPARATOR 0
#define ORM_TIME_TWELVE_HOUR 1
#define ORM_TIME_AM_TEXT 2 /*   6 bytes, NUL-terminated */
#define ORM_TIME_PM_TEXT 8 /*   6 bytes, NUL-terminated */
#define ORM_TIME_SHOW_SECONDS 14
#define ORM_TIME_SHOW_MILLISECONDS 15

#ifdef __cplusplus
}
#endif

#endif /* ORMFLT01_ORMFLT01_H */
