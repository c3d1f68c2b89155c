// `flatfile describe`: the driver, table-type and field-type descriptors as
// readable tables; the descriptor words that only the engine reads appear
// under --verbose.
#include <cstdio>

#include "orm/records.h"
#include "orm/result_codes.h"
#include "session.h"
#include "verbs.h"

namespace tool {

// Prints what a driver says about itself as three aligned sections: the driver, its table types
// and its field types. Each descriptor is fetched through the driver's entry table into a zeroed
// structure and printed at once. The first call that fails is reported and ends the command with
// kExitFailed, so rows printed before it stay on the output.
int Describe(orm::DriverObject* driver, const DescribeOptions& options) {
  const orm::DriverOpsTable* ops = driver->ops;
  orm::DriverDescriptor d{};
  uint16_t code = ops->getDriverDescriptor(driver, &d);
  if (code != orm::kOk) {
    ReportFailure("driver descriptor", code);
    return kExitFailed;
  }
  std::printf("Driver %s: %s (category %s)\n\n", d.typeName, d.displayText, d.category);

  std::printf("Table types\n%-4s %-10s %-14s", "No", "Name", "Version");
  // The extra columns go between the fixed ones and the line end, under the same condition and
  // widths as in the rows below.
  if (options.verbose) std::printf(" %6s %6s %6s", "W116", "W118", "W120");
  std::printf("\n");
  // Descriptors are numbered from 1, not 0.
  for (uint16_t t = 1; t <= 2; ++t) {
    orm::TableTypeDescriptor tt{};
    if ((code = ops->getTableTypeDescriptor(driver, t, &tt)) != orm::kOk) {
      ReportFailure("table type descriptor", code);
      return kExitFailed;
    }
    std::printf("%-4u %-10s %-14s", tt.number.get(), tt.typeName, tt.versionText);
    if (options.verbose) std::printf(" %6u %6u %6u", tt.word116.get(), tt.word118.get(), tt.word120.get());
    std::printf("\n");
  }

  std::printf("\nField types\n%-4s %-10s %-24s", "No", "Name", "Description");
  if (options.verbose) std::printf(" %-6s %-6s %-7s", "Code", "Engine", "Subtype");
  std::printf(" %5s %5s\n", "Min", "Max");
  for (uint16_t t = 1; t <= 10; ++t) {
    orm::FieldTypeDescriptor ft{};
    if ((code = ops->getFieldTypeDescriptor(driver, 0, t, 0, &ft)) != orm::kOk) {
      ReportFailure("field type descriptor", code);
      return kExitFailed;
    }
    std::printf("%-4u %-10s %-24s", ft.number.get(), ft.typeName, ft.description);
    // The 0x prefix and four padded digits fill the six places of the Code heading.
    if (options.verbose)
      std::printf(" 0x%-4X %-6u %-7u", ft.physicalType.get(), ft.engineType.get(), ft.engineSubtype.get());
    std::printf(" %5u %5u\n", ft.minWidth.get(), ft.maxWidth.get());
  }
  return kExitOk;
}

}  // namespace tool
