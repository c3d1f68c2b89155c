// The NUMERIC and LOGICAL field comparisons.
#include "convert/field_compare.h"

#include <algorithm>
#include <cstring>

#include "convert/float_compare.h"

namespace convert {
namespace {

constexpr uint16_t kMaxLength = 35;

bool IsBlank(const char* text, uint16_t length) {
  return text[length - 1] == ' ' || text[0] == '*';
}

int16_t CompareBytes(const char* a, const char* b, uint32_t length) {
  const int c = std::memcmp(a, b, length);
  return static_cast<int16_t>(c < 0 ? -1 : (c > 0 ? 1 : 0));
}

struct Scan {
  uint32_t start;  // 1-based stop position; length + 1 when the scan ran through
  bool negative;
};

Scan ScanNumber(char* text, uint16_t length) {
  for (uint32_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == '-') return {i + 1, true};
    if (c == '+') {
      text[i] = ' ';
      return {i + 2, false};
    }
    if (c >= '0' && c <= '9') return {i + 1, false};
  }
  return {static_cast<uint32_t>(length) + 1, false};
}

bool ZeroAt(const char* text, uint32_t start, uint16_t length) {
  return start <= length && text[start - 1] == '0';
}

bool TrueLetter(char c) {
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}
bool FalseLetter(char c) {
  return c == 'F' || c == 'f' || c == 'N' || c == 'n';
}

}  // namespace

// The texts are scanned in copies, in which a "+" becomes a blank; the
// caller's texts never change. Like FLOATCOMPARE it looks at no more than
// the 35 characters of the widest numeric field.
extern "C" int16_t CompareNumericText(uint32_t context, char* field1, char* field2, uint16_t length) {
  if (length == 0) return 0;
  if (IsBlank(field1, length) || IsBlank(field2, length))
    return FLOATCOMPARE(context, field1, field2, length);
  length = std::min(length, kMaxLength);
  char text1[kMaxLength];
  char text2[kMaxLength];
  std::memcpy(text1, field1, length);
  std::memcpy(text2, field2, length);
  const Scan a = ScanNumber(text1, length);
  const Scan b = ScanNumber(text2, length);
  if (!a.negative && !b.negative) {
    if (a.start > length || b.start > length || ZeroAt(text1, a.start, length) ||
        ZeroAt(text2, b.start, length) || a.start == b.start)
      return CompareBytes(text1, text2, length);
    return a.start > b.start ? -1 : 1;
  }
  if (a.negative != b.negative) return a.negative ? -1 : 1;
  // Both negative: past the signs, more digits is smaller.
  const uint32_t s1 = a.start + 1;
  const uint32_t s2 = b.start + 1;
  if (ZeroAt(text1, s1, length) || ZeroAt(text2, s2, length) || s1 == s2) {
    const uint32_t from = std::max(s1, s2);
    const uint32_t rest = from <= length ? length - from + 1 : 0;
    return CompareBytes(text2 + s2 - 1, text1 + s1 - 1, rest);
  }
  return s1 > s2 ? 1 : -1;
}

extern "C" int16_t CompareLogicalText(uint32_t, char* text1, char* text2, uint16_t length) {
  if (length == 0) return 0;
  const char a = text1[0];
  const char b = text2[0];
  if ((TrueLetter(a) && TrueLetter(b)) || (FalseLetter(a) && FalseLetter(b)) || a == b) return 0;
  return static_cast<unsigned char>(a) > static_cast<unsigned char>(b) ? 1 : -1;
}

}  // namespace convert
