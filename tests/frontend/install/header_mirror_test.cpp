// The C interface against the C++ interface it mirrors: the same records
// (every member at the same offset, the same sizes), the same entry slots,
// the same codes and context offsets. A code added to the C++ result table
// but not to the C header makes the last test fail.
#include <gtest/gtest.h>

#include <cstddef>
#include <set>

#include "orm/client_context.h"
#include "orm/records.h"
#include "orm/result_codes.h"
#include "orm/tables.h"
#include "orm/type_codes.h"
#include "ormflt01/ormflt01.h"

namespace {

#define SAME_RECORD(c, cpp) static_assert(sizeof(c) == sizeof(cpp) && alignof(c) == alignof(cpp), #c)
#define SAME_MEMBER(c, cpp, member) \
  static_assert(offsetof(c, member) == offsetof(cpp, member), #c "." #member)

SAME_RECORD(OrmFieldDesc, orm::FieldDesc);
SAME_MEMBER(OrmFieldDesc, orm::FieldDesc, number);
SAME_MEMBER(OrmFieldDesc, orm::FieldDesc, name);
SAME_MEMBER(OrmFieldDesc, orm::FieldDesc, type);
SAME_MEMBER(OrmFieldDesc, orm::FieldDesc, subtype);
SAME_MEMBER(OrmFieldDesc, orm::FieldDesc, units1);
SAME_MEMBER(OrmFieldDesc, orm::FieldDesc, units2);
SAME_MEMBER(OrmFieldDesc, orm::FieldDesc, offset);
SAME_MEMBER(OrmFieldDesc, orm::FieldDesc, length);

SAME_RECORD(OrmDriverDescriptor, orm::DriverDescriptor);
SAME_MEMBER(OrmDriverDescriptor, orm::DriverDescriptor, word64);
SAME_MEMBER(OrmDriverDescriptor, orm::DriverDescriptor, category);
SAME_MEMBER(OrmDriverDescriptor, orm::DriverDescriptor, word100);
SAME_MEMBER(OrmDriverDescriptor, orm::DriverDescriptor, word114);
SAME_MEMBER(OrmDriverDescriptor, orm::DriverDescriptor, word120);
SAME_RECORD(OrmTableTypeDescriptor, orm::TableTypeDescriptor);
SAME_MEMBER(OrmTableTypeDescriptor, orm::TableTypeDescriptor, typeName);
SAME_MEMBER(OrmTableTypeDescriptor, orm::TableTypeDescriptor, word98);
SAME_MEMBER(OrmTableTypeDescriptor, orm::TableTypeDescriptor, word116);
SAME_MEMBER(OrmTableTypeDescriptor, orm::TableTypeDescriptor, word122);
SAME_RECORD(OrmFieldTypeDescriptor, orm::FieldTypeDescriptor);
SAME_MEMBER(OrmFieldTypeDescriptor, orm::FieldTypeDescriptor, physicalType);
SAME_MEMBER(OrmFieldTypeDescriptor, orm::FieldTypeDescriptor, maxWidth);
SAME_MEMBER(OrmFieldTypeDescriptor, orm::FieldTypeDescriptor, capability1);
SAME_MEMBER(OrmFieldTypeDescriptor, orm::FieldTypeDescriptor, capability2);
SAME_MEMBER(OrmFieldTypeDescriptor, orm::FieldTypeDescriptor, minWidth);
SAME_MEMBER(OrmFieldTypeDescriptor, orm::FieldTypeDescriptor, capability5);

SAME_RECORD(OrmCursorProperties, orm::CursorProperties);
SAME_MEMBER(OrmCursorProperties, orm::CursorProperties, pathLength);
SAME_MEMBER(OrmCursorProperties, orm::CursorProperties, driverName);
SAME_MEMBER(OrmCursorProperties, orm::CursorProperties, fieldCount);
SAME_MEMBER(OrmCursorProperties, orm::CursorProperties, recordBufferSize);
SAME_MEMBER(OrmCursorProperties, orm::CursorProperties, bookmarkSize);
SAME_MEMBER(OrmCursorProperties, orm::CursorProperties, openMode);
SAME_MEMBER(OrmCursorProperties, orm::CursorProperties, shareMode);
SAME_MEMBER(OrmCursorProperties, orm::CursorProperties, fixedFormat);
SAME_MEMBER(OrmCursorProperties, orm::CursorProperties, translationMode);
SAME_MEMBER(OrmCursorProperties, orm::CursorProperties, word200);
SAME_MEMBER(OrmCursorProperties, orm::CursorProperties, tableLevel);
SAME_MEMBER(OrmCursorProperties, orm::CursorProperties, langName);
SAME_MEMBER(OrmCursorProperties, orm::CursorProperties, word244);
SAME_MEMBER(OrmCursorProperties, orm::CursorProperties, filterCount);
SAME_MEMBER(OrmCursorProperties, orm::CursorProperties, temporary);

SAME_RECORD(OrmBookmark, orm::Bookmark);
SAME_MEMBER(OrmBookmark, orm::Bookmark, position);
SAME_MEMBER(OrmBookmark, orm::Bookmark, atEnd);
SAME_RECORD(OrmRecordProperties, orm::RecordProperties);
SAME_MEMBER(OrmRecordProperties, orm::RecordProperties, word8);
SAME_MEMBER(OrmRecordProperties, orm::RecordProperties, word10);
SAME_RECORD(OrmCreateOptionDesc, orm::CreateOptionDesc);
SAME_MEMBER(OrmCreateOptionDesc, orm::CreateOptionDesc, name);
SAME_MEMBER(OrmCreateOptionDesc, orm::CreateOptionDesc, valueOffset);
SAME_RECORD(OrmDriverSlot11Record, orm::DriverSlot11Record);
SAME_MEMBER(OrmFilterExpression, orm::FilterExpression, length);
SAME_MEMBER(OrmFilterExpression, orm::FilterExpression, op);
SAME_MEMBER(OrmFilterExpression, orm::FilterExpression, operand);
SAME_RECORD(OrmBytes6, orm::Bytes6);
SAME_RECORD(OrmBytes14, orm::Bytes14);

SAME_RECORD(OrmDriverObject, orm::DriverObject);
SAME_MEMBER(OrmDriverObject, orm::DriverObject, self);
SAME_MEMBER(OrmDriverObject, orm::DriverObject, kind);
SAME_MEMBER(OrmDriverObject, orm::DriverObject, typeName);
SAME_MEMBER(OrmDriverObject, orm::DriverObject, one);
SAME_RECORD(OrmCursorObject, orm::CursorObject);
SAME_MEMBER(OrmCursorObject, orm::CursorObject, database);
SAME_MEMBER(OrmCursorObject, orm::CursorObject, engineBlock);
SAME_MEMBER(OrmCursorObject, orm::CursorObject, tableCursor);
SAME_MEMBER(OrmCursorObject, orm::CursorObject, table);
SAME_RECORD(OrmTableDescription, orm::TableDescription);
SAME_MEMBER(OrmTableDescription, orm::TableDescription, fieldCount);
SAME_MEMBER(OrmTableDescription, orm::TableDescription, fields);
SAME_MEMBER(OrmTableDescription, orm::TableDescription, extraCount);

// Every named slot of the two entry tables sits where the C++ table has it.
SAME_RECORD(OrmDriverOpsTable, orm::DriverOpsTable);
#define DRIVER_SLOT(member) SAME_MEMBER(OrmDriverOpsTable, orm::DriverOpsTable, member)
DRIVER_SLOT(getDriverDescriptor);
DRIVER_SLOT(getTableTypeDescriptor);
DRIVER_SLOT(getFieldTypeDescriptor);
DRIVER_SLOT(defaultExtension);
DRIVER_SLOT(openTable);
DRIVER_SLOT(createTable);
DRIVER_SLOT(shutdown);
DRIVER_SLOT(converterLookup);
DRIVER_SLOT(clearRecord);
DRIVER_SLOT(otherUsers);
DRIVER_SLOT(copyText);
DRIVER_SLOT(createTemporary);
DRIVER_SLOT(charsetName);
DRIVER_SLOT(typeMapping);
DRIVER_SLOT(noOperation);
DRIVER_SLOT(driverProperty);

SAME_RECORD(OrmCursorOpsTable, orm::CursorOpsTable);
#define CURSOR_SLOT(member) SAME_MEMBER(OrmCursorOpsTable, orm::CursorOpsTable, member)
CURSOR_SLOT(getProperties);
CURSOR_SLOT(getFieldDescs);
CURSOR_SLOT(nextRecord);
CURSOR_SLOT(priorRecord);
CURSOR_SLOT(currentRecord);
CURSOR_SLOT(relativeRecord);
CURSOR_SLOT(initRecord);
CURSOR_SLOT(insertRecord);
CURSOR_SLOT(modifyRecord);
CURSOR_SLOT(setToBeginning);
CURSOR_SLOT(setToEnd);
CURSOR_SLOT(getBookmark);
CURSOR_SLOT(setToBookmark);
CURSOR_SLOT(compareBookmarks);
CURSOR_SLOT(clone);
CURSOR_SLOT(entry23);
CURSOR_SLOT(recordCount);
CURSOR_SLOT(close);
CURSOR_SLOT(getField);
CURSOR_SLOT(putField);
CURSOR_SLOT(testBlank);
CURSOR_SLOT(selfPointer);
CURSOR_SLOT(entry33);
CURSOR_SLOT(probeCounts);
CURSOR_SLOT(resourceUse);
CURSOR_SLOT(readRecords);
CURSOR_SLOT(writeRecords);
CURSOR_SLOT(compareFunction);
CURSOR_SLOT(entry44);
CURSOR_SLOT(entry45);
CURSOR_SLOT(setPendingStatus);
CURSOR_SLOT(onRecord);
CURSOR_SLOT(entry64);
CURSOR_SLOT(useCount);
CURSOR_SLOT(langHandle);
CURSOR_SLOT(appendRecord);
CURSOR_SLOT(setFieldMap);
CURSOR_SLOT(addFilter);
CURSOR_SLOT(dropFilter);
CURSOR_SLOT(activateFilter);
CURSOR_SLOT(deactivateFilter);
CURSOR_SLOT(mappedCursor);
CURSOR_SLOT(writeSchema);
CURSOR_SLOT(getProperty);
CURSOR_SLOT(setProperty);
CURSOR_SLOT(entry99);
CURSOR_SLOT(entry100);

namespace ctx = orm::context;
static_assert(ORM_CONTEXT_SIZE == ctx::kContextSize && ORM_CONTEXT_DATE_FORMAT == ctx::kDateFormat);
static_assert(ORM_DATE_ORDER == ctx::kDateOrder && ORM_DATE_FOUR_DIGIT_YEAR == ctx::kFourDigitYear);
static_assert(ORM_DATE_SHORT_YEAR_IS_19XX == ctx::kShortYearIs19xx);
static_assert(ORM_DATE_MONTH_LEADING_ZERO == ctx::kMonthLeadingZero &&
              ORM_DATE_DAY_LEADING_ZERO == ctx::kDayLeadingZero);
static_assert(ORM_CONTEXT_NUMBER_FORMAT == ctx::kNumberFormat &&
              ORM_NUMBER_DECIMAL == ctx::kDecimalSeparator);
static_assert(ORM_NUMBER_THOUSANDS == ctx::kThousandSeparator &&
              ORM_NUMBER_LEADING_ZERO == ctx::kLeadingZero);
static_assert(ORM_CONTEXT_TIME_FORMAT == ctx::kTimeFormat && ORM_TIME_TWELVE_HOUR == ctx::kTwelveHour);
static_assert(ORM_TIME_AM_TEXT == ctx::kAmText && ORM_TIME_PM_TEXT == ctx::kPmText);
static_assert(ORM_TIME_SHOW_SECONDS == ctx::kShowSeconds &&
              ORM_TIME_SHOW_MILLISECONDS == ctx::kShowMilliseconds);

static_assert(ORM_PROPERTY_USE_SCHEMA == orm::kPropertyUseSchema);

struct Pair {
  unsigned c;
  unsigned cpp;
  const char* name;
};

TEST(CHeader, TypeCodesMatch) {
  const Pair codes[] = {
      {ORM_CHARACTER, orm::kCharacter, "CHARACTER"},
      {ORM_NUMERIC, orm::kNumeric, "NUMERIC"},
      {ORM_LOGICAL, orm::kLogical, "LOGICAL"},
      {ORM_DATE, orm::kDate, "DATE"},
      {ORM_FLOAT, orm::kFloat, "FLOAT"},
      {ORM_KORBALOCK, orm::kKorbaLock, "KORBALOCK"},
      {ORM_TIMESTAMP, orm::kTimestamp, "TIMESTAMP"},
      {ORM_TIME, orm::kTime, "TIME"},
      {ORM_LONG, orm::kLong, "LONG"},
      {ORM_MONEY, orm::kMoney, "MONEY"},
      {ORM_ENG_TEXT, orm::kEngText, "ENG_TEXT"},
      {ORM_ENG_DATE, orm::kEngDate, "ENG_DATE"},
      {ORM_ENG_LOGICAL, orm::kEngLogical, "ENG_LOGICAL"},
      {ORM_ENG_SHORT, orm::kEngShort, "ENG_SHORT"},
      {ORM_ENG_LONG, orm::kEngLong, "ENG_LONG"},
      {ORM_ENG_FLOAT, orm::kEngFloat, "ENG_FLOAT"},
      {ORM_ENG_TIME, orm::kEngTime, "ENG_TIME"},
      {ORM_ENG_TIMESTAMP, orm::kEngTimestamp, "ENG_TIMESTAMP"},
      {ORM_ENG_LOCK, orm::kEngLock, "ENG_LOCK"},
      {ORM_MONEY_SUBTYPE, orm::kMoneySubtype, "MONEY_SUBTYPE"},
  };
  for (const Pair& p : codes) EXPECT_EQ(p.c, p.cpp) << p.name;
}

TEST(CHeader, EveryResultCodeMatches) {
  const Pair codes[] = {
      {ORM_OK, orm::kOk, "OK"},
      {ORM_BAD_POSITION, orm::kBadPosition, "BAD_POSITION"},
      {ORM_LIBRARY_NOT_FOUND, orm::kLibraryNotFound, "LIBRARY_NOT_FOUND"},
      {ORM_BEGIN_OF_TABLE, orm::kBeginOfTable, "BEGIN_OF_TABLE"},
      {ORM_END_OF_TABLE, orm::kEndOfTable, "END_OF_TABLE"},
      {ORM_RECORD_SKIPPED, orm::kRecordSkipped, "RECORD_SKIPPED"},
      {ORM_RECORD_REJECTED, orm::kRecordRejected, "RECORD_REJECTED"},
      {ORM_SCHEMA_INCOMPLETE, orm::kSchemaIncomplete, "SCHEMA_INCOMPLETE"},
      {ORM_MALFORMED, orm::kMalformed, "MALFORMED"},
      {ORM_READ_FAILED, orm::kReadFailed, "READ_FAILED"},
      {ORM_WRITE_FAILED, orm::kWriteFailed, "WRITE_FAILED"},
      {ORM_FILE_IN_USE, orm::kFileInUse, "FILE_IN_USE"},
      {ORM_NO_MEMORY, orm::kNoMemory, "NO_MEMORY"},
      {ORM_BLANK_FIELD, orm::kBlankField, "BLANK_FIELD"},
      {ORM_OUT_OF_RANGE, orm::kOutOfRange, "OUT_OF_RANGE"},
      {ORM_INVALID_ARGUMENT, orm::kInvalidArgument, "INVALID_ARGUMENT"},
      {ORM_NO_CONVERTER, orm::kNoConverter, "NO_CONVERTER"},
      {ORM_NUMERIC_TOO_WIDE, orm::kNumericTooWide, "NUMERIC_TOO_WIDE"},
      {ORM_VALUE_TOO_WIDE, orm::kValueTooWide, "VALUE_TOO_WIDE"},
      {ORM_OTHER_TABLE, orm::kOtherTable, "OTHER_TABLE"},
      {ORM_NO_SCHEMA, orm::kNoSchema, "NO_SCHEMA"},
      {ORM_ALWAYS_REFUSED, orm::kAlwaysRefused, "ALWAYS_REFUSED"},
      {ORM_FILTER_NOT_FOUND, orm::kFilterNotFound, "FILTER_NOT_FOUND"},
      {ORM_FILTER_EMPTY, orm::kFilterEmpty, "FILTER_EMPTY"},
      {ORM_MISSING_ORDINAL, orm::kMissingOrdinal, "MISSING_ORDINAL"},
      {ORM_NOT_REGULAR_FILE, orm::kNotRegularFile, "NOT_REGULAR_FILE"},
      {ORM_NOT_POSSIBLE, orm::kNotPossible, "NOT_POSSIBLE"},
      {ORM_READ_ONLY_FILE, orm::kReadOnlyFile, "READ_ONLY_FILE"},
      {ORM_BUFFER_TOO_SMALL, orm::kBufferTooSmall, "BUFFER_TOO_SMALL"},
      {ORM_NOT_SUPPORTED, orm::kNotSupported, "NOT_SUPPORTED"},
      {ORM_TRANSLATION_MODE1, orm::kTranslationMode1, "TRANSLATION_MODE1"},
      {ORM_SCHEMA_EXISTS, orm::kSchemaExists, "SCHEMA_EXISTS"},
      {ORM_LINE_TOO_LONG, orm::kLineTooLong, "LINE_TOO_LONG"},
      {ORM_PATH_TOO_LONG, orm::kPathTooLong, "PATH_TOO_LONG"},
      {ORM_TABLE_EXISTS, orm::kTableExists, "TABLE_EXISTS"},
      {ORM_SCHEMA_NOT_REPLACED, orm::kSchemaNotReplaced, "SCHEMA_NOT_REPLACED"},
      {ORM_FILE_TOO_LARGE, orm::kFileTooLarge, "FILE_TOO_LARGE"},
      {ORM_LINE_END_IN_TEXT, orm::kLineEndInText, "LINE_END_IN_TEXT"},
      {ORM_TEXT_READS_BACK, orm::kTextReadsBack, "TEXT_READS_BACK"},
      {ORM_TEXTS_CUT, orm::kTextsCut, "TEXTS_CUT"},
      {ORM_SNIFF_EMPTY, orm::kSniffEmpty, "SNIFF_EMPTY"},
      {ORM_SNIFF_BINARY, orm::kSniffBinary, "SNIFF_BINARY"},
      {ORM_WRITER_ELSEWHERE, orm::kWriterElsewhere, "WRITER_ELSEWHERE"},
      {ORM_NO_SPACE, orm::kNoSpace, "NO_SPACE"},
      {ORM_FILE_SHRUNK, orm::kFileShrunk, "FILE_SHRUNK"},
      {ORM_FILE_REPLACED, orm::kFileReplaced, "FILE_REPLACED"},
      {ORM_ENG_FILE_NOT_FOUND, orm::kEngFileNotFound, "ENG_FILE_NOT_FOUND"},
      {ORM_ENG_ACCESS_DENIED, orm::kEngAccessDenied, "ENG_ACCESS_DENIED"},
      {ORM_ENG_BAD_HANDLE, orm::kEngBadHandle, "ENG_BAD_HANDLE"},
      {ORM_ENG_NO_MEMORY, orm::kEngNoMemory, "ENG_NO_MEMORY"},
      {ORM_ENG_BAD_ARGUMENT, orm::kEngBadArgument, "ENG_BAD_ARGUMENT"},
      {ORM_ENG_NAME_TOO_LONG, orm::kEngNameTooLong, "ENG_NAME_TOO_LONG"},
      {ORM_ENG_IO_ERROR, orm::kEngIoError, "ENG_IO_ERROR"},
      {ORM_ENG_NOT_A_FILE, orm::kEngNotAFile, "ENG_NOT_A_FILE"},
      {ORM_ENG_UNKNOWN_LANGUAGE, orm::kEngUnknownLanguage, "ENG_UNKNOWN_LANGUAGE"},
      {ORM_ENG_CACHE_FULL, orm::kEngCacheFull, "ENG_CACHE_FULL"},
      {ORM_ENG_BAD_FILTER, orm::kEngBadFilter, "ENG_BAD_FILTER"},
  };
  std::set<unsigned> inHeader;
  for (const Pair& p : codes) {
    EXPECT_EQ(p.c, p.cpp) << "ORM_" << p.name;
    inHeader.insert(p.c);
  }
  for (const orm::ResultEntry& entry : orm::kResultTable)
    EXPECT_TRUE(inHeader.count(entry.code))
        << "code 0x" << std::hex << entry.code << " (" << entry.text << ") is missing from the C header";
}

}  // namespace
