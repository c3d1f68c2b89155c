// The text, raw and right-justify converters: the ones that move field text
// without interpreting it.
#include <bit>
#include <cstdint>
#include <cstring>

#include "convert/converters.h"
#include "convert/small_bytes.h"
#include "orm/result_codes.h"

namespace convert {
namespace {

constexpr uint64_t kEightBlanks = 0x2020202020202020;

bool AllBlank(const char* text, uint16_t width) {
  uint16_t i = 0;
  for (; i + 8 <= width; i += 8) {
    uint64_t eight;
    std::memcpy(&eight, text + i, sizeof eight);
    if (eight != kEightBlanks) return false;
  }
  for (; i < width; ++i)
    if (text[i] != ' ') return false;
  return true;
}

// The width without the trailing blanks. Within the last eight bytes that
// are not all blanks, the blanks after the last other byte are the high
// bytes of the word (little-endian) that match a blank, counted at once.
// The gets mostly hand over a number without its trailing blanks, and a
// text starts with its first character: a last or first byte other than a
// blank then answers the blank test without a scan.
inline bool Blank(const char* text, uint16_t width) {
  return width == 0 || (text[width - 1] == ' ' && text[0] == ' ' && AllBlank(text, width));
}

uint16_t TrimmedWidth(const char* text, uint16_t width) {
  static_assert(std::endian::native == std::endian::little);
  for (; width >= 8; width -= 8) {
    uint64_t eight;
    std::memcpy(&eight, text + width - 8, sizeof eight);
    if (eight != kEightBlanks)
      return static_cast<uint16_t>(width - std::countl_zero(eight ^ kEightBlanks) / 8);
  }
  while (width > 0 && text[width - 1] == ' ') --width;
  return width;
}

}  // namespace

extern "C" uint16_t ParseText(void* in, void* out, uint16_t width, uint16_t) {
  const char* text = static_cast<const char*>(in);
  const uint16_t end = TrimmedWidth(text, width);
  if (out != nullptr) {
    // The text without its trailing blanks, NULs in their place and a NUL
    // after the width.
    char* value = static_cast<char*>(out);
    bytes::Copy(value, text, end);
    bytes::Fill(value + end, '\0', width - end + 1u);
  }
  return end == 0 ? orm::kBlankField : orm::kOk;
}

extern "C" uint16_t FormatText(void* in, void* out, uint16_t width, uint16_t) {
  const auto* value = static_cast<const char*>(in);
  return FormatTextOfLength(value, value != nullptr ? strnlen(value, width) : 0, static_cast<char*>(out),
                            width);
}

uint16_t FormatTextOfLength(const char* value, size_t length, char* text, uint16_t width) {
  bytes::Copy(text, value, length);
  bytes::Fill(text + length, ' ', width - length);
  return orm::kOk;
}

extern "C" uint16_t ParseRaw(void* in, void* out, uint16_t width, uint16_t) {
  const char* text = static_cast<const char*>(in);
  if (out != nullptr) bytes::Copy(static_cast<char*>(out), text, width);
  return Blank(text, width) ? orm::kBlankField : orm::kOk;
}

extern "C" uint16_t FormatRaw(void* in, void* out, uint16_t width, uint16_t) {
  if (in == nullptr)
    bytes::Fill(static_cast<char*>(out), ' ', width);
  else
    bytes::Copy(static_cast<char*>(out), static_cast<const char*>(in), width);
  return orm::kOk;
}

extern "C" uint16_t ParseRightJustify(void* in, void* out, uint16_t width, uint16_t length) {
  const char* text = static_cast<const char*>(in);
  if (Blank(text, width)) return orm::kBlankField;
  if (out == nullptr) return orm::kOk;
  if (length < width) return orm::kBadPosition;
  char* value = static_cast<char*>(out);
  bytes::Fill(value, ' ', length - width);
  bytes::Copy(value + (length - width), text, width);
  return orm::kOk;
}

extern "C" uint16_t ConvertUnsupported(void*, void*, uint16_t, uint16_t) {
  return orm::kNotPossible;
}

}  // namespace convert
