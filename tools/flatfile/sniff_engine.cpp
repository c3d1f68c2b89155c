// The engine services the built-in sniffer calls, forwarded to the engine
// the tool loaded at run time: the tool links no engine library.
#include "engine.h"
#include "orm/services.h"

extern "C" void* EngCurrentContext(void) {
  const tool::EngineApi& api = tool::Eng();
  return api.currentContext != nullptr ? api.currentContext() : nullptr;
}
