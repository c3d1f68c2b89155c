// The table open pipeline, and closing and cloning table cursors.
//
// The first cursor that lays out a data file leaves its layout in the text
// file, where later cursors find it. A later cursor whose own derivation
// gives another layout (a schema where the first had none, other type
// names) keeps a private copy as its base layout instead, so that the shared
// arrays that other cursors read are never overwritten or overrun.
#include "table/open_pipeline.h"

#include <cstring>

#include "binding/bound_services.h"
#include "convert/converters.h"
#include "filter/filter_list.h"
#include "layout/field_layout.h"
#include "layout/type_tables.h"
#include "orm/platform.h"
#include "orm/result_codes.h"
#include "orm/type_codes.h"
#include "schema/schema_reader.h"
#include "state/globals.h"
#include "table/delimited_records.h"
#include "table/navigation.h"
#include "textfile/text_file.h"

namespace table {
namespace {

using orm::TableCursor;
using orm::TextFile;

constexpr uint16_t kDefaultWidth = 255;

struct ArraysView {
  orm::FieldDesc* physical;
  orm::FieldDesc* logical;
  orm::FieldConverterPair* physicalConverters;
  orm::FieldConverterPair* logicalConverters;
};

ArraysView Split(void* block, uint16_t n) {
  ArraysView v{};
  SplitFieldArrays(block, n, &v.physical, &v.logical, &v.physicalConverters, &v.logicalConverters);
  return v;
}

void UseBase(TableCursor* cursor, void* block, uint16_t n) {
  ArraysView v = Split(block, n);
  cursor->basePhysical = v.physical;
  cursor->baseLogical = v.logical;
  cursor->basePhysicalConverters = v.physicalConverters;
  cursor->baseLogicalConverters = v.logicalConverters;
}

// Offers a freshly built layout block to the text file. With no shared
// layout yet, the block becomes it; with an equal one, the block is freed
// and the shared one used; with a different one, the block stays the
// cursor's private base layout.
void SettleLayout(TableCursor* cursor, void* block, uint16_t n) {
  TextFile* file = cursor->textFile;
  if (file->fieldLayout == nullptr) {
    ArraysView v = Split(block, n);
    file->fieldLayout = v.physical;
    file->logicalDescs = v.logical;
    file->physicalConverters = v.physicalConverters;
    file->logicalConverters = v.logicalConverters;
    file->layoutCount = n;
    UseBase(cursor, block, n);
    return;
  }
  if (file->layoutCount == n && std::memcmp(file->fieldLayout, block, orm::FieldArraysBytes(n)) == 0) {
    host::EngFree(block);
    UseBase(cursor, file->fieldLayout, n);
    return;
  }
  cursor->privateLayout = block;
  UseBase(cursor, block, n);
}

// The text length of a line: its length less its line end.
uint16_t TextLength(const char* line, uint16_t length) {
  if (length > 0 && line[length - 1] == '\n') --length;
  if (length > 0 && line[length - 1] == '\r') --length;
  return length;
}

// Counts the fields of a delimited first line.
uint16_t CountFields(const TableCursor* cursor, const char* line, uint16_t length) {
  uint16_t count = 0;
  bool atStart = true;
  bool quoted = false;
  char previous = 0;
  for (uint16_t i = 0; i < length; ++i) {
    const char c = line[i];
    if (c == '\n' || c == '\r' || c == '\0') break;
    if (atStart) {
      atStart = false;
      if (cursor->delimiter != 0 && c == cursor->delimiter) quoted = !quoted;
    }
    const char next = i + 1 < length ? line[i + 1] : '\0';
    const bool separatorEnds = c == cursor->separator && (!quoted || previous == cursor->delimiter);
    if (separatorEnds || next == '\n' || next == '\r' || next == '\0') {
      ++count;
      atStart = true;
      quoted = false;
    }
    previous = c;
  }
  return count == 0 ? 1 : count;
}

// Fields FIELD1, FIELD2, ... of type CHARACTER laid out from the first line.
uint16_t LayoutFromFirstLine(TableCursor* cursor) {
  TextFile* file = cursor->textFile;
  uint16_t count = 1;
  uint16_t width = kDefaultWidth;
  if (file->dataSize != 0) {
    uint16_t length = 0;
    uint16_t code = ReadLine(file, 0, &length);
    if (code != orm::kOk) return code;
    if (cursor->delimiter != 0 || cursor->separator != 0) {
      count = CountFields(cursor, file->buffer, length);
      width = static_cast<uint16_t>(orm::kBlockSize / count);
      if (width > kDefaultWidth) width = kDefaultWidth;
    } else {
      width = TextLength(file->buffer, length);
    }
  }
  void* block = host::EngAlloc(1, orm::FieldArraysBytes(count));
  if (block == nullptr) return orm::kNoMemory;
  ArraysView v = Split(block, count);
  uint16_t offset = 0;
  uint16_t logicalOffset = 0;
  for (uint16_t i = 0; i < count; ++i) {
    orm::FieldDesc& d = v.physical[i];
    d.number = static_cast<uint16_t>(i + 1);
    host::EngFormat(d.name, "FIELD%hd", static_cast<int16_t>(i + 1));
    d.type = orm::kCharacter;
    d.units1 = width;
    d.units2 = 0;
    d.length = width;
    d.offset = offset;
    offset = static_cast<uint16_t>(offset + width);
    orm::FieldDesc& l = v.logical[i];
    l = d;
    uint16_t code = ApplyTypeAttributes(d.type, &l);
    if (code == orm::kOk)
      code = FindTypeConverters(d.type, &v.logicalConverters[i].parse, &v.logicalConverters[i].format);
    if (code != orm::kOk) {
      host::EngFree(block);
      return code;
    }
    l.offset = logicalOffset;
    logicalOffset = static_cast<uint16_t>(logicalOffset + l.length);
    v.physicalConverters[i] = {convert::ParseRaw, convert::FormatRaw};
  }
  cursor->fieldCount = count;
  cursor->recordLength = static_cast<uint16_t>(2 + offset);
  SettleLayout(cursor, block, count);
  return orm::kOk;
}

// The schema's layout, built into the cursor's own arrays, offered to the
// text file as a copy.
uint16_t SettleSchemaLayout(TableCursor* cursor, uint16_t count) {
  void* block = host::EngAlloc(1, orm::FieldArraysBytes(count));
  if (block == nullptr) return orm::kNoMemory;
  ArraysView v = Split(block, count);
  std::memcpy(v.physical, cursor->ownPhysical, count * sizeof(orm::FieldDesc));
  std::memcpy(v.logical, cursor->ownLogical, count * sizeof(orm::FieldDesc));
  std::memcpy(v.physicalConverters, cursor->ownPhysicalConverters, count * sizeof(orm::FieldConverterPair));
  std::memcpy(v.logicalConverters, cursor->ownLogicalConverters, count * sizeof(orm::FieldConverterPair));
  SettleLayout(cursor, block, count);
  return orm::kOk;
}

// Frees what a cursor owns besides its block and its text file reference.
void FreeCursorParts(TableCursor* cursor) {
  if (cursor->engineResource != 0) host::EngCursorResFree(cursor->engineResource);
  cursor->engineResource = 0;
  cursor->layoutFromSchema = 0;
  cursor->mapCount = 0;
  SetFieldMap(cursor, 0, nullptr);
  host::EngFree(cursor->workBlock);
  cursor->workBlock = nullptr;
  cursor->scratchRecord = nullptr;
  cursor->scratchSize = 0;
  if (cursor->filterState != 0) {
    if (cursor->filterExpr != nullptr) {
      host::EngFree(cursor->filterPrepared);
      host::EngFree(cursor->filterExpr);
      cursor->filterPrepared = nullptr;
      cursor->filterExpr = nullptr;
    } else {
      cursor->ops->dropFilter(cursor, nullptr);
    }
  }
  host::EngFree(cursor->privateLayout);
  cursor->privateLayout = nullptr;
}

uint16_t ReadUseSchema(TableCursor* cursor, uint16_t temporary) {
  uint16_t value = 0;
  if (cursor->owner == nullptr) {
    value = 1;
  } else {
    uint16_t length = 0;
    cursor->owner->ops->property(cursor->owner, orm::kPropertyUseSchema, &value, 2, &length);
  }
  return value != 0 || temporary != 0 || cursor->textFile->temporary != 0 ? 1 : 0;
}

void ReadCurrencyFlag() {
  char symbol[32] = {};
  const uint16_t length = platform::GetProfileString("intl", "sCurrency", "", symbol, 31);
  driver::gCurrencyFlag = length != 0 && std::strcmp(symbol, "$") == 0 ? 1 : 0;
}

}  // namespace

void ParseTableTypeName(const char* typeName, TableCursor* cursor) {
  cursor->fixedFormat = 1;
  cursor->delimiter = 0;
  cursor->separator = 0;
  if (typeName == nullptr || typeName[0] == '\0') return;
  const char* first = std::strchr(typeName, '-');
  if (first != nullptr) {
    if (first[1] != '-') cursor->delimiter = first[1];
    const char* second = first[1] != '\0' ? std::strchr(first + 1, '-') : nullptr;
    if (second != nullptr) cursor->separator = second[1];
  }
  if (cursor->delimiter != 0 || cursor->separator != 0) cursor->fixedFormat = 0;
}

void MakeTableTypeName(const TableCursor* cursor, char* typeName) {
  if (cursor->fixedFormat)
    std::strcpy(typeName, kDriverTypeName);
  else if (cursor->delimiter != 0)
    host::EngFormat(typeName, "%s-%c-%c", kDriverTypeName, cursor->delimiter, cursor->separator);
  else
    host::EngFormat(typeName, "%s--%c", kDriverTypeName, cursor->separator);
}

static uint16_t AllocTableWorkBlock(TableCursor* cursor) {
  return AllocWorkBlock(cursor, ScratchBytes(cursor->recordLength, cursor->fieldCount, cursor->baseLogical,
                                             cursor->fieldCount));
}

uint16_t LoadTableLayout(TableCursor* cursor, const char* tableName) {
  if (cursor->useSchema) {
    uint16_t count = 0;
    uint16_t code = schema::ReadSchema(cursor, tableName, &count);
    if (code == orm::kOk) {
      if ((code = SettleSchemaLayout(cursor, count)) != orm::kOk) return code;
      cursor->layoutFromSchema = 1;
      return AllocTableWorkBlock(cursor);
    }
    if (code != orm::kNoSchema) return code;
  }
  uint16_t code = LayoutFromFirstLine(cursor);
  if (code != orm::kOk) return code;
  return AllocTableWorkBlock(cursor);
}

uint16_t OpenTableCursor(orm::EngineDatabase* owner, orm::CursorObject* outer, const char* tableName,
                         const char* typeName, void*, void*, uint16_t openMode, uint16_t shareMode,
                         uint16_t translationMode, uint16_t temporary, TableCursor** out) {
  *out = nullptr;
  TextFile* file = nullptr;
  uint16_t code = textfile::TextFileOpen(tableName, openMode, shareMode, &file, temporary);
  if (code != orm::kOk) return code;
  auto* cursor = static_cast<TableCursor*>(host::EngAlloc(1, sizeof(TableCursor)));
  if (cursor == nullptr) {
    textfile::TextFileRelease(file);
    return orm::kNoMemory;
  }
  cursor->opsCopy = orm::kTableCursorOps;
  cursor->ops = &cursor->opsCopy;
  cursor->owner = owner;
  cursor->outerCursor = outer;
  cursor->textFile = file;
  cursor->useSchema = ReadUseSchema(cursor, temporary);
  code = host::EngCursorResNew(&cursor->engineResource);
  if (code != orm::kOk) cursor->engineResource = 0;
  if (code == orm::kOk) {
    ParseTableTypeName(typeName, cursor);
    code = LoadTableLayout(cursor, tableName);
  }
  if (code != orm::kOk) {
    FreeCursorParts(cursor);
    host::EngFree(cursor);
    textfile::TextFileRelease(file);
    return code;
  }
  cursor->openMode = openMode;
  cursor->shareMode = shareMode;
  cursor->translationMode = translationMode;
  cursor->fieldDescs = cursor->basePhysical;
  cursor->converters = translationMode == 0 ? cursor->basePhysicalConverters : cursor->baseLogicalConverters;
  if (!cursor->fixedFormat) {
    cursor->opsCopy.getField = DelimitedGetField;
    cursor->opsCopy.putField = DelimitedPutField;
  }
  ReadCurrencyFlag();
  *out = cursor;
  return orm::kOk;
}

uint16_t CloseTableCursor(TableCursor* cursor) {
  FreeCursorParts(cursor);
  uint16_t code = textfile::TextFileRelease(cursor->textFile);
  host::EngFree(cursor);
  return code;
}

uint16_t CloneTableCursor(TableCursor* source, void*, TableCursor** out) {
  *out = nullptr;
  char typeName[orm::kPathBuffer];
  MakeTableTypeName(source, typeName);
  TableCursor* clone = nullptr;
  uint16_t code =
      OpenTableCursor(source->owner, source->outerCursor, source->textFile->givenPath, typeName, nullptr,
                      nullptr, source->openMode, source->shareMode, source->translationMode, 0, &clone);
  if (code != orm::kOk) return code;
  clone->filterExpr = nullptr;
  clone->filterPrepared = nullptr;
  clone->filterList = nullptr;
  if (source->mapCount != 0) code = SetFieldMap(clone, source->mapCount, source->mapDescs);
  if (code == orm::kOk && source->filterState != 0) code = filter::CopyFilters(source, clone);
  if (code != orm::kOk) {
    CloseTableCursor(clone);
    return code;
  }
  *out = clone;
  return orm::kOk;
}

}  // namespace table
