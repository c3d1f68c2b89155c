// The process-wide lock around the engine and the driver, and the one-time
// load of the driver from the folder this extension was loaded from (found
// with dladdr), so that no environment variable is needed.
#include "engine_guard.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>

#include "orm/host_api.h"
#include "orm/result_codes.h"

namespace sqlmod {
namespace {

std::mutex gEngineMutex;
orm::DriverObject* gDriver = nullptr;

std::string ExtensionFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LoadDriver), &info) == 0 || info.dli_fname == nullptr) return {};
  return std::filesystem::path(info.dli_fname).parent_path().string();
}

}  // namespace

EngineGuard::EngineGuard(uint16_t client) : lock_(gEngineMutex) {
  if (client != 0) EngHostClientSelect(client);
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
