// The C interface against the C++ interface it mirrors: the same records
// (every member at the same offset, the same sizes), the same entry slots,
// the same codes and context offsets. A code added to the C++ result table
// but not to the C header makes the last test fail.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "orm/client_context.h"
#include "orm/records.h"
#include "orm/result_codes.h"
#include "orm/tables.h"
#include "orm/type_codes.h"
#include "ormflt01/ormflt01.h"

namespace {

// Holds the C header and the C++ headers together in two ways. Record layouts, entry slots,
// context offsets and one property number are compared by static_assert, so a mismatch stops the
// build with the record's or member's name in the message where one is given. Type codes are
// compared at run time from a list, and result codes by reading the text of both headers, because
// a #define cannot be enumerated from code. Passing records between the two sides depends on these
// layouts agreeing.
#define SAME_RECORD(c, cpp) static_assert(sizeof(c) == sizeof(cpp) && alignof(c) == alignof(cpp), #c)
// The member has to carry the same name on both sides, or the line does not compile. Its offset is
// compared, not its type or width; the message comes out as "OrmFieldDesc.name".
#define SAME_MEMBER(c, cpp, member) \
  static_assert(offsetof(c, member) == offsetof(cpp, member), #c "." #member)

// Alignment is compared beside the size, since two records of equal size can still be placed
// differently inside a larger one.
SAME_RECORD(OrmFieldDesc, orm::FieldDesc);
SAME_MEMBER(OrmFieldDesc, orm::FieldDesc, number);
SAME_MEMBER(OrmFieldDesc, orm::FieldDesc, name);
SAME_MEMBER(OrmFieldDesc, orm::FieldDesc, type);
SAME_MEMBER(OrmFieldDesc, orm::FieldDesc, subtype);
// Neighbours are listed one by one because swapping two members of equal width would leave the
// record's size unchanged.
SAME_MEMBER(OrmFieldDesc, orm::FieldDesc, units1);
SAME_MEMBER(OrmFieldDesc, orm::FieldDesc, units2);
SAME_MEMBER(OrmFieldDesc, orm::FieldDesc, offset);
SAME_MEMBER(OrmFieldDesc, orm::FieldDesc, length);

SAME_RECORD(OrmDriverDescriptor, orm::DriverDescriptor);
// For the larger descriptors chosen members serve as anchors: a change of width in front of one
// moves it, even if the total size is made up again further on.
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
// The anchors run from the front of the record to its tail, so a shift is narrowed down to the
// stretch between the last matching member and the first that differs.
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
// The filter expression is compared by its offsets alone, with no check of size or alignment.
SAME_MEMBER(OrmFilterExpression, orm::FilterExpression, length);
SAME_MEMBER(OrmFilterExpression, orm::FilterExpression, op);
SAME_MEMBER(OrmFilterExpression, orm::FilterExpression, operand);
// These byte blocks are compared as a whole, by size and alignment.
SAME_RECORD(OrmBytes6, orm::Bytes6);
SAME_RECORD(OrmBytes14, orm::Bytes14);

// This record and the ones after it are compared at the pointer width of the build, so the offsets
// follow the host and no numbers are written here.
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
// Two entries exchanged in one of the tables would leave its size the same and send a call to the
// wrong function. The check by name catches this.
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
// Does the same for the cursor's table. A new named entry needs its own line here, since the size
// check alone does not tell where it was put.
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
// An entry with a number for a name is held in place like the others, so the named ones around it
// cannot slip.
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
// Here plain numbers are compared, so a difference stops the build without a text of its own.
static_assert(ORM_CONTEXT_SIZE == ctx::kContextSize && ORM_CONTEXT_DATE_FORMAT == ctx::kDateFormat);
static_assert(ORM_DATE_ORDER == ctx::kDateOrder && ORM_DATE_FOUR_DIGIT_YEAR == ctx::kFourDigitYear);
static_assert(ORM_DATE_SHORT_YEAR_IS_19XX == ctx::kShortYearIs19xx);
static_assert(ORM_DATE_MONTH_LEADING_ZERO == ctx::kMonthLeadingZero &&
              ORM_DATE_DAY_LEADING_ZERO == ctx::kDayLeadingZero);
static_assert(ORM_CONTEXT_NUMBER_FORMAT == ctx::kNumberFormat &&
              ORM_NUMBER_DECIMAL == ctx::kDecimalSeparator);
static_assert(ORM_NUMBER_THOUSANDS == ctx::kThousandSeparator &&
              ORM_NUMBER_LEADING_ZERO == ctx::kLeadingZero);
// The time members count from the start of the time format and not from the start of the context,
// so both the base and the distances have to agree.
static_assert(ORM_CONTEXT_TIME_FORMAT == ctx::kTimeFormat && ORM_TIME_TWELVE_HOUR == ctx::kTwelveHour);
static_assert(ORM_TIME_AM_TEXT == ctx::kAmText && ORM_TIME_PM_TEXT == ctx::kPmText);
static_assert(ORM_TIME_SHOW_SECONDS == ctx::kShowSeconds &&
              ORM_TIME_SHOW_MILLISECONDS == ctx::kShowMilliseconds);

static_assert(ORM_PROPERTY_USE_SCHEMA == orm::kPropertyUseSchema);

// Both values are widened to unsigned, so macros and typed constants go into one list and compare
// as the same type; the name is for the failure message.
struct Pair {
  unsigned c;
  unsigned cpp;
  const char* name;
};

TEST(CHeader, TypeCodesMatch) {
  // The list is kept by hand: a type code that is not entered here is not compared.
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
  // EXPECT lets the loop go on, so one run names all codes that differ.
  for (const Pair& p : codes) EXPECT_EQ(p.c, p.cpp) << p.name;
}

// The result codes, read from the two headers' text: every kName = value of
// the C++ table has its #define ORM_NAME value in the C header (the name in
// capitals with an underscore before each inner capital), and the C header
// defines no code the C++ table lacks. Adding a code means adding its
// #define to the C header, nothing more.
std::string ReadFile(const std::string& path) {
  // A file that cannot be opened gives an empty string and no error; the caller has to check for
  // that.
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string CName(const std::string& cppName) {  // "kLineEndInText" -> "LINE_END_IN_TEXT"
  std::string name;
  // Starts at 1 to drop the leading k, and the test for i > 1 keeps an underscore from the front:
  // "kNoSchema" becomes "NO_SCHEMA". Each inner capital gets its own underscore, so "kIOError"
  // would become "I_O_ERROR". Digits pass unchanged and get none.
  for (size_t i = 1; i < cppName.size(); ++i) {
    const char c = cppName[i];
    // The cast is needed because isupper and toupper are undefined for negative values, which a
    // plain char can have.
    if (i > 1 && std::isupper(static_cast<unsigned char>(c)) != 0) name += '_';
    name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return name;
}

TEST(CHeader, EveryResultCodeMatches) {
  const std::string cpp = ReadFile(ORM_INCLUDE_DIR "/orm/result_codes.h");
  const std::string c = ReadFile(ORM_INCLUDE_DIR "/ormflt01/ormflt01.h");
  // Without these two checks an unreadable C++ header would give an empty loop below, with nothing
  // compared.
  ASSERT_FALSE(cpp.empty());
  ASSERT_FALSE(c.empty());

  std::map<std::string, unsigned long> inC;
  // Takes defines with one space before a hexadecimal value and keeps the name without ORM_.
  // Decimal values and expressions do not match and stay out of the map. Type codes written in
  // hexadecimal do get in, hence the lower bound used further down.
  const std::regex define(R"(#define ORM_([A-Z0-9_]+) (0x[0-9A-Fa-f]+)\b)");
  for (auto it = std::sregex_iterator(c.begin(), c.end(), define); it != std::sregex_iterator(); ++it)
    inC[(*it)[1]] = std::stoul((*it)[2], nullptr, 16);

  std::set<unsigned long> cppCodes;
  // The value may stand on the next line, as \s* also matches a line break, and may be hexadecimal
  // or a bare 0. A constant of another type or in decimal is passed over here; if the sentence
  // table uses it, the check after this loop reports its code.
  const std::regex constant(R"(inline constexpr uint16_t (k[A-Za-z0-9]+) =\s*(0x[0-9A-Fa-f]+|0);)");
  for (auto it = std::sregex_iterator(cpp.begin(), cpp.end(), constant); it != std::sregex_iterator(); ++it) {
    const std::string name = CName((*it)[1]);
    // Base 16 accepts both the 0x prefix and the bare 0.
    const unsigned long value = std::stoul((*it)[2], nullptr, 16);
    // Entered before the lookup, so a code missing from the C header still counts as known in the
    // later checks.
    cppCodes.insert(value);
    auto found = inC.find(name);
    if (found == inC.end()) {
      // Does not end the test, so one run lists all missing defines.
      ADD_FAILURE() << "ORM_" << name << " (0x" << std::hex << value << ") is missing from ormflt01.h";
    } else {
      EXPECT_EQ(found->second, value) << "ORM_" << name;
    }
  }
  // Every entry of the sentence table was among the constants read.
  for (const orm::ResultEntry& entry : orm::kResultTable)
    EXPECT_TRUE(cppCodes.count(entry.code)) << entry.text;
  // And the C header's codes (0x2000 and up, beside the type codes below it) are all known.
  for (const auto& [name, value] : inC) {
    // Type codes such as 0x0302 fall below the bound and are left to the other test.
    if (value >= 0x2000) {
      // This direction goes by value: a second C name for a known code passes, a value unknown to
      // C++ fails.
      EXPECT_TRUE(cppCodes.count(value)) << "ORM_" << name << " is no C++ result code";
    }
  }
  // Zero lies below the bound, so the loop above skips it and it is checked here. If the name is
  // absent, at() throws and gtest counts that as a failure.
  EXPECT_EQ(inC.at("OK"), 0u);
}

}  // namespace
