// The process-wide lock around the engine and the driver, and the one-time
// load of the driver from the folder this extension was loaded from (found
// with dladdr), so that no environment variable is needed.
#include "engine_guard.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <new>
#include <vector>

#include "orm/host_api.h"
#include "orm/result_codes.h"
#include "orm/services.h"

namespace sqlmod {
namespace {

std::mutex gEngineMutex;
orm::DriverObject* gDriver = nullptr;
// The engine's current-client slot, and each client's context block once
// it has been selected here (blocks keep their addresses), so that a guard
// for the client already current makes no call.
void* const* gCurrentSlot = nullptr;
std::vector<void*> gClientBlocks;

void SelectClient(uint16_t client) {
  if (gCurrentSlot == nullptr) gCurrentSlot = EngContextSlot();
  if (client < gClientBlocks.size() && gClientBlocks[client] != nullptr &&
      *gCurrentSlot == gClientBlocks[client])
    return;
  if (EngHostClientSelect(client) != orm::kOk) return;
  try {
    if (client >= gClientBlocks.size()) gClientBlocks.resize(client + 1u, nullptr);
    gClientBlocks[client] = *gCurrentSlot;
  } catch (const std::bad_alloc&) {
    // Not remembered: the next guard selects the client again.
  }
}

std::string ExtensionFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LoadDriver), &info) == 0 || info.dli_fname == nullptr) return {};
  return std::filesystem::path(info.dli_fname).parent_path().string();
}

}  // namespace

EngineGuard::EngineGuard(uint16_t client) : lock_(gEngineMutex) {
  if (client != 0) SelectClient(client);
}

orm::DriverObject* Driver() {
  return gDriver;
}

bool LoadDriver(std::string* error) {
  if (gDriver != nullptr) return true;
  const std::string folder = ExtensionFolder();
  const std::string path = folder.empty() ? std::string() : folder + "/libormflt01.so";
  orm::DriverObject* driver = nullptr;
  const uint16_t code = EngHostDriverLoad(path.empty() ? nullptr : path.c_str(), &driver);
  if (code != orm::kOk) {
    *error =
        CodeMessage("cannot load the driver " + (path.empty() ? std::string("libormflt01.so") : path), code);
    return false;
  }
  gDriver = driver;
  return true;
}

std::string CodeMessage(const std::string& what, uint16_t code) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%04X", code);
  return what + ": " + orm::ResultText(code) + " (" + hex + ")";
}

}  // namespace sqlmod
