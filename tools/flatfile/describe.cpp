// Printing the driver's descriptors.
#include "describe.h"

#include <cstdio>

#include "driver_session.h"
#include "orm/records.h"
#include "orm/result_codes.h"

namespace tool {

int Describe(orm::DriverObject* driver) {
  const orm::DriverOpsTable* ops = driver->ops;
  orm::DriverDescriptor d{};
  uint16_t code = ops->getDriverDescriptor(driver, &d);
  if (code != orm::kOk) {
    ReportFailure("driver descriptor", code);
    return 1;
  }
  std::printf("Driver %s: %s (category %s)\n\n", d.typeName, d.displayText, d.category);

  std::printf("Table types\n%-4s %-10s %-14s %6s %6s %6s\n", "No", "Name", "Version", "W116", "W118", "W120");
  for (uint16_t t = 1; t <= 2; ++t) {
    orm::TableTypeDescriptor tt{};
    if ((code = ops->getTableTypeDescriptor(driver, t, &tt)) != orm::kOk) {
      ReportFailure("table type descriptor", code);
      return 1;
    }
    std::printf("%-4u %-10s %-14s %6u %6u %6u\n", tt.number.get(), tt.typeName, tt.versionText,
                tt.word116.get(), tt.word118.get(), tt.word120.get());
  }

  std::printf("\nField types\n%-4s %-10s %-24s %-6s %-6s %-7s %5s %5s\n", "No", "Name", "Description", "Code",
              "Engine", "Subtype", "Min", "Max");
  for (uint16_t t = 1; t <= 10; ++t) {
    orm::FieldTypeDescriptor ft{};
    if ((code = ops->getFieldTypeDescriptor(driver, 0, t, 0, &ft)) != orm::kOk) {
      ReportFailure("field type descriptor", code);
      return 1;
    }
    std::printf("%-4u %-10s %-24s 0x%-4X %-6u %-7u %5u %5u\n", ft.number.get(), ft.typeName, ft.description,
                ft.physicalType.get(), ft.engineType.get(), ft.engineSubtype.get(), ft.minWidth.get(),
                ft.maxWidth.get());
  }
  return 0;
}

}  // namespace tool
