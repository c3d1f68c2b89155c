// The error context: the last error a driver recorded (its code and text)
// since the last reset, read back by hosts through EngHostLastError.
#include <algorithm>
#include <cstring>

#include "orm/abi.h"
#include "orm/host_api.h"
#include "orm/result_codes.h"
#include "orm/services.h"

namespace engine {
namespace {

struct ErrorContext {
  uint16_t kind;
  uint16_t code;
  uint16_t context;
  char text[256];
};

ErrorContext gError;

}  // namespace
}  // namespace engine

extern "C" {

ORM_EXPORT uint16_t EngErrorReset(void) {
  engine::gError = {};
  return orm::kOk;
}

ORM_EXPORT uint16_t EngErrorAdd(uint16_t kind, uint16_t code, uint16_t context, const char* text) {
  engine::ErrorContext& e = engine::gError;
  e.kind = kind;
  e.code = code;
  e.context = context;
  size_t length = text != nullptr ? strnlen(text, sizeof e.text - 1) : 0;
  std::memcpy(e.text, text != nullptr ? text : "", length);
  e.text[length] = '\0';
  return orm::kOk;
}

ORM_EXPORT uint16_t EngHostLastError(char* text, uint16_t size) {
  const engine::ErrorContext& e = engine::gError;
  if (text != nullptr && size > 0) {
    size_t length = std::min<size_t>(std::strlen(e.text), size - 1u);
    std::memcpy(text, e.text, length);
    text[length] = '\0';
  }
  return e.code;
}

}  // extern "C"
