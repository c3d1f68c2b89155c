// The field-layout builder, field maps, the lookup of a field by name and the
// choice of each field's translation-mode-0 converters.
//
// Every build and every map is made in new blocks first and installed only
// when the whole of it succeeded, so a failure leaves the cursor on the
// layout and map it had and frees exactly what the call allocated.
#include "layout/field_layout.h"

#include <algorithm>
#include <cstring>

#include "binding/bound_services.h"
#include "convert/converters.h"
#include "layout/field_plan.h"
#include "layout/type_tables.h"
#include "orm/client_context.h"
#include "orm/result_codes.h"
#include "orm/type_codes.h"

namespace table {
namespace {

using orm::FieldConverterPair;
using orm::FieldDesc;
using orm::TableCursor;

constexpr uint16_t kMaxNumericWidth = 35;
constexpr uint32_t kMaxRecordLength = 0xFFFF;
constexpr uint16_t kLineEnd = 2;

// The client's format settings in the block EngCurrentContext returns.
using namespace orm::context;
constexpr uint8_t kYearMonthDay = 2;

// The translation-mode-0 pairs that re-format number, money and date text.
constexpr FieldConverterPair kLocalNumberPair = {convert::ParseLocalNumber, convert::FormatLocalNumber};
constexpr FieldConverterPair kLocalMoneyPair = {convert::ParseLocalNumber, convert::FormatLocalMoney};
constexpr FieldConverterPair kCanonicalDatePair = {convert::ParseDateCanonical, convert::FormatDateCanonical};

constexpr FieldConverterPair kRawPair = {convert::ParseRaw, convert::FormatRaw};
constexpr FieldConverterPair kRightJustifyPair = {convert::ParseRightJustify, convert::FormatRaw};

const uint8_t* ClientSettings() {
  return static_cast<const uint8_t*>(host::EngCurrentContext());
}

// True when the client writes numbers with the point (or says nothing).
bool UsesDecimalPoint() {
  const uint8_t* settings = ClientSettings();
  if (settings == nullptr) return true;
  uint8_t separator = settings[kNumberFormat];
  return separator == 0 || separator == '.';
}

// True when the client's dates already have the canonical form yyyymmdd:
// no separator, year first, 19xx short years, leading zeros.
bool DatesAreCanonical() {
  const uint8_t* settings = ClientSettings();
  if (settings == nullptr) return true;
  const uint8_t* date = settings + kDateFormat;
  // Four-digit years too: with two-digit ones, dates of the 1900s are
  // written yymmdd, which is not the canonical text.
  return date[kDateSeparator] == 0 && date[kDateOrder] == kYearMonthDay && date[kFourDigitYear] != 0 &&
         date[kShortYearIs19xx] != 0 && date[kMonthLeadingZero] != 0 && date[kDayLeadingZero] != 0;
}

// One EngAlloc block, freed at scope exit unless released to its new owner.
class EngBlock {
 public:
  explicit EngBlock(uint32_t bytes) : block_(host::EngAlloc(1, bytes)) {}
  ~EngBlock() {
    if (block_ != nullptr) host::EngFree(block_);
  }
  EngBlock(const EngBlock&) = delete;
  EngBlock& operator=(const EngBlock&) = delete;
  void* get() const { return block_; }
  void release() { block_ = nullptr; }

 private:
  void* block_;
};

struct FieldMapParts {
  orm::MapPiece* pieces;
  uint16_t* numbers;
  FieldDesc* descs;
};

// A field map block for n fields: n pieces, n field numbers, n descriptors.
FieldMapParts SplitFieldMap(void* block, uint16_t n) {
  auto* bytes = static_cast<uint8_t*>(block);
  auto* pieces = reinterpret_cast<orm::MapPiece*>(bytes);
  auto* numbers = reinterpret_cast<uint16_t*>(bytes + n * sizeof(orm::MapPiece));
  auto* descs = reinterpret_cast<FieldDesc*>(bytes + n * (sizeof(orm::MapPiece) + sizeof(uint16_t)));
  return {pieces, numbers, descs};
}

// The plans name the map's arrays: they go with it.
void FreeFieldMap(TableCursor* cursor) {
  DropFieldPlans(cursor);
  host::EngFree(cursor->mapPieces);
  cursor->mapPieces = nullptr;
  cursor->mapFieldNumbers = nullptr;
  cursor->mapDescs = nullptr;
}

void InstallFieldMap(TableCursor* cursor, EngBlock& block, const FieldMapParts& parts) {
  FreeFieldMap(cursor);
  block.release();
  cursor->mapPieces = parts.pieces;
  cursor->mapFieldNumbers = parts.numbers;
  cursor->mapDescs = parts.descs;
}

// The physical descriptors of the cursor's base layout: the one the open
// gave it, else its text file's shared one.
FieldDesc* BasePhysical(const TableCursor* cursor) {
  if (cursor->basePhysical != nullptr) return cursor->basePhysical;
  return cursor->textFile != nullptr ? cursor->textFile->fieldLayout : nullptr;
}

// Back to the base layout: no map, no own arrays.
void RemoveOwnLayout(TableCursor* cursor) {
  cursor->mapCount = 0;
  FreeFieldMap(cursor);
  FreeFieldArrays(cursor);
  cursor->fieldDescs = BasePhysical(cursor);
  SelectConverters(cursor);
}

// The logical descriptors of the table's own fields: the cursor's own
// layout, else its base layout.
const FieldDesc* TableLogical(const TableCursor* cursor) {
  return cursor->ownLogical != nullptr ? cursor->ownLogical : cursor->baseLogical;
}

bool NamesEqual(const char* name, const char* field) {
  for (size_t k = 0; k < sizeof(FieldDesc::name); ++k) {
    if (name[k] != field[k]) return false;
    if (name[k] == '\0') return true;
  }
  return true;
}

// Orders names as NamesEqual matches them: byte for byte up to the NUL, at
// most the 32 bytes of a descriptor's name.
int CompareNames(const char* a, const char* b) {
  return std::strncmp(a, b, sizeof(FieldDesc::name));
}

// The table's fields by name, for the many lookups of one field map: their
// numbers sorted by name and, among equal names, by number, so a lookup
// finds the first field of the name as FindFieldByName does, in time that
// grows with the logarithm of the field count. The order is made on the
// first lookup that the hint does not answer.
class FieldNameIndex {
 public:
  FieldNameIndex(const FieldDesc* fields, uint16_t count) : fields_(fields), count_(count) {}
  FieldNameIndex(const FieldNameIndex&) = delete;
  FieldNameIndex& operator=(const FieldNameIndex&) = delete;
  ~FieldNameIndex() {
    if (order_ != nullptr) host::EngFree(order_);
  }

  // FindFieldByName's answer for the name and hint in *number (0: none);
  // kNoMemory when the order cannot be made.
  uint16_t Find(const char* name, uint16_t hint, uint16_t* number) {
    if (hint >= 1 && hint < count_ && (name[0] == '\0' || NamesEqual(name, fields_[hint - 1].name))) {
      *number = hint;
      return orm::kOk;
    }
    *number = 0;
    if (count_ == 0) return orm::kOk;
    if (order_ == nullptr && !Sort()) return orm::kNoMemory;
    const uint16_t* begin = order_;
    const uint16_t* end = order_ + count_;
    const uint16_t* first = std::lower_bound(begin, end, name, [this](uint16_t i, const char* wanted) {
      return CompareNames(fields_[i].name, wanted) < 0;
    });
    if (first != end && NamesEqual(name, fields_[*first].name)) *number = static_cast<uint16_t>(*first + 1);
    return orm::kOk;
  }

 private:
  bool Sort() {
    order_ = static_cast<uint16_t*>(host::EngAlloc(count_, sizeof(uint16_t)));
    if (order_ == nullptr) return false;
    for (uint16_t i = 0; i < count_; ++i) order_[i] = i;
    std::sort(order_, order_ + count_, [this](uint16_t a, uint16_t b) {
      const int order = CompareNames(fields_[a].name, fields_[b].name);
      return order != 0 ? order < 0 : a < b;
    });
    return true;
  }

  const FieldDesc* fields_;
  uint16_t count_;
  uint16_t* order_ = nullptr;  // indices into fields_
};

}  // namespace

uint16_t ChoosePhysicalConverters(const FieldDesc& field, FieldConverterPair* pair) {
  uint16_t width = field.units1;
  switch (field.type) {
    case orm::kCharacter:
    case orm::kLogical:
    case orm::kTime:
    case orm::kTimestamp:
      *pair = kRawPair;
      return orm::kOk;
    case orm::kNumeric:
      if (width > kMaxNumericWidth) return orm::kNumericTooWide;
      *pair = kRightJustifyPair;
      return orm::kOk;
    case orm::kLong:
      *pair = kRightJustifyPair;
      return orm::kOk;
    case orm::kFloat:
      if (width > kMaxNumericWidth) return orm::kNumericTooWide;
      *pair = UsesDecimalPoint() ? kRightJustifyPair : kLocalNumberPair;
      return orm::kOk;
    case orm::kMoney:
      if (width > kMaxNumericWidth) return orm::kNumericTooWide;
      *pair = kLocalMoneyPair;
      return orm::kOk;
    case orm::kDate:
      *pair = DatesAreCanonical() ? kRawPair : kCanonicalDatePair;
      return orm::kOk;
    default:
      return orm::kNotPossible;
  }
}

void SelectConverters(TableCursor* cursor) {
  FieldConverterPair* physical = nullptr;
  FieldConverterPair* logical = nullptr;
  if (cursor->ownPhysical != nullptr) {
    physical = cursor->ownPhysicalConverters;
    logical = cursor->ownLogicalConverters;
  } else if (cursor->basePhysical != nullptr) {
    physical = cursor->basePhysicalConverters;
    logical = cursor->baseLogicalConverters;
  } else if (cursor->textFile != nullptr) {
    physical = cursor->textFile->physicalConverters;
    logical = cursor->textFile->logicalConverters;
  }
  cursor->converters = cursor->translationMode == 0 ? physical : logical;
  // Every change of the descriptors, the converters or the mode ends here:
  // the next get or put checks its plan afresh.
  cursor->activePlan = nullptr;
}

uint16_t BuildFieldLayout(LayoutMode mode, const FieldDesc* descriptors, uint16_t n, TableCursor* cursor) {
  if (cursor == nullptr) return orm::kInvalidArgument;
  if (n == 0) {
    RemoveOwnLayout(cursor);
    return orm::kOk;
  }
  if (cursor->mapCount != 0) return orm::kNotPossible;
  if (descriptors == nullptr) return orm::kInvalidArgument;

  EngBlock mapBlock(orm::FieldMapBytes(n));
  if (mapBlock.get() == nullptr) return orm::kNoMemory;
  EngBlock arraysBlock(orm::FieldArraysBytes(n));
  if (arraysBlock.get() == nullptr) return orm::kNoMemory;
  FieldMapParts map = SplitFieldMap(mapBlock.get(), n);
  FieldDesc* physical;
  FieldDesc* logical;
  FieldConverterPair* physicalConverters;
  FieldConverterPair* logicalConverters;
  SplitFieldArrays(arraysBlock.get(), n, &physical, &logical, &physicalConverters, &logicalConverters);

  uint32_t logicalOffset = 0;
  uint32_t mapOffset = 0;
  uint32_t lineEnd = 0;  // end of the field that reaches furthest into the line
  for (uint16_t i = 0; i < n; ++i) {
    const FieldDesc& given = descriptors[i];
    uint16_t number = static_cast<uint16_t>(i + 1);
    uint16_t type = given.type;
    map.numbers[i] = number;

    physical[i] = given;
    physical[i].number = number;
    physical[i].units1 = given.length;

    logical[i] = given;
    logical[i].number = number;
    uint16_t code = ApplyTypeAttributes(type, &logical[i]);
    if (code != orm::kOk) return code;
    logical[i].offset = static_cast<uint16_t>(logicalOffset);
    logicalOffset += logical[i].length;

    code = FindTypeConverters(type, &logicalConverters[i].parse, &logicalConverters[i].format);
    if (code == orm::kOk) code = ChoosePhysicalConverters(physical[i], &physicalConverters[i]);
    if (code != orm::kOk) return code;

    map.pieces[i] = {given.length, given.offset};
    map.descs[i] = physical[i];
    map.descs[i].offset = static_cast<uint16_t>(mapOffset);
    mapOffset += given.length;
    lineEnd = std::max<uint32_t>(lineEnd, static_cast<uint32_t>(given.offset) + given.length);
    if (logicalOffset > kMaxRecordLength || mapOffset > kMaxRecordLength) return orm::kOutOfRange;
  }

  // A fixed line ends after the field that reaches furthest, whatever the
  // order of the fields; a delimited line holds every field's text one after
  // the other, whatever offsets the descriptors carry.
  uint32_t length = kLineEnd;
  if (mode == LayoutMode::kMap)
    length += mapOffset;
  else
    length += cursor->fixedFormat ? lineEnd : std::max(lineEnd, mapOffset);
  if (length > kMaxRecordLength) return orm::kOutOfRange;
  auto recordLength = static_cast<uint16_t>(length);

  // Under a map the work block still serves the table's own records once the
  // map is removed, so it is sized for the larger of the two.
  uint32_t scratch = ScratchBytes(recordLength, n, logical, n);
  if (mode == LayoutMode::kMap)
    scratch = std::max(scratch, ScratchBytes(cursor->recordLength, cursor->fieldCount, TableLogical(cursor),
                                             cursor->fieldCount));
  const uint16_t code = AllocWorkBlock(cursor, scratch);
  if (code != orm::kOk) return code;

  FreeFieldArrays(cursor);
  arraysBlock.release();
  cursor->ownPhysical = physical;
  cursor->ownLogical = logical;
  cursor->ownPhysicalConverters = physicalConverters;
  cursor->ownLogicalConverters = logicalConverters;
  InstallFieldMap(cursor, mapBlock, map);
  if (mode == LayoutMode::kDefine) {
    cursor->mapCount = 0;
    cursor->fieldCount = n;
    cursor->recordLength = recordLength;
    cursor->mapRecordLength = 0;
  } else {
    cursor->mapCount = n;
    cursor->mapRecordLength = recordLength;
  }
  cursor->fieldDescs = physical;
  SelectConverters(cursor);
  return orm::kOk;
}

uint16_t SetFieldMap(TableCursor* cursor, uint16_t n, const FieldDesc* descriptors) {
  if (cursor == nullptr) return orm::kInvalidArgument;
  if (!cursor->layoutFromSchema) return BuildFieldLayout(LayoutMode::kMap, descriptors, n, cursor);
  if (n == 0) {
    cursor->mapCount = 0;
    cursor->mapRecordLength = kLineEnd;
    // Close removes the map too: the plans go with it.
    DropFieldPlans(cursor);
    return orm::kOk;
  }
  if (cursor->mapCount != 0) return orm::kNotPossible;
  if (descriptors == nullptr) return orm::kInvalidArgument;
  if (cursor->fieldDescs == nullptr) return orm::kNotPossible;

  EngBlock mapBlock(orm::FieldMapBytes(n));
  if (mapBlock.get() == nullptr) return orm::kNoMemory;
  FieldMapParts map = SplitFieldMap(mapBlock.get(), n);
  FieldNameIndex fields(cursor->fieldDescs, cursor->fieldCount);
  uint32_t offset = 0;
  for (uint16_t i = 0; i < n; ++i) {
    uint16_t j = 0;
    const uint16_t found = fields.Find(descriptors[i].name, descriptors[i].number, &j);
    if (found != orm::kOk) return found;
    if (j == 0 || j > cursor->fieldCount) return orm::kNotPossible;
    const FieldDesc& field = cursor->fieldDescs[j - 1];
    map.descs[i] = field;
    map.descs[i].offset = static_cast<uint16_t>(offset);
    map.numbers[i] = field.number;
    map.pieces[i] = {field.length, field.offset};
    offset += field.length;
    if (offset > kMaxRecordLength - kLineEnd) return orm::kOutOfRange;
  }
  auto recordLength = static_cast<uint16_t>(offset + kLineEnd);

  // A map may name fields more than once; the scratch record must then hold
  // the larger mapped record, besides every value of the table's fields.
  const uint32_t scratch = std::max(
      ScratchBytes(recordLength, n, nullptr, 0),
      ScratchBytes(cursor->recordLength, cursor->fieldCount, TableLogical(cursor), cursor->fieldCount));
  const uint16_t code = GrowWorkBlock(cursor, scratch);
  if (code != orm::kOk) return code;

  InstallFieldMap(cursor, mapBlock, map);
  cursor->mapCount = n;
  cursor->mapRecordLength = recordLength;
  return orm::kOk;
}

uint16_t FindFieldByName(const char* name, uint16_t hint, const FieldDesc* descriptors, uint16_t count) {
  if (name == nullptr || descriptors == nullptr) return 0;
  if (hint >= 1 && hint < count && (name[0] == '\0' || NamesEqual(name, descriptors[hint - 1].name)))
    return hint;
  for (uint16_t i = 0; i < count; ++i)
    if (NamesEqual(name, descriptors[i].name)) return static_cast<uint16_t>(i + 1);
  return 0;
}

}  // namespace table
