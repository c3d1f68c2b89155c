// How the driver's field types meet the engine's: the converter lookup
// (slot 10), which gives the engine side of a physical field and its
// converter, and the type mapping (slot 22), which turns an engine field
// into a physical one or back. Converters come from the type tables.
#include "entry/driver_ops.h"
#include "entry/text_widths.h"
#include "orm/result_codes.h"
#include "orm/type_codes.h"
#include "layout/type_tables.h"

namespace driver {
namespace {

// The widest numeric text the driver takes.
constexpr uint16_t kNumericWidthLimit = 35;
// The byte length of a CHARACTER value: the width and its NUL.
constexpr uint16_t kWidthPlusOne = 0;

struct ConverterRow {
  uint16_t physicalType;
  bool widthChecked;  // wider than 35: kNumericTooWide
  uint16_t engineType;
  uint16_t byteLength;
  uint16_t converterType;  // the type table row that serves it
};

// KORBALOCK has no converter row of its own: it is served by the table's
// end row (engine type 3), whose converters refuse every conversion.
constexpr ConverterRow kConverterRows[] = {
    {orm::kCharacter, false, orm::kEngText, kWidthPlusOne, orm::kCharacter},
    {orm::kNumeric, true, orm::kEngShort, 2, orm::kNumeric},
    {orm::kLogical, false, orm::kEngLogical, 2, orm::kLogical},
    {orm::kDate, false, orm::kEngDate, 4, orm::kDate},
    {orm::kFloat, true, orm::kEngFloat, 8, orm::kFloat},
    {orm::kKorbaLock, false, orm::kEngLock, 23, orm::kEngEnd},
    {orm::kTimestamp, false, orm::kEngTimestamp, 8, orm::kTimestamp},
    {orm::kTime, false, orm::kEngTime, 4, orm::kTime},
    {orm::kLong, true, orm::kEngLong, 4, orm::kLong},
    {orm::kMoney, true, orm::kEngFloat, 8, orm::kMoney},
};

constexpr const ConverterRow* FindConverterRow(uint16_t physicalType) {
  for (const ConverterRow& row : kConverterRows)
    if (row.physicalType == physicalType) return &row;
  return nullptr;
}

// Decimals of a physical FLOAT, MONEY or wide NUMERIC: at least 4.
uint16_t AtLeastFour(uint16_t decimals) {
  return decimals > 4 ? decimals : 4;
}

// Sets the physical type and width; the decimals are the caller's.
uint16_t SetPhysical(orm::FieldDesc& physical, uint16_t type, uint16_t width) {
  physical.type = type;
  physical.units1 = width;
  return orm::kOk;
}

uint16_t EngineToPhysical(const orm::FieldDesc& engine, orm::FieldDesc& physical) {
  physical.units2 = 0;
  switch (engine.type) {
    case orm::kEngText:
      return SetPhysical(physical, orm::kCharacter, engine.units1);
    case orm::kEngDate:
      return SetPhysical(physical, orm::kDate, DateTextWidth());
    case orm::kEngLogical:
      return SetPhysical(physical, orm::kLogical, 1);
    case orm::kEngShort:
    case orm::kEngShort2:
      return SetPhysical(physical, orm::kNumeric, 6);
    case orm::kEngLong:
    case orm::kEngLong2:
      return SetPhysical(physical, orm::kLong, 11);
    case orm::kEngFloat:
      physical.units2 = AtLeastFour(engine.units2);
      if (engine.subtype == orm::kMoneySubtype) return SetPhysical(physical, orm::kMoney, 21);
      return SetPhysical(physical, orm::kFloat, 20);
    case orm::kEngTime:
      return SetPhysical(physical, orm::kTime, TimeTextWidth());
    case orm::kEngTimestamp:
      return SetPhysical(physical, orm::kTimestamp, 30);
    case orm::kEngNumber:
      physical.units2 = AtLeastFour(engine.units2);
      return SetPhysical(physical, orm::kNumeric, 20);
    case orm::kEngLock:
      return SetPhysical(physical, orm::kKorbaLock, 24);
    default:  // 3, 8, 9, 15, and the numbers the engine does not define
      return orm::kNotSupported;
  }
}

// Sets the engine type and byte length and the physical length.
uint16_t SetEngine(orm::FieldDesc& engine, uint16_t type, uint16_t length, orm::FieldDesc& physical,
                   uint16_t physicalLength) {
  engine.type = type;
  engine.length = length;
  physical.length = physicalLength;
  return orm::kOk;
}

uint16_t PhysicalToEngine(orm::FieldDesc& physical, orm::FieldDesc& engine) {
  const uint16_t width = physical.units1;
  const uint16_t decimals = physical.units2;
  engine.units1 = width;
  engine.units2 = decimals;
  switch (physical.type) {
    case orm::kCharacter:
      return SetEngine(engine, orm::kEngText, static_cast<uint16_t>(width + 1), physical, width);
    case orm::kNumeric:
    case orm::kFloat:
    case orm::kMoney:
      if (physical.type == orm::kMoney) engine.subtype = orm::kMoneySubtype;
      if (decimals == 0 && physical.length < 5) return SetEngine(engine, orm::kEngShort, 2, physical, width);
      return SetEngine(engine, orm::kEngFloat, 8, physical, width);
    case orm::kLogical:
      return SetEngine(engine, orm::kEngLogical, 2, physical, 1);
    case orm::kDate:
      return SetEngine(engine, orm::kEngDate, 4, physical, DateTextWidth());
    case orm::kKorbaLock:
      return SetEngine(engine, orm::kEngLock, 23, physical, width);
    case orm::kTimestamp:
      return SetEngine(engine, orm::kEngTimestamp, 8, physical, 30);
    case orm::kTime:
      return SetEngine(engine, orm::kEngTime, 4, physical, TimeTextWidth());
    case orm::kLong:
      return SetEngine(engine, orm::kEngLong, 4, physical, width);
    default:
      return orm::kNotSupported;
  }
}

}  // namespace

uint16_t ConverterLookup(orm::DriverObject*, uint16_t direction, const orm::FieldDesc* physical,
                         orm::FieldDesc* engineOut, orm::FieldConverterFn* converterOut) {
  if (physical == nullptr || engineOut == nullptr || converterOut == nullptr) return orm::kInvalidArgument;
  const ConverterRow* row = FindConverterRow(physical->type);
  if (row == nullptr) return orm::kNoConverter;
  const uint16_t width = physical->units1;
  if (row->widthChecked && width > kNumericWidthLimit) return orm::kNumericTooWide;
  orm::FieldConverterFn parse = nullptr, format = nullptr;
  if (uint16_t result = table::FindTypeConverters(row->converterType, &parse, &format)) return result;
  engineOut->type = row->engineType;
  engineOut->length = row->byteLength == kWidthPlusOne ? static_cast<uint16_t>(width + 1) : row->byteLength;
  *converterOut = direction != 0 ? format : parse;
  return orm::kOk;
}

uint16_t TypeMapping(orm::DriverObject*, uint16_t direction, orm::FieldDesc* physical, orm::FieldDesc* engine,
                     uint16_t, void*) {
  if (physical == nullptr || engine == nullptr) return orm::kInvalidArgument;
  return direction != 0 ? EngineToPhysical(*engine, *physical) : PhysicalToEngine(*physical, *engine);
}

}  // namespace driver
