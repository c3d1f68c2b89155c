// The open and create entries (being built).
#include "cursor/open_entry.h"

#include "orm/result_codes.h"

namespace cursor {

uint16_t OpenEntry(orm::EngineDatabase*, const char*, const char*, void*, void*, uint16_t, uint16_t, uint16_t,
                   uint16_t, uint16_t, orm::CursorObject** out) {
  if (out != nullptr) *out = nullptr;
  return orm::kNotSupported;
}

uint16_t CreateEntry(orm::EngineDatabase*, orm::TableDescription*, uint16_t, const orm::CreateOptionDesc*,
                     const char*, uint16_t, orm::CursorObject** out, void*) {
  if (out != nullptr) *out = nullptr;
  return orm::kNotSupported;
}

}  // namespace cursor
