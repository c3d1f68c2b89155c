// The text, raw and right-justify converters: the ones that move field text
// without interpreting it.
#include <cstring>

#include "convert/converters.h"
#include "orm/result_codes.h"

namespace convert {
namespace {

bool AllBlank(const char* text, uint16_t width) {
  for (uint16_t i = 0; i < width; ++i)
    if (text[i] != ' ') return false;
  return true;
}

}  // namespace

extern "C" uint16_t ParseText(void* in, void* out, uint16_t width, uint16_t) {
  const char* text = static_cast<const char*>(in);
  if (out == nullptr) return AllBlank(text, width) ? orm::kBlankField : orm::kOk;
  char* value = static_cast<char*>(out);
  std::memcpy(value, text, width);
  value[width] = '\0';
  uint16_t end = width;
  while (end > 0 && value[end - 1] == ' ') value[--end] = '\0';
  return end == 0 ? orm::kBlankField : orm::kOk;
}

extern "C" uint16_t FormatText(void* in, void* out, uint16_t width, uint16_t) {
  char* text = static_cast<char*>(out);
  uint16_t n = 0;
  if (in != nullptr) {
    const char* value = static_cast<const char*>(in);
    while (n < width && value[n] != '\0') ++n;
    std::memcpy(text, value, n);
  }
  std::memset(text + n, ' ', width - n);
  return orm::kOk;
}

extern "C" uint16_t ParseRaw(void* in, void* out, uint16_t width, uint16_t) {
  const char* text = static_cast<const char*>(in);
  if (out != nullptr) std::memcpy(out, text, width);
  return AllBlank(text, width) ? orm::kBlankField : orm::kOk;
}

extern "C" uint16_t FormatRaw(void* in, void* out, uint16_t width, uint16_t) {
  if (in == nullptr)
    std::memset(out, ' ', width);
  else
    std::memcpy(out, in, width);
  return orm::kOk;
}

extern "C" uint16_t ParseRightJustify(void* in, void* out, uint16_t width, uint16_t length) {
  const char* text = static_cast<const char*>(in);
  if (AllBlank(text, width)) return orm::kBlankField;
  if (out == nullptr) return orm::kOk;
  if (length < width) return orm::kBadPosition;
  char* value = static_cast<char*>(out);
  std::memset(value, ' ', length - width);
  std::memcpy(value + (length - width), text, width);
  return orm::kOk;
}

extern "C" uint16_t ConvertUnsupported(void*, void*, uint16_t, uint16_t) {
  return orm::kNotPossible;
}

}  // namespace convert
