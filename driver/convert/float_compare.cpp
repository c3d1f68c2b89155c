// FLOATCOMPARE and FILTFLOATCOMPARE. Texts of equal decimal-point position
// without exponent are compared as text (right-aligned numbers of one
// layout sort like their bytes); anything else is converted with the
// engine's EngParseDouble. Both work on NUL-ended copies, in which a "+"
// counts as a blank, so the caller's texts never change. The texts are at
// most 35 characters (the widest numeric field); a longer length is cut to
// 35, so the copies never overflow.
#include "convert/float_compare.h"

#include <cstring>

#include "binding/bound_services.h"

namespace {

constexpr uint16_t kMaxLength = 35;

enum class Blanks { kBeforeZero, kAsZero };

struct TextScan {
  bool negative = false;
  bool exponent = false;
  uint16_t lastPoint = 0;  // position of the last "." from 1; 0 = none
};

bool IsBlank(const char* text, uint16_t length) {
  return length == 0 || text[length - 1] == ' ' || text[0] == '*';
}

// Scans up to the first exponent mark, blanking every "+" on the way.
TextScan Scan(char* text, uint16_t length) {
  TextScan scan;
  for (uint16_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == 'E' || c == 'e') {
      scan.exponent = true;
      break;
    }
    if (c == '-')
      scan.negative = true;
    else if (c == '+')
      text[i] = ' ';
    else if (c == '.')
      scan.lastPoint = static_cast<uint16_t>(i + 1);
  }
  return scan;
}

struct TextCopy {
  char text[kMaxLength + 1];
};

TextCopy Copy(const char* text, uint16_t length) {
  TextCopy copy;
  std::memcpy(copy.text, text, length);
  copy.text[length] = '\0';
  return copy;
}

int16_t CompareBytes(const char* text1, const char* text2, uint16_t length) {
  const int order = std::memcmp(text1, text2, length);
  return static_cast<int16_t>(order < 0 ? -1 : order > 0 ? 1 : 0);
}

int16_t CompareFloatText(const char* field1, const char* field2, uint16_t length, Blanks blanks) {
  if (length > kMaxLength) length = kMaxLength;
  TextCopy copy1 = Copy(field1, length);
  TextCopy copy2 = Copy(field2, length);
  char* text1 = copy1.text;
  char* text2 = copy2.text;
  const bool blank1 = IsBlank(text1, length);
  const bool blank2 = IsBlank(text2, length);
  if (blank1 && blank2) return 0;

  const TextScan scan1 = Scan(text1, length);
  bool asText = !scan1.exponent;
  if (asText) {
    const TextScan scan2 = Scan(text2, length);
    asText = !scan2.exponent && scan1.lastPoint == scan2.lastPoint &&
             (blanks == Blanks::kBeforeZero || (!blank1 && !blank2));
    if (asText) {
      if (!scan1.negative && !scan2.negative) return CompareBytes(text1, text2, length);
      if (!scan2.negative) return -1;
      if (!scan1.negative) return 1;
      // Both negative: the bytes sort the wrong way round; compare values.
    }
  }

  const double value1 = host::EngParseDouble(text1, nullptr);
  const double value2 = host::EngParseDouble(text2, nullptr);
  if (blanks == Blanks::kBeforeZero) {
    if (blank1 && value2 == 0) return -1;
    if (blank2 && value1 == 0) return 1;
  }
  return static_cast<int16_t>(value1 > value2 ? 1 : value1 < value2 ? -1 : 0);
}

}  // namespace

extern "C" {

ORM_EXPORT int16_t FLOATCOMPARE(uint32_t, char* text1, char* text2, uint16_t length) {
  return CompareFloatText(text1, text2, length, Blanks::kBeforeZero);
}

ORM_EXPORT int16_t FILTFLOATCOMPARE(uint32_t, char* text1, char* text2, uint16_t length) {
  return CompareFloatText(text1, text2, length, Blanks::kAsZero);
}
}
