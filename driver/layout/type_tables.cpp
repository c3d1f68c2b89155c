// The converter and attribute tables of the field types.
#include "layout/type_tables.h"

#include "convert/converters.h"
#include "orm/result_codes.h"
#include "orm/type_codes.h"

namespace table {
namespace {

using convert::ConvertUnsupported;

constexpr TypeConverterRow kTypeConverterTable[] = {
    {orm::kCharacter, orm::kEngText, convert::ParseText, convert::FormatText},
    {orm::kNumeric, orm::kEngShort, convert::ParseShort, convert::FormatShort},
    {orm::kFloat, orm::kEngFloat, convert::ParseNumber, convert::FormatFloat},
    {orm::kMoney, orm::kEngFloat, convert::ParseNumber, convert::FormatMoney},
    {orm::kLong, orm::kEngLong, convert::ParseLong, convert::FormatLong},
    {orm::kTimestamp, orm::kEngTimestamp, convert::ParseTimestamp, convert::FormatTimestamp},
    {orm::kTime, orm::kEngTime, convert::ParseTime, convert::FormatTime},
    {orm::kDate, orm::kEngDate, convert::ParseDate, convert::FormatDate},
    {orm::kLogical, orm::kEngLogical, convert::ParseLogical, convert::FormatLogical},
    {0, orm::kEngEnd, ConvertUnsupported, ConvertUnsupported},
};

constexpr int16_t kKeep = -1;

// TIME and TIMESTAMP keep their width as length, but their converters store
// a 4-byte time and an 8-byte timestamp: a narrower field (a delimited one
// without width among them) still gets room for the whole value.
constexpr TypeAttributeRow kTypeAttributeTable[] = {
    {orm::kCharacter, orm::kEngText, kKeep, 0, kKeep, 0},
    {orm::kNumeric, orm::kEngShort, kKeep, 0, 2, 0},
    {orm::kLong, orm::kEngLong, kKeep, 0, 4, 0},
    {orm::kFloat, orm::kEngFloat, kKeep, kKeep, 8, 0},
    {orm::kMoney, orm::kEngFloat, kKeep, kKeep, 8, 0},
    {orm::kTimestamp, orm::kEngTimestamp, kKeep, kKeep, kKeep, sizeof(double)},
    {orm::kTime, orm::kEngTime, kKeep, kKeep, kKeep, sizeof(uint32_t)},
    {orm::kDate, orm::kEngDate, 1, 0, 4, 0},
    {orm::kLogical, orm::kEngLogical, 1, 0, 2, 0},
    {0, orm::kEngEnd, kKeep, kKeep, kKeep, 0},
};

// The row whose driver or engine type is `type`; null when only the end row
// was passed without a match.
template <typename Row, size_t N>
constexpr const Row* FindRow(const Row (&rows)[N], uint16_t type) {
  for (const Row& row : rows) {
    if (row.driverType == type || row.engineType == type) return &row;
    if (row.driverType == 0) break;
  }
  return nullptr;
}

static_assert(FindRow(kTypeConverterTable, orm::kKorbaLock) == nullptr);
static_assert(FindRow(kTypeConverterTable, orm::kEngEnd)->driverType == 0);
static_assert(FindRow(kTypeAttributeTable, 0)->engineType == orm::kEngEnd);

}  // namespace

uint16_t FindTypeConverters(uint16_t type, orm::FieldConverterFn* parse, orm::FieldConverterFn* format) {
  const TypeConverterRow* row = FindRow(kTypeConverterTable, type);
  if (row == nullptr) return orm::kNotPossible;
  if (parse != nullptr) *parse = row->parse;
  if (format != nullptr) *format = row->format;
  return orm::kOk;
}

uint16_t ApplyTypeAttributes(uint16_t driverType, orm::FieldDesc* logical) {
  const TypeAttributeRow* row = FindRow(kTypeAttributeTable, driverType);
  if (row == nullptr) return orm::kNotPossible;
  logical->type = row->engineType;
  if (row->units1 != kKeep) logical->units1 = static_cast<uint16_t>(row->units1);
  if (row->units2 != kKeep) logical->units2 = static_cast<uint16_t>(row->units2);
  if (row->length != kKeep)
    logical->length = static_cast<uint16_t>(row->length);
  else if (driverType == orm::kCharacter)
    logical->length = static_cast<uint16_t>(logical->length + 1);
  if (logical->length < row->minLength) logical->length = row->minLength;
  return orm::kOk;
}

}  // namespace table
