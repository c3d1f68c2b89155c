// Byte-exact records exchanged between the engine and the driver.
//
// None of these records holds a pointer; each has a fixed size and fixed
// offsets, checked below, and its numbers are little-endian (le.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "orm/le.h"

namespace orm {

// A field: physical (driver type, width in the line) or logical (engine type,
// size of the engine value).
struct FieldDesc {
  Le16 number;    // 1-based; in a map descriptor the table field it stands for
  char name[32];  // NUL-terminated, at most 31 characters
  Le16 type;
  Le16 subtype;
  Le16 units1;  // width
  Le16 units2;  // decimals
  Le16 offset;  // first byte in the record
  Le16 length;  // bytes the field occupies
  uint8_t reserved[6];
};
static_assert(sizeof(FieldDesc) == 52);
static_assert(offsetof(FieldDesc, name) == 2 && offsetof(FieldDesc, type) == 34);
static_assert(offsetof(FieldDesc, offset) == 42 && offsetof(FieldDesc, length) == 44);

struct DriverDescriptor {
  char typeName[32];
  char displayText[32];
  Le16 word64;
  Le16 word66;
  char category[32];
  Le16 word100;
  Le16 word102;
  uint8_t zero104[10];
  Le16 word114;
  Le16 word116;
  Le16 word118;
  Le16 word120;
  uint8_t zero122[32];
};
static_assert(sizeof(DriverDescriptor) == 154);
static_assert(offsetof(DriverDescriptor, category) == 68 && offsetof(DriverDescriptor, word120) == 120);

struct TableTypeDescriptor {
  Le16 number;
  char driverName[32];
  char versionText[32];
  char typeName[32];
  Le16 word98;
  Le16 word100;
  Le16 word102;
  uint8_t zero104[12];
  Le16 word116;
  Le16 word118;
  Le16 word120;
  Le16 word122;
  uint8_t zero124[32];
};
static_assert(sizeof(TableTypeDescriptor) == 156);
static_assert(offsetof(TableTypeDescriptor, typeName) == 66 && offsetof(TableTypeDescriptor, word116) == 116);

struct FieldTypeDescriptor {
  Le16 number;
  char typeName[32];
  char description[32];
  Le16 physicalType;
  Le16 engineType;
  Le16 engineSubtype;
  Le16 maxWidth;
  Le16 secondLimit;
  Le16 capability1;
  uint8_t zero78[12];
  Le16 capability2;
  Le16 capability3;
  Le16 minWidth;
  Le16 capability4;
  Le16 capability5;
  uint8_t zero100[18];
};
static_assert(sizeof(FieldTypeDescriptor) == 118);
static_assert(offsetof(FieldTypeDescriptor, physicalType) == 66 &&
              offsetof(FieldTypeDescriptor, capability2) == 90);
static_assert(offsetof(FieldTypeDescriptor, capability5) == 98);

// Cursor properties record; bytes not named here stay zero.
struct CursorProperties {
  char tableName[128];      // 0
  Le16 pathLength;          // 128
  char driverName[32];      // 130
  Le16 fieldCount;          // 162
  Le16 word164;             // 164: 4096 in translation mode 0
  Le16 recordBufferSize;    // 166
  Le16 word168;             // 168
  Le16 word170;             // 170
  Le16 word172;             // 172
  Le16 word174;             // 174
  Le16 bookmarkSize;        // 176
  Le16 word178;             // 178
  Le16 openMode;            // 180
  Le16 shareMode;           // 182
  Le16 word184;             // 184
  Le16 fixedFormat;         // 186: 1 fixed, 0 delimited, 0xFFFF irregular
  Le16 word188;             // 188
  Le16 word190;             // 190
  uint8_t reserved192[2];   // 192
  Le16 translationMode;     // 194
  Le16 word196;             // 196
  Le16 word198;             // 198
  Le16 word200;             // 200: 31
  Le16 word202;             // 202: 15
  uint8_t reserved204[6];   // 204
  Le16 tableLevel;          // 210
  char langName[32];        // 212
  Le16 word244;             // 244
  uint8_t reserved246[4];   // 246
  Le16 filterCount;         // 250
  Le16 temporary;           // 252
  uint8_t reserved254[32];  // 254
};
static_assert(sizeof(CursorProperties) == 286);
static_assert(offsetof(CursorProperties, fieldCount) == 162 &&
              offsetof(CursorProperties, fixedFormat) == 186);
static_assert(offsetof(CursorProperties, translationMode) == 194 &&
              offsetof(CursorProperties, tableLevel) == 210);
static_assert(offsetof(CursorProperties, filterCount) == 250 && offsetof(CursorProperties, temporary) == 252);

// Kept by the engine: a cursor position.
struct Bookmark {
  Le16 pendingStatus;
  LeI32 position;
  Le16 atEnd;
};
static_assert(sizeof(Bookmark) == 8);

// Record properties of the record reads; the driver clears offsets 0, 8, 10.
struct RecordProperties {
  Le32 word0;
  uint8_t reserved4[4];
  Le16 word8;
  Le16 word10;
};
static_assert(sizeof(RecordProperties) == 12);

// A create option: its name from byte 2, its value's offset at byte 42.
struct CreateOptionDesc {
  uint8_t reserved0[2];
  char name[40];
  Le16 valueOffset;
  uint8_t reserved44[8];
};
static_assert(sizeof(CreateOptionDesc) == 52);
static_assert(offsetof(CreateOptionDesc, valueOffset) == 42);

// The record driver slot 11 clears.
struct DriverSlot11Record {
  uint8_t bytes[42];
};
static_assert(sizeof(DriverSlot11Record) == 42);

// The engine's filter expression: a range of the record image compared with
// an operand. `length` is the whole block's size including the operand's NUL.
struct FilterExpression {
  Le16 kind;  // 1
  Le16 length;
  Le16 offset;
  Le16 width;
  Le16 op;  // 1 =, 2 <>, 3 <, 4 <=, 5 >, 6 >=
  char operand[1];
};
static_assert(offsetof(FilterExpression, operand) == 10);

// Argument blocks passed by value to some cursor entries.
template <int N>
struct ByteBlock {
  uint8_t bytes[N];
};
using Bytes4 = ByteBlock<4>;
using Bytes6 = ByteBlock<6>;
using Bytes10 = ByteBlock<10>;
using Bytes14 = ByteBlock<14>;

}  // namespace orm
