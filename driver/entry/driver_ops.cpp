// The constant DriverOps table: every one of the 33 slots in its place, the
// slots the driver does not implement answering kNotSupported, so that the
// engine finds each entry at the index it expects.
#include "entry/driver_ops.h"

#include "orm/result_codes.h"

namespace driver {

uint16_t Unsupported(orm::DriverObject*) {
  return orm::kNotSupported;
}

constexpr orm::DriverOpsTable kDriverOps = {
    GetDriverDescriptor,     // 0
    GetTableTypeDescriptor,  // 1
    GetFieldTypeDescriptor,  // 2
    Unsupported,             // 3
    DefaultExtension,        // 4
    Unsupported,             // 5
    OpenTable,               // 6
    CreateTable,             // 7
    Shutdown,                // 8
    Unsupported,             // 9
    ConverterLookup,         // 10
    ClearRecord,             // 11
    OtherUsers,              // 12
    CopyText,                // 13
    Unsupported,             // 14
    CreateTemporary,         // 15
    Unsupported,             // 16
    Unsupported,             // 17
    Unsupported,             // 18
    Unsupported,             // 19
    Unsupported,             // 20
    CharsetName,             // 21
    TypeMapping,             // 22
    Unsupported,             // 23
    NoOperation,             // 24
    Unsupported,             // 25
    Unsupported,             // 26
    Unsupported,             // 27
    Unsupported,             // 28
    DriverProperty,          // 29
    Unsupported,             // 30
    Unsupported,             // 31
    Unsupported,             // 32
};

}  // namespace driver
