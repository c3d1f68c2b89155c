// Delimited records (being built: reading and writing their fields is not
// supported yet).
#include "table/delimited_records.h"

#include "orm/result_codes.h"

namespace table {

uint16_t DelimitedGetField(orm::TableCursor*, uint16_t, void*, void*, uint16_t*) {
  return orm::kNotSupported;
}

uint16_t DelimitedPutField(orm::TableCursor*, uint16_t, void*, const void*) {
  return orm::kNotSupported;
}

}  // namespace table
