// Loading the driver the way a host program does: through the engine's
// EngHostDriverLoad, from the lib folder beside the tool's bin folder, or by
// the system's search when the tool is installed elsewhere.
#include "driver_session.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>

#include "orm/host_api.h"
#include "orm/result_codes.h"

namespace tool {
namespace {

std::string DriverPath() {
  char self[PATH_MAX] = {};
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  std::filesystem::path lib =
      std::filesystem::path(self).parent_path().parent_path() / "lib" / "libormflt01.so";
  return std::filesystem::exists(lib) ? lib.string() : std::string{};
}

}  // namespace

void ReportFailure(const std::string& what, uint16_t code) {
  std::fprintf(stderr, "flatfile: %s: %s (0x%04X)\n", what.c_str(), orm::ResultText(code), code);
}

uint16_t DriverSession::Load() {
  const std::string path = DriverPath();
  uint16_t code = EngHostDriverLoad(path.empty() ? nullptr : path.c_str(), &driver_);
  if (code != orm::kOk) {
    driver_ = nullptr;
    ReportFailure("cannot load the driver", code);
  }
  return code;
}

DriverSession::~DriverSession() {
  if (driver_ != nullptr) EngHostDriverUnload(driver_);
}

}  // namespace tool
