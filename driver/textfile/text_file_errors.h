// How the text file layer records a failed file operation in the engine's
// error context: after a reset, kind 7 with the code and the file's path.
#pragma once

#include <cstdint>

#include "textfile/text_file.h"

namespace textfile {

inline constexpr uint16_t kErrorContext = 0x3F10;

// Sets the file's ioError and records the code with its upper-case path.
void RecordError(orm::TextFile* file, uint16_t code);

}  // namespace textfile
