// The TIME and TIMESTAMP converters between field text and the engine's
// time and timestamp values, following the client's date and time formats
// (convert/date_text.h), read at every call.
//
// A time text takes at most the field's width; the field stays blank after
// it and no NUL goes into the record. A text wider than its field is cut
// there only when the cut reads back as the whole text does; otherwise (an
// afternoon text, seconds or a fraction cut off) the field is filled with
// "*" and the value does not fit (0x2723), as a number that does not fit.
// A text that makes no time of day reads as 0x2723; a field filled with
// "*" reads as blank, as a number's does.
#include <algorithm>
#include <cstring>

#include "binding/bound_services.h"
#include "convert/converters.h"
#include "convert/date_text.h"
#include "orm/result_codes.h"

namespace convert {
namespace {

using ParseConverter = uint16_t (*)(void*, void*, uint16_t, uint16_t);

uint16_t TrimmedLength(const char* text, size_t length) {
  while (length > 0 && text[length - 1] == ' ') --length;
  return static_cast<uint16_t>(length);
}

// Puts the NUL-terminated text at the start of the blank field. A wider
// text is cut at the width when `parse`, reading the cut as the record
// layer does (trailing blanks dropped), gives the value the whole text
// gives; else the field is filled with "*".
uint16_t PlaceTimeText(char* text, char* field, uint16_t width, ParseConverter parse) {
  const size_t length = std::strlen(text);
  if (length <= width) {
    std::memcpy(field, text, length);
    return orm::kOk;
  }
  std::memcpy(field, text, width);
  double whole = 0, cut = 0;  // room for a time or a timestamp
  const uint16_t wholeCode = parse(text, &whole, TrimmedLength(text, length), 0);
  const uint16_t cutCode = parse(field, &cut, TrimmedLength(field, width), 0);
  if (wholeCode == orm::kOk && cutCode == orm::kOk && std::memcmp(&whole, &cut, sizeof whole) == 0)
    return orm::kOk;
  std::memset(field, '*', width);
  return orm::kValueTooWide;
}

// A field that is blank, or filled with "*" by a value that did not fit,
// holds no value.
bool NoValue(const char* text, uint16_t length) {
  return LeadingBlanks(text, length) || text[0] == '*';
}

}  // namespace

extern "C" uint16_t ParseTime(void* in, void* out, uint16_t length, uint16_t) {
  const char* text = static_cast<const char*>(in);
  if (NoValue(text, length)) return orm::kBlankField;
  if (out == nullptr) return orm::kOk;
  const char* end = text + length;
  uint32_t time = 0;
  const uint16_t code = ReadTimeText(SkipBlanksAndTabs(text, end), end, ClientTimeFormat(), &time);
  if (code != orm::kOk) return code;
  std::memcpy(out, &time, sizeof time);
  return orm::kOk;
}

extern "C" uint16_t FormatTime(void* in, void* out, uint16_t width, uint16_t) {
  char* field = static_cast<char*>(out);
  std::memset(field, ' ', width);
  if (in == nullptr || width == 0) return orm::kOk;
  uint32_t time = 0;
  std::memcpy(&time, in, sizeof time);
  char text[kTimeTextRoom];
  WriteTimeText(time, ClientTimeFormat(), text, kTimeTextRoom);
  return PlaceTimeText(text, field, width, ParseTime);
}

// The date runs to the first blank, tab or NUL and is taken as it comes (a
// text that is no date gives the engine's date 0); the time is read from
// the rest, midnight when there is none.
extern "C" uint16_t ParseTimestamp(void* in, void* out, uint16_t length, uint16_t) {
  const char* text = static_cast<const char*>(in);
  if (NoValue(text, length)) return orm::kBlankField;
  if (out == nullptr) return orm::kOk;
  const char* end = text + length;
  const char* dateText = SkipBlanksAndTabs(text, end);
  const char* dateEnd = dateText;
  while (dateEnd < end && *dateEnd != ' ' && *dateEnd != '\t' && *dateEnd != '\0') ++dateEnd;
  DateParts parts;
  ReadDateText(dateText, dateEnd, ClientDateFormat(), &parts);
  const uint32_t date = host::EngEncodeDate(parts.month, parts.day, parts.year);
  uint32_t time = 0;
  const uint16_t code = ReadTimeText(dateEnd, end, ClientTimeFormat(), &time);
  if (code != orm::kOk) return code;
  double stamp = 0;
  if (host::EngEncodeTimestamp(date, time, &stamp) != orm::kOk) return orm::kValueTooWide;
  std::memcpy(out, &stamp, sizeof stamp);
  return orm::kOk;
}

// The date text, one blank and the time text. A text cut at the width must
// read back as the whole text does: a date that does not fit is no less a
// value that does not fit than a time.
extern "C" uint16_t FormatTimestamp(void* in, void* out, uint16_t width, uint16_t) {
  char* field = static_cast<char*>(out);
  std::memset(field, ' ', width);
  if (in == nullptr || width == 0) return orm::kOk;
  double stamp = 0;
  std::memcpy(&stamp, in, sizeof stamp);
  uint32_t date = 0, time = 0;
  if (host::EngDecodeTimestamp(stamp, &date, &time) != orm::kOk) return orm::kOk;
  char text[kDateTextRoom + 1 + kTimeTextRoom];
  if (WriteStampDateText(date, ClientDateFormat(), text, kDateTextRoom) != orm::kOk) return orm::kOk;
  char* timeText = text + std::strlen(text);
  *timeText++ = ' ';
  WriteTimeText(time, ClientTimeFormat(), timeText, kTimeTextRoom);
  return PlaceTimeText(text, field, width, ParseTimestamp);
}

}  // namespace convert
