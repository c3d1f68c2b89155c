/* The C interface compiled as C99: the byte-exact records have the sizes
 * and offsets the engine and the driver use, the records with pointers the
 * layout fixed for 64-bit hosts, and the little-endian helpers read and
 * write the bytes in that order. Exits 0 when all holds. */
#include <ormflt01/ormflt01.h>

#include <stddef.h>
#include <stdio.h>
#include <string.h>

/* Fixes the binary layout of the C records while compiling, then checks the little-endian helpers
   when run. A false condition makes the typedef an array of size -1, which C rejects, so a wrong
   size or offset stops the build and the name in the typedef tells which check failed. Each name
   may stand once, as C99 does not allow repeating a typedef. The run-time part counts its failures
   and turns them into the exit code. */
#define CHECK_LAYOUT(name, condition) typedef char layout_##name[(condition) ? 1 : -1]

CHECK_LAYOUT(le16, sizeof(OrmLe16) == 2);
CHECK_LAYOUT(le32, sizeof(OrmLe32) == 4);

CHECK_LAYOUT(field_desc, sizeof(OrmFieldDesc) == 52);
/* The name fills 32 bytes, from 2 up to the type at 34. */
CHECK_LAYOUT(field_desc_name, offsetof(OrmFieldDesc, name) == 2 && offsetof(OrmFieldDesc, type) == 34);
CHECK_LAYOUT(field_desc_offset, offsetof(OrmFieldDesc, offset) == 42 && offsetof(OrmFieldDesc, length) == 44);

/* 154 is not a multiple of 4, so this record cannot hold a member that needs 4-byte alignment: a
   compiler would pad the size to 156. */
CHECK_LAYOUT(driver_descriptor, sizeof(OrmDriverDescriptor) == 154);
CHECK_LAYOUT(driver_descriptor_members,
             offsetof(OrmDriverDescriptor, category) == 68 && offsetof(OrmDriverDescriptor, word120) == 120);
CHECK_LAYOUT(table_type_descriptor, sizeof(OrmTableTypeDescriptor) == 156);
CHECK_LAYOUT(table_type_descriptor_members, offsetof(OrmTableTypeDescriptor, typeName) == 66 &&
                                                offsetof(OrmTableTypeDescriptor, word116) == 116);
CHECK_LAYOUT(field_type_descriptor, sizeof(OrmFieldTypeDescriptor) == 118);
CHECK_LAYOUT(field_type_descriptor_members, offsetof(OrmFieldTypeDescriptor, physicalType) == 66 &&
                                                offsetof(OrmFieldTypeDescriptor, capability2) == 90 &&
                                                offsetof(OrmFieldTypeDescriptor, capability5) == 98);

/* The same holds here: 286 is even but no multiple of 4, and recordBufferSize sits at 166. */
CHECK_LAYOUT(cursor_properties, sizeof(OrmCursorProperties) == 286);
CHECK_LAYOUT(cursor_properties_counts, offsetof(OrmCursorProperties, fieldCount) == 162 &&
                                           offsetof(OrmCursorProperties, recordBufferSize) == 166);
CHECK_LAYOUT(cursor_properties_format, offsetof(OrmCursorProperties, fixedFormat) == 186 &&
                                           offsetof(OrmCursorProperties, translationMode) == 194 &&
                                           offsetof(OrmCursorProperties, tableLevel) == 210);
CHECK_LAYOUT(cursor_properties_tail, offsetof(OrmCursorProperties, langName) == 212 &&
                                         offsetof(OrmCursorProperties, filterCount) == 250 &&
                                         offsetof(OrmCursorProperties, temporary) == 252);

/* The four position bytes start at offset 2. A plain 32-bit integer would normally be moved to
   offset 4, which is why the word is kept as bytes. */
CHECK_LAYOUT(bookmark, sizeof(OrmBookmark) == 8 && offsetof(OrmBookmark, position) == 2);
CHECK_LAYOUT(record_properties,
             sizeof(OrmRecordProperties) == 12 && offsetof(OrmRecordProperties, word8) == 8);
CHECK_LAYOUT(create_option,
             sizeof(OrmCreateOptionDesc) == 52 && offsetof(OrmCreateOptionDesc, valueOffset) == 42);
CHECK_LAYOUT(slot11_record, sizeof(OrmDriverSlot11Record) == 42);
/* Covers the start of the operand and says nothing about the record's total size. */
CHECK_LAYOUT(filter_expression, offsetof(OrmFilterExpression, operand) == 10);
CHECK_LAYOUT(byte_blocks, sizeof(OrmBytes4) == 4 && sizeof(OrmBytes6) == 6 && sizeof(OrmBytes10) == 10 &&
                              sizeof(OrmBytes14) == 14);

/* Records with pointers, on a host with 8-byte pointers. */
CHECK_LAYOUT(pointer_width, sizeof(void*) == 8);
/* Offsets are given in slots of one pointer each, so openTable is slot 6, at byte 48. An entry
   inserted or dropped shifts all slots behind it. */
CHECK_LAYOUT(driver_ops, sizeof(OrmDriverOpsTable) == 33 * sizeof(void*) &&
                             offsetof(OrmDriverOpsTable, openTable) == 6 * sizeof(void*) &&
                             offsetof(OrmDriverOpsTable, shutdown) == 8 * sizeof(void*) &&
                             offsetof(OrmDriverOpsTable, driverProperty) == 29 * sizeof(void*));
/* The name lies between 18 and 50, 32 bytes as in the field descriptor. */
CHECK_LAYOUT(driver_object, sizeof(OrmDriverObject) == 152 && offsetof(OrmDriverObject, kind) == 16 &&
                                offsetof(OrmDriverObject, typeName) == 18 &&
                                offsetof(OrmDriverObject, one) == 50);
/* With 101 slots, entry100 is the last one and nothing may follow it. */
CHECK_LAYOUT(cursor_ops, sizeof(OrmCursorOpsTable) == 101 * sizeof(void*) &&
                             offsetof(OrmCursorOpsTable, insertRecord) == 7 * sizeof(void*) &&
                             offsetof(OrmCursorOpsTable, close) == 27 * sizeof(void*) &&
                             offsetof(OrmCursorOpsTable, getField) == 28 * sizeof(void*) &&
                             offsetof(OrmCursorOpsTable, useCount) == 67 * sizeof(void*) &&
                             offsetof(OrmCursorOpsTable, appendRecord) == 81 * sizeof(void*) &&
                             offsetof(OrmCursorOpsTable, addFilter) == 88 * sizeof(void*) &&
                             offsetof(OrmCursorOpsTable, getProperty) == 96 * sizeof(void*) &&
                             offsetof(OrmCursorOpsTable, entry100) == 100 * sizeof(void*));
CHECK_LAYOUT(cursor_object,
             offsetof(OrmCursorObject, database) == 24 && offsetof(OrmCursorObject, engineBlock) == 72 &&
                 offsetof(OrmCursorObject, tableCursor) == 80 && offsetof(OrmCursorObject, table) == 88);
CHECK_LAYOUT(table_description, offsetof(OrmTableDescription, fieldCount) == 310 &&
                                    offsetof(OrmTableDescription, fields) == 320 &&
                                    offsetof(OrmTableDescription, extraCount) == 328);

/* The milliseconds flag, counted from the start of the time format, is the last byte of the
   context block. */
CHECK_LAYOUT(context_block, ORM_CONTEXT_TIME_FORMAT + ORM_TIME_SHOW_MILLISECONDS + 1 == ORM_CONTEXT_SIZE);

static int failures = 0;

/* Reports and carries on, so one run shows all failures. */
static void expect(int condition, const char* what) {
  if (!condition) {
    fprintf(stderr, "header_check: %s\n", what);
    ++failures;
  }
}

int main(void) {
  OrmBookmark mark;
  OrmFieldDesc field;
  /* The bytes of 0xFFFFFFFE, lowest first, which is -2 as a signed word. */
  static const uint8_t position[4] = {0xFE, 0xFF, 0xFF, 0xFF};

  memset(&mark, 0, sizeof mark);
  OrmSet16(&mark.pendingStatus, 0x1234);
  OrmSet32(&mark.position, 0x89ABCDEFu);
  /* Looking at the record through a byte pointer shows the stored order whatever the host's own
     order is: 0x1234 must lie as 34 12. */
  expect(((const uint8_t*)&mark)[0] == 0x34 && ((const uint8_t*)&mark)[1] == 0x12,
         "16-bit words are little-endian");
  /* The position occupies bytes 2 to 5, so 0x89ABCDEF has EF at byte 2 and 89 at byte 5. */
  expect(((const uint8_t*)&mark)[2] == 0xEF && ((const uint8_t*)&mark)[5] == 0x89,
         "32-bit words are little-endian");
  expect(OrmGet16(mark.pendingStatus) == 0x1234 && OrmGet32(mark.position) == 0x89ABCDEFu, "words read back");

  memcpy(mark.position.bytes, position, sizeof position);
  expect(OrmGetI32(mark.position) == -2, "a signed word below zero");
  OrmSet32(&mark.position, 0x80000000u);
  /* Written as a subtraction because 2147483648 does not fit a 32-bit int, so negating it would
     not give an int constant. */
  expect(OrmGetI32(mark.position) == (-2147483647 - 1), "the lowest signed word");
  OrmSet32(&mark.position, 0x7FFFFFFFu);
  expect(OrmGetI32(mark.position) == 2147483647, "the highest signed word");

  /* A descriptor written byte by byte reads back through the members. */
  memset(&field, 0, sizeof field);
  ((uint8_t*)&field)[34] = 0x02;
  ((uint8_t*)&field)[35] = 0x03;
  /* 0x02 at byte 34 and 0x03 at byte 35 read as 0x0302. */
  expect(OrmGet16(field.type) == ORM_NUMERIC, "the type member at byte 34");
  return failures == 0 ? 0 : 1;
}
