// Loading the engine and the driver, and failure reports.
#include "session.h"

#include <sys/stat.h>

#include <cstdio>

#include "engine.h"
#include "orm/result_codes.h"

namespace tool {
namespace {

// Which case of "no schema, or data file missing" a data file is in.
std::string NoSchemaCase(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return "no data file";
  if (!S_ISREG(st.st_mode)) return "not a file";
  return "no schema";
}

}  // namespace

void ReportError(const std::string& text) {
  std::fprintf(stderr, "flatfile: %s\n", text.c_str());
}

// Adds the code's sentence and its four-digit hex form to `what`. The file is examined only for
// kNoSchema, and only if the caller named one.
void ReportFailure(const std::string& what, uint16_t code, const std::string& file) {
  std::string text = what + ": " + orm::ResultText(code);
  char hex[16];
  std::snprintf(hex, sizeof hex, " (0x%04X)", code);
  text += hex;
  if (code == orm::kNoSchema && !file.empty()) text += ": " + NoSchemaCase(file);
  ReportError(text);
}

bool Session::Load() {
  std::string error;
  if (LoadEngine(&error) == nullptr) {
    ReportError(error);
    return false;
  }
  // Without a library directory the driver gets a null path, and the error message falls back to
  // the bare library name.
  const std::string dir = LibraryDirectory();
  const std::string path = dir.empty() ? std::string() : dir + "/libormflt01.so";
  const uint16_t code = Eng().driverLoad(path.empty() ? nullptr : path.c_str(), &driver_);
  if (code != orm::kOk) {
    // Reset so that the destructor does not unload a driver that never loaded.
    driver_ = nullptr;
    ReportFailure("cannot load the driver " + (path.empty() ? std::string("libormflt01.so") : path), code);
    return false;
  }
  return true;
}

// Pointers handed out by driver() end here, so tables opened through them must be closed before
// the Session goes.
Session::~Session() {
  if (driver_ != nullptr) Eng().driverUnload(driver_);
}

}  // namespace tool
