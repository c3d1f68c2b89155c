// Clients and their context blocks. Client 1 exists and is selected from the
// start; hosts add clients and select one. Blocks live as long as the process
// and keep their addresses, which is how a driver tells clients apart.
#include <array>
#include <cstdint>
#include <deque>
#include <new>

#include "orm/abi.h"
#include "orm/client_context.h"
#include "orm/host_api.h"
#include "orm/result_codes.h"
#include "orm/services.h"

namespace engine {

using namespace orm::context;
namespace {

using ContextBlock = std::array<uint8_t, kContextSize>;

constexpr ContextBlock DefaultBlock() {
  ContextBlock b{};
  uint8_t* date = b.data() + kDateFormat;
  date[kDateSeparator] = '/';
  date[kDateOrder] = 0;
  date[kFourDigitYear] = 0;
  date[kShortYearIs19xx] = 1;
  date[kMonthLeadingZero] = 1;
  date[kDayLeadingZero] = 1;
  uint8_t* number = b.data() + kNumberFormat;
  number[kDecimalSeparator] = '.';
  number[kThousandSeparator] = ',';
  number[kLeadingZero] = 1;
  uint8_t* time = b.data() + kTimeFormat;
  time[kTimeSeparator] = ':';
  time[kTwelveHour] = 0;
  time[kAmText] = 'A';
  time[kAmText + 1] = 'M';
  time[kPmText] = 'P';
  time[kPmText + 1] = 'M';
  time[kShowSeconds] = 1;
  time[kShowMilliseconds] = 0;
  return b;
}

// Client 1's block needs no allocation; later clients' blocks are kept in a
// deque, which never moves them.
constinit ContextBlock gFirstClient = DefaultBlock();
std::deque<ContextBlock>* gMoreClients = nullptr;  // client n is (*gMoreClients)[n - 2]
// The current client's block; EngContextSlot hands out its address.
void* gCurrent = gFirstClient.data();

size_t ClientCount() {
  return 1 + (gMoreClients != nullptr ? gMoreClients->size() : 0);
}

}  // namespace
}  // namespace engine

extern "C" {

ORM_EXPORT void* EngCurrentContext(void) {
  return engine::gCurrent;
}

ORM_EXPORT void* const* EngContextSlot(void) {
  return &engine::gCurrent;
}

ORM_EXPORT uint16_t EngCpuIs32Bit(void) {
  return 1;
}

ORM_EXPORT uint16_t EngHostClientNew(uint16_t* client) {
  if (client == nullptr) return orm::kEngBadArgument;
  if (engine::ClientCount() >= UINT16_MAX) return orm::kEngNoMemory;
  try {
    if (engine::gMoreClients == nullptr) engine::gMoreClients = new std::deque<engine::ContextBlock>;
    engine::gMoreClients->push_back(engine::DefaultBlock());
  } catch (const std::bad_alloc&) {
    return orm::kEngNoMemory;
  }
  *client = static_cast<uint16_t>(engine::ClientCount());
  return orm::kOk;
}

ORM_EXPORT uint16_t EngHostClientSelect(uint16_t client) {
  if (client == 0 || client > engine::ClientCount()) return orm::kEngBadArgument;
  engine::gCurrent = client == 1 ? engine::gFirstClient.data() : (*engine::gMoreClients)[client - 2u].data();
  return orm::kOk;
}

}  // extern "C"
