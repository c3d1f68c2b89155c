// Writing schema files (being built: not supported yet).
#include "schema/schema_writer.h"

#include "orm/result_codes.h"

namespace schema {

uint16_t WriteTableSchema(orm::TableCursor*, uint16_t, uint16_t, uint16_t) { return orm::kNotSupported; }

}  // namespace schema
