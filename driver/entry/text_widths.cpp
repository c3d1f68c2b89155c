// Date and time text widths from the client's settings. A context block
// that cannot be had (the engine not bound) counts as all zero: no date
// separator, 24-hour time without milliseconds.
#include "entry/text_widths.h"

#include <algorithm>
#include <cstring>

#include "binding/bound_services.h"
#include "orm/client_context.h"

namespace driver {
namespace {

using namespace orm::context;

const uint8_t* ContextBlock() {
  return static_cast<const uint8_t*>(host::EngCurrentContext());
}

}  // namespace

uint16_t DateTextWidth() {
  const uint8_t* context = ContextBlock();
  return context != nullptr && context[kDateFormat] != 0 ? 11 : 8;
}

uint16_t TimeTextWidth() {
  const uint8_t* context = ContextBlock();
  if (context == nullptr) return 10;
  const uint8_t* time = context + kTimeFormat;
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
