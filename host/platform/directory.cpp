// Files and directories: the search for one file in a directory that
// ignores letter case, as the DOS search did, and the working directory.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "orm/platform.h"

namespace platform {
namespace {

char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

class Directory {
 public:
  explicit Directory(const char* path) : dir_(::opendir(path)) {}
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  ~Directory() {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

// A regular file, or a link to one; entries the directory does not type are
// asked about.
bool IsRegularFile(const std::string& path, unsigned char type) {
  if (type == DT_REG) return true;
  if (type != DT_UNKNOWN && type != DT_LNK) return false;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool FindFile(std::string_view directory, std::string_view name, std::string* found) {
  if (name.empty() || name.find('/') != std::string_view::npos) return false;
  std::string prefix(directory.empty() ? std::string_view(".") : directory);
  if (prefix.back() != '/') prefix.push_back('/');

  Directory dir(prefix.c_str());
  if (dir.get() == nullptr) return false;
  // An exact match wins over one that differs in letter case only.
  std::string candidate;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view entryName(entry->d_name);
    if (!SameNameIgnoringCase(entryName, name)) continue;
    std::string path = prefix + entry->d_name;
    if (!IsRegularFile(path, entry->d_type)) continue;
    const bool exact = entryName == name;
    if (candidate.empty() || exact) candidate = std::move(path);
    if (exact) break;
  }
  if (candidate.empty()) return false;
  if (found != nullptr) *found = std::move(candidate);
  return true;
}

std::string CurrentDirectory() {
  std::vector<char> buffer(256);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) break;
    if (errno != ERANGE) return ".";
    buffer.resize(buffer.size() * 2);
  }
  std::string path(buffer.data());
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace platform
