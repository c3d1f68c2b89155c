// The table cursor: the driver-side cursor behind each CursorObject.
//
// It carries the table's format (fixed or delimited, delimiter and
// separator), the field layout in use (the text file's shared one or its own),
// an optional field map, its position in the data file, its work buffers,
// its filters and its own copy of the operation table, whose get-field and
// put-field entries the open patches for the format. It owns its work block,
// its own field arrays, its field map and its filters, and holds one
// reference to its text file. The engine database and the CursorObject are
// borrowed.
#pragma once

#include <cstdint>

#include "orm/records.h"
#include "orm/tables.h"
#include "textfile/text_file.h"

namespace table {
struct FieldPlans;
struct ModePlan;
}  // namespace table

namespace orm {

inline constexpr uint16_t kWorkArea = 32768;        // lines built, batches, filter images (at least)
inline constexpr uint16_t kLongLineBuffer = 32768;  // the longest line the driver reads
inline constexpr uint16_t kBatchFlush = 0x7000;     // a write batch appends past this length

// Piece of a field map: where a mapped field's text lies in the line.
struct MapPiece {
  uint16_t length;
  uint16_t sourceOffset;
};

// The entries of a table cursor's operation table, in slot order; an empty
// slot is null and never called.
struct TableCursorOps {
  uint16_t (*getProperties)(TableCursor*, CursorProperties* out);                                 // 0
  uint16_t (*getFieldDescs)(TableCursor*, FieldDesc* out);                                        // 1
  uint16_t (*nextRecord)(TableCursor*, uint16_t lock, void* record, RecordProperties* props);     // 2
  uint16_t (*priorRecord)(TableCursor*, uint16_t lock, void* record, RecordProperties* props);    // 3
  uint16_t (*currentRecord)(TableCursor*, uint16_t lock, void* record, RecordProperties* props);  // 4
  uint16_t (*relativeRecord)(TableCursor*, int32_t count, uint16_t lock, void* record,
                             RecordProperties* props, uint16_t, uint16_t);   // 5
  uint16_t (*initRecord)(TableCursor*, void* record);                        // 6
  uint16_t (*insertRecord)(TableCursor*, uint16_t, void* record, uint16_t);  // 7
  void* empty8;
  uint16_t (*modifyRecord)(TableCursor*, void* record, uint16_t, uint16_t);                        // 9
  uint16_t (*setToBeginning)(TableCursor*);                                                        // 10
  uint16_t (*setToEnd)(TableCursor*);                                                              // 11
  uint16_t (*takePosition)(TableCursor*, TableCursor* other);                                      // 12
  uint16_t (*getBookmark)(TableCursor*, Bookmark* out);                                            // 13
  uint16_t (*setToBookmark)(TableCursor*, const Bookmark* bookmark);                               // 14
  uint16_t (*compareBookmarks)(TableCursor*, const Bookmark* a, const Bookmark* b, int16_t* out);  // 15
  uint16_t (*clone)(TableCursor*, void*, TableCursor** out);                                       // 16
  void* empty17[5];
  uint16_t (*estimateCount)(TableCursor*, uint32_t* count);                                        // 22
  uint16_t (*close)(TableCursor*);                                                                 // 23
  uint16_t (*getField)(TableCursor*, uint16_t field, void* record, void* value, uint16_t* blank);  // 24
  uint16_t (*putField)(TableCursor*, uint16_t field, void* record, const void* value);             // 25
  uint16_t (*testBlank)(TableCursor*, uint16_t field, const char* text, uint16_t* blank);          // 26
  void* empty27[27];
  uint16_t (*readRecords)(TableCursor*, uint32_t* count, void* buffer, uint16_t, uint32_t flag);        // 54
  uint16_t (*writeRecords)(TableCursor*, uint32_t* count, const void* records, const uint16_t* index);  // 55
  void* empty56;
  uint16_t (*setFieldMap)(TableCursor*, uint16_t count, const FieldDesc* fields);  // 57
  uint16_t (*addFilter)(TableCursor*, uint32_t clientValue, uint16_t priority, uint16_t option,
                        const void* expression, FilterCallback callback, FilterNode** handle);  // 58
  uint16_t (*dropFilter)(TableCursor*, FilterNode* handle);                                     // 59
  uint16_t (*activateFilter)(TableCursor*, FilterNode* handle);                                 // 60
  uint16_t (*deactivateFilter)(TableCursor*, FilterNode* handle);                               // 61
  void* empty62;
  uint16_t (*writeSchema)(TableCursor*, uint16_t, uint16_t, uint16_t deleteFirst);                    // 63
  uint16_t (*getProperty)(TableCursor*, uint32_t id, void* buffer, uint16_t size, uint16_t* length);  // 64
  uint16_t (*setProperty)(TableCursor*, uint32_t id, uintptr_t value, uint16_t word);                 // 65
  uint16_t (*refusedFieldOperation)(TableCursor*, uint16_t field, void* pointer);                     // 66
  uint16_t (*alwaysUnsupported)(TableCursor*, uint32_t, uint16_t, uint16_t, uint16_t, uint16_t);      // 67
  uint16_t (*copyRecordImage)(TableCursor*, const void* source, void* destination, uint16_t length);  // 68
  uint16_t (*translateLine)(TableCursor*, const char* line, void* record, uint16_t length);           // 69
};
static_assert(sizeof(TableCursorOps) == 70 * sizeof(void*));
static_assert(offsetof(TableCursorOps, estimateCount) == 22 * sizeof(void*));
static_assert(offsetof(TableCursorOps, readRecords) == 54 * sizeof(void*));
static_assert(offsetof(TableCursorOps, translateLine) == 69 * sizeof(void*));

// The constant table every cursor starts from.
extern const TableCursorOps kTableCursorOps;

struct TableCursor {
  const TableCursorOps* ops;  // points at opsCopy
  EngineDatabase* owner;
  CursorObject* outerCursor;
  TextFile* textFile;
  uint16_t pendingStatus;
  uint16_t useSchema;
  uint16_t layoutFromSchema;
  uint16_t irregularLines;
  uint16_t quoteAll;
  uint16_t atEnd;
  uint16_t fieldCount;
  uint16_t recordLength;  // physical, line end (2) included
  int32_t recordNumber;
  int32_t position;  // end of the current record: start of the next line
  uint32_t engineResource;
  char* workBlock;
  char* scratchRecord;  // workBlock + the work area (WorkAreaBytes)
  uint16_t rebuilding;
  uint16_t putOffset;
  uint16_t putField;
  uint16_t getOffset;
  uint16_t getField;
  uint16_t fixedFormat;
  char delimiter;
  char separator;
  uint16_t batchAppend;
  // The cursor's own field arrays (null when it uses the shared layout).
  FieldDesc* ownPhysical;
  FieldDesc* ownLogical;
  FieldConverterPair* ownPhysicalConverters;
  FieldConverterPair* ownLogicalConverters;
  uint16_t filterState;  // 0 none, 2 filters present
  FilterNode* filterList;
  uint16_t filterTag;
  void* filterExpr;
  void* filterPrepared;
  uint16_t translationMode;  // 0 physical, 2 logical
  FieldConverterPair* converters;
  FieldDesc* fieldDescs;
  uint16_t mapCount;
  MapPiece* mapPieces;
  uint16_t* mapFieldNumbers;
  FieldDesc* mapDescs;
  uint16_t mapRecordLength;
  uint16_t shareMode;
  uint16_t openMode;
  char userText[32];
  // The base layout: the one the cursor uses without a field map or a layout
  // of its own. It is the text file's shared layout, or, when the layout this
  // cursor derived at open differs from the shared one, a private copy
  // (`privateLayout`, freed at close), so that the shared arrays other
  // cursors use are never overwritten.
  FieldDesc* basePhysical;
  FieldDesc* baseLogical;
  FieldConverterPair* basePhysicalConverters;
  FieldConverterPair* baseLogicalConverters;
  void* privateLayout;
  uint32_t scratchSize;  // bytes of the scratch record
  // Real-world files: the CSV dialect, a header line, a layout from a scan
  // of the data, and the line end of a new table (from the schema or the
  // type name).
  uint16_t csv;
  uint16_t header;
  uint16_t scanLayout;
  uint16_t newLineEnd;   // kLineEndLF for LF, else CR LF
  uint16_t textsCut;     // fields of a scanned layout whose longest text was cut
  uint32_t firstRecord;  // offset of the first record: after the byte-order mark and the header line
  // The last step back over a record: the record that ends at `stepFrom` is
  // `stepLength` bytes long, as found for the text file's `changeCount`
  // `stepChanges`, its data size `stepDataSize` and `stepFirst` as the first
  // record (stepLength 0: nothing remembered). A backward scan steps back
  // over each record twice, once to find it and once more from its end.
  uint32_t stepFrom;
  uint32_t stepChanges;
  uint32_t stepDataSize;
  uint32_t stepFirst;
  uint16_t stepLength;
  char* fieldText;       // CSV: a field's text with doubled delimiters reduced (kLongLineBuffer bytes)
  uint32_t endParity;    // CSV: delimiters from the first record to the end of the data, mod 2
  uint32_t endParityOf;  // the data length endParity was counted for, plus 1 (0: not counted)
  // This cursor's last append left the data ending in a whole line at
  // `appendedTo` bytes (0: not known), as of the text file's `changeCount`
  // `appendedChanges`: the next append has nothing to settle first.
  uint32_t appendedTo;
  uint32_t appendedChanges;
  // The field plans of the view and the spans of the last delimited record
  // split (layout/field_plan.h); null until the first get or put.
  table::FieldPlans* fieldPlans;
  table::ModePlan* activePlan;  // the plan the last get or put used
  TableCursorOps opsCopy;
  // Moving: the line the last walk back found, from `backLineStart` with
  // its first CR or LF at `backLineEnd`, as of the text file's `changeCount`
  // `backLineChanges` and data size `backLineSize` (backLineKnown 0:
  // nothing found). The read of that line that follows needs no search.
  uint32_t backLineStart;
  uint32_t backLineEnd;
  uint32_t backLineChanges;
  uint32_t backLineSize;
  uint16_t backLineKnown;
};

// Bytes of a field arrays block for n fields: physical and logical
// descriptors, physical and logical converters.
constexpr uint32_t FieldArraysBytes(uint16_t n) {
  return static_cast<uint32_t>(n) * (2 * sizeof(FieldDesc) + 2 * sizeof(FieldConverterPair));
}
// Bytes of a field map for n fields: pieces, field numbers, descriptors.
constexpr uint32_t FieldMapBytes(uint16_t n) {
  return static_cast<uint32_t>(n) * (sizeof(MapPiece) + sizeof(uint16_t) + sizeof(FieldDesc));
}

}  // namespace orm

namespace table {

// The length of the record image: the map's record length under a field
// map, else the record length; a delimited table adds 3 bytes a field.
inline uint16_t RecordImageLength(const orm::TableCursor* cursor) {
  uint32_t length = cursor->mapCount != 0 ? cursor->mapRecordLength : cursor->recordLength;
  if (!cursor->fixedFormat) length += 3u * (cursor->mapCount != 0 ? cursor->mapCount : cursor->fieldCount);
  return static_cast<uint16_t>(length > 0xFFFF ? 0xFFFF : length);
}

// Allocates the cursor's own field arrays for n fields (replacing old ones)
// and sets the four own-array pointers.
uint16_t AllocFieldArrays(orm::TableCursor* cursor, uint16_t n);
// Frees the cursor's own field arrays.
void FreeFieldArrays(orm::TableCursor* cursor);
// Cuts a field arrays block for n fields into its four arrays.
void SplitFieldArrays(void* block, uint16_t n, orm::FieldDesc** physical, orm::FieldDesc** logical,
                      orm::FieldConverterPair** physicalConverters,
                      orm::FieldConverterPair** logicalConverters);
// Bytes the scratch record needs: the record image of a record of
// `recordLength` bytes and n fields, and room for the largest of the
// `count` logical values (a line is rebuilt through it value by value).
uint32_t ScratchBytes(uint16_t recordLength, uint16_t n, const orm::FieldDesc* logical, uint16_t count);
// The work area: the bytes of the work block before the scratch record, at
// least kWorkArea and never less than the scratch record, so that a record
// image built there (a filter image) never reaches into the scratch record
// that rebuilds it.
inline uint32_t WorkAreaBytes(const orm::TableCursor* cursor) {
  return static_cast<uint32_t>(cursor->scratchRecord - cursor->workBlock);
}
// Replaces the work block by one whose scratch record holds `scratchBytes`
// and whose work area holds as much; on failure the old block stays.
uint16_t AllocWorkBlock(orm::TableCursor* cursor, uint32_t scratchBytes);
// The same, only when the scratch record holds less than `scratchBytes`.
uint16_t GrowWorkBlock(orm::TableCursor* cursor, uint32_t scratchBytes);

}  // namespace table
