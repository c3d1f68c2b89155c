// Finding and binding the engine library.
#include "engine.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace tool {
namespace {

// Finds the engine library, opens it and fills one shared table of function pointers that the rest
// of the tool calls through. LoadEngine walks the candidate directories, falls back to the
// system's search, binds the entry points and then opens two more libraries from the folder that
// served. The outcome lives in three file-wide variables, so LoadEngine has to succeed before
// Eng() is used.
constexpr const char* kEngineFile = "libormix01.so";

// Filled in place by LoadEngine; after a failed binding some pointers may be set and others null.
EngineApi gApi{};
bool gLoaded = false;
// Stays empty when no candidate directory supplied the engine, which also skips loading the host
// libraries by path.
std::string gDirectory;

// For a tool at /opt/x/bin/flatfile the result is the named folder if set, then /opt/x/lib, then
// /opt/x/bin.
std::vector<std::string> CandidateDirectories() {
  std::vector<std::string> dirs;
  // An empty variable counts as unset; otherwise the path tried would be /libormix01.so in the
  // root folder.
  if (const char* named = std::getenv("FLATFILE_LIB_DIR"); named != nullptr && *named != '\0')
    dirs.emplace_back(named);
  char self[PATH_MAX] = {};
  // readlink writes no terminator; the zeroed buffer and the byte held back supply it.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    const std::filesystem::path bin = std::filesystem::path(self).parent_path();
    dirs.push_back((bin.parent_path() / "lib").string());
    dirs.push_back(bin.string());
  }
  return dirs;
}

// Fn is deduced from the table member, so each symbol is cast to that member's type. A name not
// found is appended to `missing`, separated by commas.
template <typename Fn>
bool Bind(void* module, const char* name, Fn* out, std::string* missing) {
  *out = reinterpret_cast<Fn>(::dlsym(module, name));
  if (*out == nullptr) *missing += std::string(missing->empty() ? "" : ", ") + name;
  return *out != nullptr;
}

}  // namespace

// `error` must not be null, and is written only on failure. A failed call leaves gLoaded false, so
// a later call searches again.
const EngineApi* LoadEngine(std::string* error) {
  if (gLoaded) return &gApi;
  std::string looked;
  void* module = nullptr;
  for (const std::string& dir : CandidateDirectories()) {
    const std::string path = dir + "/" + kEngineFile;
    if (!std::filesystem::exists(path)) {
      looked += "\n  " + path + ": not there";
      continue;
    }
    // Global, so that the driver finds the engine already loaded.
    module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (module != nullptr) {
      gDirectory = dir;
      break;
    }
    // A file that exists but does not open is noted with its reason, and the next directory is
    // still tried.
    looked += "\n  " + path + ": " + ::dlerror();
  }
  if (module == nullptr) {
    // A name without a slash makes dlopen use the system's search instead of a fixed path.
    module = ::dlopen(kEngineFile, RTLD_NOW | RTLD_GLOBAL);
    if (module == nullptr) {
      looked += std::string("\n  the system's search (LD_LIBRARY_PATH, ld.so.cache): ") + ::dlerror();
      *error = std::string("cannot load the engine library ") + kEngineFile + "; looked in:" + looked +
               "\n(set FLATFILE_LIB_DIR to the folder that holds the flatfile libraries)";
      return nullptr;
    }
  }
  std::string missing;
  // The results are joined with &= and not &&, so every Bind runs and the message lists all
  // missing names at once.
  bool ok = Bind(module, "EngHostDriverLoad", &gApi.driverLoad, &missing);
  ok &= Bind(module, "EngHostDriverUnload", &gApi.driverUnload, &missing);
  ok &= Bind(module, "EngHostDatabaseOpen", &gApi.databaseOpen, &missing);
  ok &= Bind(module, "EngHostDatabaseClose", &gApi.databaseClose, &missing);
  ok &= Bind(module, "EngHostLastError", &gApi.lastError, &missing);
  ok &= Bind(module, "EngEncodeDate", &gApi.encodeDate, &missing);
  ok &= Bind(module, "EngDecodeDate", &gApi.decodeDate, &missing);
  ok &= Bind(module, "EngEncodeTime", &gApi.encodeTime, &missing);
  ok &= Bind(module, "EngDecodeTime", &gApi.decodeTime, &missing);
  ok &= Bind(module, "EngEncodeTimestamp", &gApi.encodeTimestamp, &missing);
  ok &= Bind(module, "EngDecodeTimestamp", &gApi.decodeTimestamp, &missing);
  ok &= Bind(module, "EngCurrentContext", &gApi.currentContext, &missing);
  if (!ok) {
    *error = std::string("the engine library ") +
             (gDirectory.empty() ? kEngineFile : gDirectory + "/" + kEngineFile) + " lacks " + missing;
    return nullptr;
  }
  // The driver's host libraries from the same folder: the driver finds them
  // already loaded, whatever its own search would have found.
  if (!gDirectory.empty()) {
    for (const char* name : {"libormkrb01.so", "libormcs01.so"}) {
      const std::string path = gDirectory + "/" + name;
      if (::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL) == nullptr) {
        *error = std::string("cannot load the host library ") + name + " beside the engine: " + ::dlerror();
        return nullptr;
      }
    }
  }
  // Set only after the host libraries are open too, so the early return above never hands out a
  // half-finished load.
  gLoaded = true;
  return &gApi;
}

const EngineApi& Eng() {
  return gApi;
}

const std::string& LibraryDirectory() {
  return gDirectory;
}

}  // namespace tool
