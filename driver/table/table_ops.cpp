// The constant operation table every table cursor starts from. The open
// copies it into the cursor and patches the get-field and put-field entries
// for delimited tables.
#include "filter/filter_list.h"
#include "layout/field_layout.h"
#include "layout/table_cursor.h"
#include "schema/schema_writer.h"
#include "table/cursor_properties.h"
#include "table/fixed_records.h"
#include "table/navigation.h"
#include "table/open_pipeline.h"
#include "table/record_writer.h"

namespace orm {

// Gathers the navigation, record, field, filter, schema and property handlers into one table of
// entry points, matched to slots purely by position. The order here must therefore follow the
// member order of TableCursorOps, and the numbers at the right are only a reading aid the compiler
// doesn't check. A slot without a handler still needs its placeholder: dropping the nullptr at 8
// would move ModifyRecord from 9 to 8 and shift what follows. Each empty brace pair fills a whole
// run with zeros, 17 to 21 and 27 to 53, so a handler for slot 30 has to go inside the second
// pair.
const TableCursorOps kTableCursorOps = {
    table::GetCursorProperties,    // 0
    table::GetFieldDescriptors,    // 1
    table::NextRecord,             // 2
    table::PriorRecord,            // 3
    table::CurrentRecord,          // 4
    table::RelativeRecord,         // 5
    table::InitRecord,             // 6
    table::InsertRecord,           // 7
    nullptr,                       // 8
    table::ModifyRecord,           // 9
    table::SetToBeginning,         // 10
    table::SetToEnd,               // 11
    table::TakePosition,           // 12
    table::GetBookmark,            // 13
    table::SetToBookmark,          // 14
    table::CompareBookmarks,       // 15
    table::CloneTableCursor,       // 16
    {},                            // 17 to 21
    table::EstimateRecordCount,    // 22
    table::CloseTableCursor,       // 23
    table::FixedGetField,          // 24
    table::FixedPutField,          // 25
    table::TestBlankFieldText,     // 26
    {},                            // 27 to 53
    table::ReadRecords,            // 54
    table::WriteRecords,           // 55
    nullptr,                       // 56
    table::SetFieldMap,            // 57
    filter::AddFilter,             // 58
    filter::DropFilter,            // 59
    filter::ActivateFilter,        // 60
    filter::DeactivateFilter,      // 61
    nullptr,                       // 62
    schema::WriteTableSchema,      // 63
    table::GetCursorProperty,      // 64
    table::SetCursorProperty,      // 65
    table::RefusedFieldOperation,  // 66
    table::AlwaysUnsupported,      // 67
    table::CopyRecordImage,        // 68
    table::TranslateLine,          // 69
};

}  // namespace orm
