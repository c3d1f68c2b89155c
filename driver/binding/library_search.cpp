// The host library search. A candidate path is built in host form (the
// directory, a "/", the library's host-form name), and it names a file when
// the platform's directory search finds the file that this host-form path
// maps to; a found candidate is loaded by that same host-form path, so the
// search and the load always mean the same file.
#include "binding/library_search.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace host {
namespace {

constexpr uint16_t kNoErrorBoxes = 0x8000;
constexpr size_t kProfileValueSize = 80;
constexpr size_t kCandidateLimit = 79;

// True when the file that the host-form `path` stands for exists.
bool LibraryFileExists(std::string_view path) {
  const std::string file = platform::LibraryFileName(path);
  const size_t slash = file.rfind('/');
  std::string found;
  if (slash == std::string::npos) return platform::FindFile(".", file, &found);
  const std::string_view directory = std::string_view(file).substr(0, slash == 0 ? 1 : slash);
  return platform::FindFile(directory, std::string_view(file).substr(slash + 1), &found);
}

// The directory, a "/" unless it already ends with one (an empty directory
// gets it too, so it stands for the root), and the file name.
std::string JoinPath(std::string_view directory, std::string_view fileName) {
  std::string path(directory);
  if (path.empty() || path.back() != '/') path += '/';
  path += fileName;
  return path;
}

platform::ModuleHandle LoadFromCurrentDirectory(const char* fileName) {
  const std::string path = JoinPath(platform::CurrentDirectory(), fileName);
  if (!LibraryFileExists(path)) return platform::kErrorNotFound;
  return platform::LoadLibrary(path.c_str());
}

platform::ModuleHandle LoadFromSearchPath(const char* fileName) {
  char directories[kProfileValueSize];
  platform::GetProfileString("ORMIX", "DLLPATH", "", directories, sizeof directories);
  if (directories[0] == '\0') return platform::kErrorNotFound;
  char path[kProfileValueSize];
  if (SearchLibraryPath(directories, fileName, path, sizeof path) == 0) return platform::kErrorNotFound;
  return platform::LoadLibrary(path);
}

}  // namespace

uint16_t SearchLibraryPath(const char* directoryList, const char* fileName, char* path, size_t size) {
  if (directoryList == nullptr || fileName == nullptr || path == nullptr || size == 0) return 0;
  std::string_view rest(directoryList);
  for (;;) {
    const size_t end = rest.find(';');
    std::string candidate = JoinPath(rest.substr(0, end), fileName);
    if (candidate.size() > kCandidateLimit) candidate.resize(kCandidateLimit);
    platform::AnsiToOem(candidate.c_str(), candidate.data());
    if (LibraryFileExists(candidate)) {
      const size_t length = std::min(candidate.size(), size - 1);
      std::memcpy(path, candidate.data(), length);
      path[length] = '\0';
      platform::OemToAnsi(path, path);
      return static_cast<uint16_t>(length);
    }
    if (end == std::string_view::npos) return 0;
    rest.remove_prefix(end + 1);
  }
}

platform::ModuleHandle FindAndLoadLibrary(const char* fileName) {
  const uint16_t oldMode = platform::SetErrorMode(kNoErrorBoxes);
  platform::ModuleHandle module = LoadFromCurrentDirectory(fileName);
  if (!platform::IsModule(module)) module = LoadFromSearchPath(fileName);
  if (!platform::IsModule(module)) module = platform::LoadLibrary(fileName);
  platform::SetErrorMode(oldMode);
  return module;
}

}  // namespace host
