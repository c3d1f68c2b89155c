// The three capability descriptors the engine asks for (slots 0, 1, 2): one
// constant image of each kind. The driver descriptor is its image; a table
// or field type descriptor is its image with the requested type's values
// written over it. The time type's widths follow the client's settings at
// the moment of the call.

#include "entry/driver_ops.h"
#include "entry/text_widths.h"
#include "orm/result_codes.h"
#include "orm/type_codes.h"

namespace driver {
namespace {

// A NUL-terminated text in a zero-filled 32-byte field.
template <size_t N>
constexpr void SetText(char (&field)[N], const char* text) {
  size_t i = 0;
  for (; text[i] != '\0' && i + 1 < N; ++i) field[i] = text[i];
  for (; i < N; ++i) field[i] = '\0';
}

constexpr orm::DriverDescriptor MakeDriverDescriptor() {
  orm::DriverDescriptor d{};
  SetText(d.typeName, kDriverTypeName);
  SetText(d.displayText, "Flatfile Driver");
  d.word64 = 1;
  d.word66 = 0;
  SetText(d.category, "STANDARD");
  d.word100 = 1;
  d.word102 = 1;
  d.word114 = 1;
  d.word116 = 1;
  d.word118 = 0;
  d.word120 = 1;
  return d;
}

constexpr orm::TableTypeDescriptor MakeTableTypeImage() {
  orm::TableTypeDescriptor d{};
  SetText(d.driverName, kDriverTypeName);
  SetText(d.versionText, "FLATFILE 1.0");
  d.word98 = 1;
  d.word100 = 1;
  d.word102 = 1;
  d.word116 = 4000;
  d.word118 = 255;
  d.word120 = 10;
  d.word122 = 1;
  return d;
}

constexpr const char* kTableTypeNames[] = {"FIXED", "VARIABLE"};

// Stands for the time text width in the field type rows.
constexpr uint16_t kTimeWidth = 0xFFFF;

struct FieldTypeRow {
  const char* typeName;
  const char* description;
  uint16_t engineType;
  uint16_t engineSubtype;
  uint16_t maxWidth;
  uint16_t secondLimit;
  uint16_t capability2;
  uint16_t capability3;
  uint16_t minWidth;
};

constexpr FieldTypeRow kFieldTypeRows[] = {
    {"CHARACTER", "Ascii Character String", orm::kEngText, 0, 255, 0, 1, 1, 1},
    {"NUMERIC", "Numeric Ascii", orm::kEngFloat, 0, 35, 34, 1, 1, 1},
    {"LOGICAL", "Boolean", orm::kEngLogical, 0, 1, 0, 0, 1, 1},
    {"DATE", "Date", orm::kEngDate, 0, 11, 0, 1, 1, 8},
    {"FLOAT", "Binary Float", orm::kEngFloat, 0, 35, 34, 1, 1, 1},
    {"KORBALOCK", "Korba Lock Info", orm::kEngLock, 0, 24, 0, 0, 0, 8},
    {"TIMESTAMP", "TimeStamp", orm::kEngTimestamp, 0, 30, 0, 1, 1, 30},
    {"TIME", "Time", orm::kEngTime, 0, kTimeWidth, 0, 1, 1, kTimeWidth},
    {"LONG", "Long Ascii", orm::kEngFloat, 0, 11, 0, 1, 1, 1},
    {"MONEY", "Binary Float", orm::kEngFloat, orm::kMoneySubtype, 35, 35, 1, 1, 1},
};
constexpr uint16_t kFieldTypeCount = sizeof kFieldTypeRows / sizeof kFieldTypeRows[0];

// Writes a row's values; the type number and the physical code are the
// caller's.
constexpr void ApplyRow(const FieldTypeRow& row, uint16_t timeWidth, orm::FieldTypeDescriptor& d) {
  SetText(d.typeName, row.typeName);
  SetText(d.description, row.description);
  d.engineType = row.engineType;
  d.engineSubtype = row.engineSubtype;
  d.maxWidth = row.maxWidth == kTimeWidth ? timeWidth : row.maxWidth;
  d.secondLimit = row.secondLimit;
  d.capability2 = row.capability2;
  d.capability3 = row.capability3;
  d.minWidth = row.minWidth == kTimeWidth ? timeWidth : row.minWidth;
}

// Type 1's values under the type number 0.
constexpr orm::FieldTypeDescriptor MakeFieldTypeImage() {
  orm::FieldTypeDescriptor d{};
  d.number = 0;
  d.physicalType = orm::kCharacter;
  ApplyRow(kFieldTypeRows[0], 0, d);
  d.capability1 = 1;
  d.capability4 = 0;
  d.capability5 = 1;
  return d;
}

constexpr orm::DriverDescriptor kDriverDescriptor = MakeDriverDescriptor();
constexpr orm::TableTypeDescriptor kTableTypeImage = MakeTableTypeImage();
constexpr orm::FieldTypeDescriptor kFieldTypeImage = MakeFieldTypeImage();

static_assert(kDriverDescriptor.word120 == 1);
static_assert(kFieldTypeRows[orm::kMoney - orm::kCharacter].engineSubtype == orm::kMoneySubtype);

}  // namespace

uint16_t GetDriverDescriptor(orm::DriverObject*, orm::DriverDescriptor* out) {
  if (out == nullptr) return orm::kInvalidArgument;
  *out = kDriverDescriptor;
  return orm::kOk;
}

uint16_t GetTableTypeDescriptor(orm::DriverObject*, uint16_t type, orm::TableTypeDescriptor* out) {
  if (type < 1 || type > 2) return orm::kOutOfRange;
  if (out == nullptr) return orm::kInvalidArgument;
  *out = kTableTypeImage;
  out->number = type;
  SetText(out->typeName, kTableTypeNames[type - 1]);
  return orm::kOk;
}

uint16_t GetFieldTypeDescriptor(orm::DriverObject*, uint16_t, uint16_t type, uint16_t,
                                orm::FieldTypeDescriptor* out) {
  if (type < 1 || type > kFieldTypeCount) return orm::kOutOfRange;
  if (out == nullptr) return orm::kInvalidArgument;
  const FieldTypeRow& row = kFieldTypeRows[type - 1];
  const bool timeType = row.maxWidth == kTimeWidth;
  *out = kFieldTypeImage;
  out->number = type;
  out->physicalType = static_cast<uint16_t>(orm::kCharacter - 1 + type);
  ApplyRow(row, timeType ? TimeTextWidth() : 0, *out);
  return orm::kOk;
}

}  // namespace driver
