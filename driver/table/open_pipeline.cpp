// The table open pipeline, and closing and cloning table cursors.
//
// The first cursor that lays out a data file leaves its layout in the text
// file, where later cursors find it. A later cursor whose own derivation
// gives another layout (a schema where the first had none, other type
// names) keeps a private copy as its base layout instead, so that the shared
// arrays that other cursors read are never overwritten or overrun.
#include "table/open_pipeline.h"

#include <algorithm>
#include <cstring>
#include <string_view>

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
#include "table/record_text.h"
#include "textfile/text_file.h"

namespace table {
namespace {

using orm::TableCursor;
using orm::TextFile;

// The widest field a layout guessed from the data gives a delimited file: an even share of the
// block and a scanned width are both cut to it. It is also the width of the single field laid out
// when the file has no record to measure.
constexpr uint16_t kDefaultWidth = 255;

// Typed pointers into one layout block, which owns all four arrays. The view itself owns nothing,
// and freeing the block ends all four pointers at once.
struct ArraysView {
  orm::FieldDesc* physical;
  orm::FieldDesc* logical;
  orm::FieldConverterPair* physicalConverters;
  orm::FieldConverterPair* logicalConverters;
};

// Finds the arrays from the field count alone, so `n` must be the count the block was sized for;
// another count would put the later arrays at wrong places.
ArraysView Split(void* block, uint16_t n) {
  ArraysView v{};
  SplitFieldArrays(block, n, &v.physical, &v.logical, &v.physicalConverters, &v.logicalConverters);
  return v;
}

// Points the cursor's base layout at a block without taking ownership: who frees it depends on
// whether it is the text file's shared layout or the cursor's `privateLayout`. Field count and
// record length are left to the caller.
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
  // The block is given up here in every case, so callers must not free it or use pointers into it
  // afterwards; in the equal case it is already gone. FreeCursorParts frees only `privateLayout`,
  // so closing a cursor leaves the shared layout in place for the others.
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
  // The counts are compared first because the byte length is worked out from `n`: with a smaller
  // shared layout the comparison would run past its arrays. It is byte for byte, converters and
  // the unused tails of names included, so those tails must be filled alike for equal layouts to
  // match. The physical array starts the block, which is why `fieldLayout` can stand for the whole
  // block.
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
  // Takes off one LF, then one CR, so "abc" followed by CR LF goes from 5 to 3, and by either
  // alone from 4 to 3. A line that is only its line end gives 0.
  if (length > 0 && line[length - 1] == '\n') --length;
  if (length > 0 && line[length - 1] == '\r') --length;
  return length;
}

// Counts the fields of a delimited first line.
uint16_t CountFields(const TableCursor* cursor, const char* line, uint16_t length) {
  // Walks the characters once and counts a field where it ends. With a quote as delimiter and a
  // comma as separator, the line "a,b",c gives 2: the first comma follows a and is passed over
  // inside the quotes, the second follows the closing quote and ends field one, and c is counted
  // because the line ends after it.
  uint16_t count = 0;
  bool atStart = true;
  bool quoted = false;
  char previous = 0;
  for (uint16_t i = 0; i < length; ++i) {
    const char c = line[i];
    if (c == '\n' || c == '\r' || c == '\0') break;
    if (atStart) {
      atStart = false;
      // Only the first character of a field can open a quoted one; a delimiter met later in the
      // text has no effect except as the character before a separator.
      if (cursor->delimiter != 0 && c == cursor->delimiter) quoted = !quoted;
    }
    // Looking one character ahead counts the last field, which no separator closes. Past the end
    // of the line the look-ahead reads as zero, so a last line without a line end is counted the
    // same way.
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

// Counts the fields of a record the way a read walks them.
uint16_t CountWalkedFields(const TableCursor* cursor, const char* text, uint16_t length) {
  // Starts at 1 because even an empty record has one field, and each separator reported through
  // `more` adds another. The null target makes NextField measure without copying. The count stops
  // at 65535, so the narrowing below cannot wrap.
  uint32_t count = 1;
  for (uint32_t at = 0;;) {
    const FieldText f = NextField(cursor, text, at, length, nullptr, 0);
    if (!f.more || count == UINT16_MAX) break;
    at = f.next;
    ++count;
  }
  return static_cast<uint16_t>(count);
}

// Widths of a layout from a scan: every record's fields walked, each
// field's width the longest text met in it.
class ScanWidths {
 public:
  // Not copyable because the destructor frees the widths; a copy would free them a second time.
  ScanWidths() = default;
  ScanWidths(const ScanWidths&) = delete;
  ScanWidths& operator=(const ScanWidths&) = delete;
  ~ScanWidths() { host::EngFree(widths_); }

  uint16_t Scan(TableCursor* cursor) {
    // Each width is compared with before it is first set, so the array has to arrive zeroed from
    // the allocation.
    widths_ = static_cast<uint32_t*>(host::EngAlloc(kMaxFields, sizeof(uint32_t)));
    if (widths_ == nullptr) return orm::kNoMemory;
    TextFile* file = cursor->textFile;
    const uint32_t end = RecordsEnd(file);
    for (uint32_t p = cursor->firstRecord; p < end;) {
      uint16_t length = 0;
      uint16_t code = ReadRecordText(cursor, p, &length);
      if (code != orm::kOk) return code;
      // A record of length zero would leave `p` where it is and the loop would not end.
      if (length == 0) break;
      p += length;
      uint32_t field = 0;
      // The bound keeps the index inside the array; fields past it are not measured. Records may
      // differ in their number of fields, and the largest number met is kept.
      for (uint32_t at = 0; field < kMaxFields;) {
        const FieldText f = NextField(cursor, file->buffer, at, length, nullptr, 0);
        widths_[field] = std::max(widths_[field], f.length);
        ++field;
        if (!f.more) break;
        at = f.next;
      }
      count_ = std::max(count_, field);
    }
    return orm::kOk;
  }
  // Both answers are at least 1, so a file without records still gives one field, and a column
  // that is empty in every record still gets a byte of room.
  uint16_t count() const { return static_cast<uint16_t>(std::max<uint32_t>(count_, 1)); }
  uint32_t width(uint16_t i) const { return i < count_ ? std::max<uint32_t>(widths_[i], 1) : 1; }

 private:
  static constexpr uint32_t kMaxFields = orm::kLongLineBuffer;
  uint32_t* widths_ = nullptr;
  uint32_t count_ = 0;
};

// Names from the header line: each field's text cut to 31 characters; an
// empty one becomes FIELDn, and a repeated one gets "_2", "_3", ... (cut to
// fit) until it differs from every other, the names being checked sorted so
// that many fields stay cheap.
uint16_t NamesFromHeader(TableCursor* cursor, orm::FieldDesc* fields, uint16_t count) {
  // Reads the header again from just after the byte-order mark, since a scan in between has filled
  // the line buffer with other records.
  TextFile* file = cursor->textFile;
  uint16_t length = 0;
  uint16_t code = ReadRecordText(cursor, ByteOrderMark(file), &length);
  if (code != orm::kOk) return code;
  // One byte of the name is kept for the terminating zero, which the clearing below puts there.
  constexpr uint32_t kName = sizeof fields[0].name - 1;
  uint32_t at = 0;
  bool more = true;
  for (uint16_t i = 0; i < count; ++i) {
    orm::FieldDesc& d = fields[i];
    std::memset(d.name, 0, sizeof d.name);
    // When a record has more fields than the header, the names run out first and the remaining
    // fields fall through to FIELDn. With 3 header names and 5 fields, the last two become FIELD4
    // and FIELD5.
    if (more) {
      const FieldText f = NextField(cursor, file->buffer, at, length, d.name, kName);
      more = f.more;
      at = f.next;
      // Line ends and zero bytes can stand inside a quoted header text. They become blanks,
      // because a zero would cut the name short for every string function used on it below.
      for (uint32_t k = 0; k < std::min(f.length, kName); ++k)
        if (d.name[k] == '\0' || d.name[k] == '\r' || d.name[k] == '\n') d.name[k] = ' ';
    }
    if (d.name[0] == '\0') host::EngFormat(d.name, "FIELD%hd", static_cast<int16_t>(i + 1));
  }
  // Per field its suffix number (1: none) and its name as the header gave
  // it; then the fields' sorted order.
  struct Given {
    uint16_t suffix;
    char base[sizeof fields[0].name];
  };
  // One allocation holds both arrays, the sort order behind the names. `Given` starts with a
  // 16-bit member and has its alignment, so the order array behind it is aligned too.
  void* block = host::EngAlloc(count, sizeof(Given) + sizeof(uint16_t));
  if (block == nullptr) return orm::kNoMemory;
  auto* given = static_cast<Given*>(block);
  auto* order = reinterpret_cast<uint16_t*>(given + count);
  for (uint16_t i = 0; i < count; ++i) {
    given[i].suffix = 1;
    std::memcpy(given[i].base, fields[i].name, sizeof given[i].base);
  }
  // Equal names become neighbours, and among them one still as the header gave it comes before one
  // made by a suffix, so the made one is renamed again. The stable sort leaves other ties in field
  // order, so the leftmost field keeps its name.
  auto less = [fields, given](uint16_t a, uint16_t b) {
    const int byName = std::strncmp(fields[a].name, fields[b].name, sizeof fields[a].name);
    if (byName != 0) return byName < 0;
    return (given[a].suffix > 1) < (given[b].suffix > 1);  // names as given come first
  };
  // A new name may clash with another, so each pass sorts afresh. For A, A, A_2 the first pass
  // turns the second field into A_2; the second pass finds it equal to the third field, which was
  // given that name, and makes it A_3; the third pass changes nothing and ends the loop. The
  // result is A, A_3, A_2.
  for (int pass = 0; pass < 16; ++pass) {
    for (uint16_t i = 0; i < count; ++i) order[i] = i;
    std::stable_sort(order, order + count, less);
    bool renamed = false;
    // Each name is compared with the one before it as it was in this pass.
    char previous[sizeof fields[0].name];
    std::memcpy(previous, fields[order[0]].name, sizeof previous);
    for (uint16_t i = 1; i < count; ++i) {
      char* name = fields[order[i]].name;
      const bool same = std::strncmp(name, previous, sizeof previous) == 0;
      // The old name is saved before any renaming. Of three fields named A, the third is thus
      // still compared with A and not with the A_2 just written, and both become A_2 until the
      // next pass parts them.
      std::memcpy(previous, name, sizeof previous);
      if (!same) continue;
      Given& g = given[order[i]];
      // Grows by at most one a pass, so it reaches 17 at the most and its text fits the small
      // buffer.
      g.suffix = static_cast<uint16_t>(g.suffix + 1);
      char suffix[8];
      const auto n = static_cast<size_t>(host::EngFormat(suffix, "_%hd", static_cast<int16_t>(g.suffix)));
      // The suffix is put on the name as given, not on the last attempt, so A_2 is followed by A_3
      // and not by A_2_3. A name of 31 characters keeps 29 of them before "_2".
      const size_t keep = std::min<size_t>(std::strlen(g.base), kName - n);
      std::memcpy(name, g.base, keep);
      std::memcpy(name + keep, suffix, n + 1);
      renamed = true;
    }
    if (!renamed) break;
  }
  host::EngFree(block);
  return orm::kOk;
}

// Fields of type CHARACTER laid out from the data: by the first-line rule
// (FIELD1, FIELD2, ...), or under the table's options
// from the header line's names and a scan of every record's widths.
uint16_t LayoutFromFirstLine(TableCursor* cursor) {
  TextFile* file = cursor->textFile;
  const bool delimited = cursor->delimiter != 0 || cursor->separator != 0;
  // These options count fields with the same walk the reads use; a plain delimited file is counted
  // by CountFields.
  const bool walked = delimited && (cursor->csv || cursor->header || cursor->scanLayout);
  uint16_t count = 1;
  uint16_t width = kDefaultWidth;
  ScanWidths scan;
  const uint32_t start = ByteOrderMark(file);
  uint16_t settled = SettleFirstRecord(cursor);  // a scan starts below the header
  if (settled != orm::kOk) return settled;
  if (RecordsEnd(file) > start) {
    uint16_t length = 0;
    uint16_t code = ReadRecordText(cursor, start, &length);
    if (code != orm::kOk) return code;
    if (walked) {
      count = CountWalkedFields(cursor, file->buffer, length);
      width = static_cast<uint16_t>(std::min<uint32_t>(orm::kBlockSize / count, kDefaultWidth));
      if (cursor->scanLayout) {
        if ((code = scan.Scan(cursor)) != orm::kOk) return code;
        // A record may have more fields than the first line; the layout takes the larger number so
        // that none of them lacks a descriptor.
        count = std::max(count, scan.count());
      }
    } else if (delimited) {
      count = CountFields(cursor, file->buffer, length);
      width = static_cast<uint16_t>(orm::kBlockSize / count);
      if (width > kDefaultWidth) width = kDefaultWidth;
    } else {
      // Without delimiter and separator the whole line is one field, as wide as the first line's
      // text and not cut to the default width.
      width = TextLength(file->buffer, length);
    }
  }
  void* block = host::EngAlloc(1, orm::FieldArraysBytes(count));
  if (block == nullptr) return orm::kNoMemory;
  ArraysView v = Split(block, count);
  uint16_t offset = 0;
  uint16_t logicalOffset = 0;
  uint16_t cut = 0;
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t w = width;
    if (cursor->scanLayout && walked) {
      const uint32_t longest = scan.width(i);
      // Counts fields, not records: a column whose longest text is 300 bytes gets width 255 and
      // adds one, however many of its texts are too long.
      if (longest > kDefaultWidth) ++cut;
      w = static_cast<uint16_t>(std::min<uint32_t>(longest, kDefaultWidth));
    }
    // Offsets and the record length are 16-bit, and the record is two bytes longer than its
    // fields. With fields of 255, the 256th still fits (65025 + 255 + 2 = 65282), while the 257th
    // would need 65537 and the open fails before anything wraps.
    if (offset + w + 2u > 0xFFFF) {
      host::EngFree(block);
      return orm::kOutOfRange;
    }
    orm::FieldDesc& d = v.physical[i];
    d.number = static_cast<uint16_t>(i + 1);
    host::EngFormat(d.name, "FIELD%hd", static_cast<int16_t>(i + 1));
    d.type = orm::kCharacter;
    d.units1 = w;
    d.units2 = 0;
    d.length = w;
    d.offset = offset;
    offset = static_cast<uint16_t>(offset + w);
  }
  if (cursor->header && delimited && RecordsEnd(file) > start) {
    uint16_t code = NamesFromHeader(cursor, v.physical, count);
    if (code != orm::kOk) {
      host::EngFree(block);
      return code;
    }
  }
  // Runs after the header names are in place, since each logical descriptor begins as a copy of
  // the physical one. The type may change its length, so logical offsets are added up separately.
  for (uint16_t i = 0; i < count; ++i) {
    const orm::FieldDesc& d = v.physical[i];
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
  // The cursor is changed only once nothing can fail any more, and handing over the block comes
  // last because it may free it.
  cursor->fieldCount = count;
  cursor->recordLength = static_cast<uint16_t>(2 + offset);
  cursor->textsCut = cut;
  SettleLayout(cursor, block, count);
  return orm::kOk;
}

// The schema's layout, built into the cursor's own arrays, offered to the
// text file as a copy.
uint16_t SettleSchemaLayout(TableCursor* cursor, uint16_t count) {
  // The base layout ends up pointing at the copy or at an equal shared one, not at the cursor's
  // own arrays, so the text file does not depend on memory that goes away with this cursor.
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
  // Also run on a cursor whose open failed half way, so it goes by what is set and resets what it
  // frees. The base pointers are left as they are and may point into the freed private layout: the
  // callers free the cursor right after.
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
  host::EngFree(cursor->fieldText);
  cursor->fieldText = nullptr;
}

// Needs `textFile` to be set already. A cursor without an owning database uses the schema, and so
// does a temporary table, whatever the owner's property says.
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

// The flag is shared by the whole driver and is read again at each successful open. It is 1 only
// when the symbol is exactly "$"; the buffer is one byte longer than the length asked for.
void ReadCurrencyFlag() {
  char symbol[32] = {};
  const uint16_t length = platform::GetProfileString("intl", "sCurrency", "", symbol, 31);
  driver::gCurrencyFlag = length != 0 && std::strcmp(symbol, "$") == 0 ? 1 : 0;
}

// Words of a type name: "+csv", "+header", "+scan", "+lf"; others are
// ignored.
void ParseTypeWords(const char* words, TableCursor* cursor) {
  while (*words == '+') {
    const char* word = ++words;
    while (*words != '\0' && *words != '+') ++words;
    const std::string_view w(word, static_cast<size_t>(words - word));
    // Upper-case letters in the type name are folded and `name` is taken as it stands, so the
    // words compared with must be written in lower case.
    auto is = [w](std::string_view name) {
      return w.size() == name.size() && std::equal(w.begin(), w.end(), name.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
             });
    };
    if (is("csv")) cursor->csv = 1;
    if (is("header")) cursor->header = 1;
    if (is("scan")) cursor->scanLayout = 1;
    if (is("lf")) cursor->newLineEnd = kLineEndLF;
  }
}

}  // namespace

// Resets every setting first, so an absent or empty type name means one fixed-format field layout
// with CR LF. Otherwise the character after the first "-" is the delimiter and the one after the
// second is the separator: -"-,+csv gives a quote, a comma and the CSV dialect. In --, the second
// "-" follows at once, so there is no delimiter and the comma is the separator.
void ParseTableTypeName(const char* typeName, TableCursor* cursor) {
  cursor->csv = 0;
  cursor->header = 0;
  cursor->scanLayout = 0;
  cursor->newLineEnd = kLineEndCRLF;
  cursor->fixedFormat = 1;
  cursor->delimiter = 0;
  cursor->separator = 0;
  if (typeName == nullptr || typeName[0] == '\0') return;
  const char* first = std::strchr(typeName, '-');
  if (first != nullptr) {
    if (first[1] != '-') cursor->delimiter = first[1];
    const char* second = first[1] != '\0' ? std::strchr(first + 1, '-') : nullptr;
    if (second != nullptr) cursor->separator = second[1];
    // Words right after the separator, each introduced by "+".
    if (second != nullptr && second[1] != '\0') ParseTypeWords(second + 2, cursor);
  }
  if (cursor->delimiter != 0 || cursor->separator != 0) cursor->fixedFormat = 0;
}

// Writes a name that ParseTableTypeName reads back to the same settings; CloneTableCursor depends
// on that, so a new word has to be added to both. The caller provides a buffer with room for all
// the words.
void MakeTableTypeName(const TableCursor* cursor, char* typeName) {
  if (cursor->fixedFormat)
    std::strcpy(typeName, kDriverTypeName);
  else if (cursor->delimiter != 0)
    host::EngFormat(typeName, "%s-%c-%c", kDriverTypeName, cursor->delimiter, cursor->separator);
  else
    host::EngFormat(typeName, "%s--%c", kDriverTypeName, cursor->separator);
  // Words are read only after a separator. Without one, an added "+csv" would stand where the
  // separator belongs, and "+" would be read as the separator.
  if (cursor->fixedFormat || cursor->separator == 0) return;
  if (cursor->csv) std::strcat(typeName, "+csv");
  if (cursor->header) std::strcat(typeName, "+header");
  if (cursor->scanLayout) std::strcat(typeName, "+scan");
  if (cursor->newLineEnd == kLineEndLF) std::strcat(typeName, "+lf");
}

// Sized from the record length, field count and logical base layout, so it can run only after the
// layout is settled.
static uint16_t AllocTableWorkBlock(TableCursor* cursor) {
  return AllocWorkBlock(cursor, ScratchBytes(cursor->recordLength, cursor->fieldCount, cursor->baseLogical,
                                             cursor->fieldCount));
}

// Only the answer that there is no schema leads on to the guess from the data; any other schema
// error fails the open.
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

// After the layout: where the records start, the end-mark rule, and the
// field text buffer of the CSV dialect.
uint16_t PrepareRecords(TableCursor* cursor) {
  // Quoting looks at `csv` and the delimiter but not at the format, so a fixed cursor must not
  // keep the flag, or its lines would be walked as quoted ones.
  if (cursor->fixedFormat) cursor->csv = 0;
  uint16_t code = SettleFirstRecord(cursor);
  if (code != orm::kOk) return code;
  SettleEndMark(cursor);
  if (!cursor->csv) return orm::kOk;
  cursor->fieldText = static_cast<char*>(host::EngAlloc(1, orm::kLongLineBuffer));
  return cursor->fieldText == nullptr ? orm::kNoMemory : orm::kOk;
}

// The text file is opened first, and its reference belongs to the cursor once the open succeeds;
// CloseTableCursor gives it back. Every failure frees what was built, releases that reference and
// leaves the result null.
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
  // Each cursor has its own copy of the operations, so the field functions can be replaced below
  // without touching other cursors.
  cursor->opsCopy = orm::kTableCursorOps;
  cursor->ops = &cursor->opsCopy;
  cursor->owner = owner;
  cursor->outerCursor = outer;
  cursor->textFile = file;
  cursor->useSchema = ReadUseSchema(cursor, temporary);
  code = host::EngCursorResNew(&cursor->engineResource);
  // Zero tells FreeCursorParts that there is no engine resource to free.
  if (code != orm::kOk) cursor->engineResource = 0;
  if (code == orm::kOk) {
    ParseTableTypeName(typeName, cursor);
    code = LoadTableLayout(cursor, tableName);
    if (code == orm::kOk) code = PrepareRecords(cursor);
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
  // The physical descriptors are used in either mode; the translation mode only chooses the
  // converters.
  cursor->fieldDescs = cursor->basePhysical;
  cursor->converters = translationMode == 0 ? cursor->basePhysicalConverters : cursor->baseLogicalConverters;
  cursor->activePlan = nullptr;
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
  // The text file is reached through the cursor, so it is released before the cursor's block is
  // freed, and its result is what the caller gets.
  uint16_t code = textfile::TextFileRelease(cursor->textFile);
  host::EngFree(cursor);
  return code;
}

// Opens a second cursor from the source's path, modes and rebuilt type name, then adds its field
// map and filters. The position is not copied. If either addition fails, the clone is closed and
// the result stays null.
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
