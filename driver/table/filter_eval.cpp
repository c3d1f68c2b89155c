// Filter evaluation while reading: a fixed-layout image of the record goes
// to the sibling library's evaluator, with the record number from 1. The
// image of a delimited record holds its fields end to end, where the
// cursor's field descriptors say they are.
#include "table/filter_eval.h"

#include "binding/bound_services.h"
#include "orm/result_codes.h"
#include "table/fixed_records.h"

namespace table {

uint16_t EvaluateFilters(orm::TableCursor* cursor, void* record, uint16_t length, int32_t recordsBefore) {
  const char* line = cursor->textFile->buffer;
  void* image = record;
  // An image made here goes into the work area, which must hold all of it
  // without reaching the scratch record a delimited line is rebuilt through.
  if ((!cursor->fixedFormat || image == nullptr) &&
      (cursor->workBlock == nullptr || RecordImageLength(cursor) > WorkAreaBytes(cursor)))
    return orm::kNotPossible;
  if (!cursor->fixedFormat) {
    // A delimited record is rebuilt field by field into a fixed layout,
    // its fields end to end.
    auto delimitedPut = cursor->opsCopy.putField;
    cursor->opsCopy.putField = FilterImagePutField;
    uint16_t code = cursor->ops->translateLine(cursor, line, cursor->workBlock, length);
    cursor->opsCopy.putField = delimitedPut;
    if (code != orm::kOk) return code;
    image = cursor->workBlock;
  } else if (image == nullptr) {
    uint16_t code = cursor->ops->translateLine(cursor, line, cursor->workBlock, length);
    if (code != orm::kOk) return code;
    image = cursor->workBlock;
  }
  const int16_t verdict =
      cursor->filterExpr != nullptr
          ? host::KrbFilterEvalOne(cursor->filterPrepared, image, recordsBefore + 1)
          : host::KrbFilterEvalList(cursor->filterList, 0, cursor->filterTag, 0, 0, image, recordsBefore + 1);
  if (verdict == -2) return orm::kEndOfTable;
  if (verdict == 0) return orm::kRecordRejected;
  return orm::kOk;
}

}  // namespace table
