// Where a table's schema lives: the schema file's path and the section
// inside it, made the same way by the reader and the writers so that the
// two always meet.
//
// The path is the table path as given (its letter case kept, since file
// names are case-sensitive here) with the extension "sch"; the section is
// the table's base name, normalised by the engine. Both fill 82-byte
// buffers through the engine's name services.
#pragma once

#include <cstdint>

#include "textfile/text_file.h"

namespace schema {

inline constexpr const char* kSchemaExtension = "sch";

// The schema path of `tablePath`: its extension replaced by "sch", or "sch"
// added when no "." follows its last "/". A result longer than 81
// characters is refused with kPathTooLong and nothing is written.
uint16_t SchemaPath(const char* tablePath, char (&path)[orm::kPathBuffer]);

// The schema section of `tablePath`: its base name (no directory, no
// extension), normalised. A path whose base name does not fit is refused
// with kPathTooLong.
uint16_t SchemaSection(const char* tablePath, char (&section)[orm::kPathBuffer]);

}  // namespace schema
