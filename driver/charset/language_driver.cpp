// Choosing a text file's language driver by name.
//
// The file starts on the client's default driver (langIsDefault 1), which
// the engine owns. A driver opened here belongs to the file: it is closed
// when another one replaces it, and by the file's last release.
#include "charset/language.h"
#include "binding/bound_services.h"
#include "orm/result_codes.h"

namespace charset {

uint16_t SetTextFileLanguage(orm::TextFile* file, const char* name) {
  if (name == nullptr) return orm::kOk;
  // Open into a local handle first, so that a failure leaves the file on a
  // handle that is still safe to release.
  uint32_t opened = 0;
  uint16_t code = host::EngLangOpen(name, &opened);
  if (code != orm::kOk) return code;
  if (!file->langIsDefault && file->langDriver != 0) host::EngLangClose(&file->langDriver);
  file->langDriver = opened;
  file->langIsDefault = 0;
  return orm::kOk;
}

}  // namespace charset
