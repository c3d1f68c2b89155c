// Writing records (being built: not supported yet).
#include "table/record_writer.h"

#include "orm/result_codes.h"

namespace table {

// Every function here ignores its arguments and answers orm::kNotSupported, so the cursor, the
// buffers and the counts behind the pointers stay as the caller left them.
uint16_t InsertRecord(orm::TableCursor*, uint16_t, void*, uint16_t) {
  return orm::kNotSupported;
}
uint16_t ModifyRecord(orm::TableCursor*, void*, uint16_t, uint16_t) {
  return orm::kNotSupported;
}
uint16_t ReadRecords(orm::TableCursor*, uint32_t*, void*, uint16_t, uint32_t) {
  return orm::kNotSupported;
}
uint16_t WriteRecords(orm::TableCursor*, uint32_t*, const void*, const uint16_t*) {
  return orm::kNotSupported;
}

}  // namespace table
