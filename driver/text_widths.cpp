// Date and time text widths from the client's settings. A context block
// that cannot be had (the engine not bound) counts as all zero: no date
// separator, 24-hour time without milliseconds.
#include "driver/text_widths.h"

#include <algorithm>
#include <cstring>

#include "host/bound_services.h"

namespace driver {
namespace {

// Members of the time format block.
constexpr uint16_t kTwelveHour = 1;
constexpr uint16_t kAmText = 2;
constexpr uint16_t kPmText = 8;
constexpr uint16_t kMeridiemTextSize = 6;
constexpr uint16_t kShowMilliseconds = 15;

const uint8_t* ContextBlock() {
  return static_cast<const uint8_t*>(host::EngCurrentContext());
}

}  // namespace

uint16_t DateTextWidth() {
  const uint8_t* context = ContextBlock();
  return context != nullptr && context[kDateFormatOffset] != 0 ? 11 : 8;
}

uint16_t TimeTextWidth() {
  const uint8_t* context = ContextBlock();
  if (context == nullptr) return 10;
  const uint8_t* time = context + kTimeFormatOffset;
  uint16_t width = 10;
  if (time[kTwelveHour] != 0) {
    const auto* am = reinterpret_cast<const char*>(time + kAmText);
    const auto* pm = reinterpret_cast<const char*>(time + kPmText);
    width = static_cast<uint16_t>(width + 1 +
                                  std::max(strnlen(am, kMeridiemTextSize), strnlen(pm, kMeridiemTextSize)));
  }
  if (time[kShowMilliseconds] != 0) width = static_cast<uint16_t>(width + 4);
  return width;
}

}  // namespace driver
