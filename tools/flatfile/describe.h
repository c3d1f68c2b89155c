// `flatfile describe`: the driver, table-type and field-type descriptors as
// readable tables.
#pragma once

#include "orm/tables.h"

namespace tool {

int Describe(orm::DriverObject* driver);

}  // namespace tool
