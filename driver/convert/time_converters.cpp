// The TIME and TIMESTAMP converters between field text and the engine's
// time and timestamp values, following the client's date and time formats
// (convert/date_text.h), read at every call.
//
// A time text takes at most the field's width; the field stays blank after
// it and no NUL goes into the record. A text that makes no time of day
// reads as 0x2723.
#include <algorithm>
#include <cstring>

#include "binding/bound_services.h"
#include "convert/converters.h"
#include "convert/date_text.h"
#include "orm/result_codes.h"

namespace convert {
namespace {

// Copies the NUL-terminated text to the start of the blank field, at most
// width characters of it.
void PlaceClippedText(const char* text, char* field, uint16_t width) {
  std::memcpy(field, text, strnlen(text, width));
}

// The room a text writer gets for a field of `width`: the width and the
// writer's NUL, within the buffer.
uint16_t Room(uint16_t width, uint16_t buffer) {
  return static_cast<uint16_t>(std::min<uint32_t>(width + 1u, buffer));
}

}  // namespace

extern "C" uint16_t ParseTime(void* in, void* out, uint16_t length, uint16_t) {
  const char* text = static_cast<const char*>(in);
  if (LeadingBlanks(text, length)) return orm::kBlankField;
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
  WriteTimeText(time, ClientTimeFormat(), text, Room(width, kTimeTextRoom));
  PlaceClippedText(text, field, width);
  return orm::kOk;
}

// The date runs to the first blank, tab or NUL and is taken as it comes (a
// text that is no date gives the engine's date 0); the time is read from
// the rest, midnight when there is none.
extern "C" uint16_t ParseTimestamp(void* in, void* out, uint16_t length, uint16_t) {
  const char* text = static_cast<const char*>(in);
  if (LeadingBlanks(text, length)) return orm::kBlankField;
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

// The date text, one blank and the time text; a date text that does not
// fit the field is left out, and the result then begins with the blank.
extern "C" uint16_t FormatTimestamp(void* in, void* out, uint16_t width, uint16_t) {
  char* field = static_cast<char*>(out);
  std::memset(field, ' ', width);
  if (in == nullptr || width == 0) return orm::kOk;
  double stamp = 0;
  std::memcpy(&stamp, in, sizeof stamp);
  uint32_t date = 0, time = 0;
  if (host::EngDecodeTimestamp(stamp, &date, &time) != orm::kOk) return orm::kOk;
  char text[kDateTextRoom + 1 + kTimeTextRoom];
  if (WriteStampDateText(date, ClientDateFormat(), text, Room(width, kDateTextRoom)) != orm::kOk)
    text[0] = '\0';
  char* timeText = text + std::strlen(text);
  *timeText++ = ' ';
  WriteTimeText(time, ClientTimeFormat(), timeText, Room(width, kTimeTextRoom));
  PlaceClippedText(text, field, width);
  return orm::kOk;
}

}  // namespace convert
