// Text and number services: formatted printing and scanning into strings, a
// 16-bit integer to text in any radix and back, and the reading of a floating
// value in the C locale whatever the process's locale is.
#include <locale.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "orm/abi.h"
#include "orm/result_codes.h"
#include "orm/services.h"

namespace engine {
namespace {

// What EngFormat writes at most, its NUL included.
constexpr int kFormatLimit = 1024;

locale_t CLocale() {
  static locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace
}  // namespace engine

extern "C" {

ORM_EXPORT int16_t EngFormat(char* dest, const char* format, ...) {
  if (dest == nullptr || format == nullptr) return 0;
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(dest, engine::kFormatLimit, format, args);
  va_end(args);
  if (n < 0) {
    dest[0] = '\0';
    return 0;
  }
  return static_cast<int16_t>(n < engine::kFormatLimit ? n : engine::kFormatLimit - 1);
}

ORM_EXPORT int16_t EngScan(const char* text, const char* format, ...) {
  if (text == nullptr || format == nullptr) return 0;
  va_list args;
  va_start(args, format);
  int n = std::vsscanf(text, format, args);
  va_end(args);
  return static_cast<int16_t>(n < 0 ? 0 : n);
}

ORM_EXPORT uint16_t EngShortToText(int16_t value, char* dest, uint16_t radix) {
  if (dest == nullptr || radix < 2 || radix > 36) return orm::kEngBadArgument;
  char digits[17];
  int count = 0;
  int32_t v = value;
  uint32_t magnitude = static_cast<uint32_t>(v < 0 ? -v : v);
  do {
    digits[count++] = "0123456789abcdefghijklmnopqrstuvwxyz"[magnitude % radix];
    magnitude /= radix;
  } while (magnitude != 0);
  char* out = dest;
  if (v < 0) *out++ = '-';
  while (count > 0) *out++ = digits[--count];
  *out = '\0';
  return orm::kOk;
}

ORM_EXPORT int16_t EngTextToShort(const char* text) {
  if (text == nullptr) return 0;
  while (engine::IsBlank(*text)) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  int32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    if (value > 32768) value = 32768;  // saturated: more digits change nothing
  }
  if (negative) value = -value;
  if (value > INT16_MAX) value = INT16_MAX;
  return static_cast<int16_t>(value);
}

ORM_EXPORT double EngParseDouble(const char* text, char** end) {
  if (text == nullptr) {
    if (end != nullptr) *end = nullptr;
    return 0;
  }
  locale_t c = engine::CLocale();
  return c != static_cast<locale_t>(0) ? ::strtod_l(text, end, c) : std::strtod(text, end);
}

}  // extern "C"
