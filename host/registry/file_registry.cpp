// The registry of open text files: which text file object stands for a
// path, kept separately for each tag (the tag tells the driver families
// that share this library apart). Paths compare without regard to ASCII
// letter case; a path is stored as it was given.
//
// This library's own memory is not the engine's, so the registry uses plain
// standard containers; an allocation failure becomes the engine's
// out-of-memory code, and no exception leaves an exported function.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "orm/abi.h"
#include "orm/result_codes.h"
#include "orm/services.h"

namespace {

char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

struct KeyView {
  std::string_view path;
  uint16_t tag;
};

struct Key {
  std::string path;
  uint16_t tag;
  operator KeyView() const { return KeyView{path, tag}; }
};

struct KeyHash {
  using is_transparent = void;
  size_t operator()(KeyView key) const {
    uint64_t h = 14695981039346656037ull ^ key.tag;  // FNV-1a over the folded path
    for (char c : key.path) h = (h ^ static_cast<unsigned char>(FoldAscii(c))) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};

struct KeyEqual {
  using is_transparent = void;
  bool operator()(KeyView a, KeyView b) const {
    if (a.tag != b.tag || a.path.size() != b.path.size()) return false;
    for (size_t i = 0; i < a.path.size(); ++i) {
      if (FoldAscii(a.path[i]) != FoldAscii(b.path[i])) return false;
    }
    return true;
  }
};

using Registry = std::unordered_map<Key, void*, KeyHash, KeyEqual>;

Registry& OpenFiles() {
  static Registry registry;
  return registry;
}

}  // namespace

extern "C" {

ORM_EXPORT void* KrbFileFind(const char* path, uint16_t tag) {
  if (path == nullptr) return nullptr;
  const Registry& files = OpenFiles();
  const auto it = files.find(KeyView{path, tag});
  return it == files.end() ? nullptr : it->second;
}

ORM_EXPORT uint16_t KrbFileAdd(const char* path, void* textFile, uint16_t tag) {
  if (path == nullptr) return orm::kEngBadArgument;
  try {
    Registry& files = OpenFiles();
    if (const auto it = files.find(KeyView{path, tag}); it != files.end()) {
      it->second = textFile;
    } else {
      files.emplace(Key{path, tag}, textFile);
    }
    return orm::kOk;
  } catch (...) {
    return orm::kEngNoMemory;
  }
}

ORM_EXPORT uint16_t KrbFileRemove(const char* path, uint16_t tag) {
  if (path == nullptr) return orm::kEngFileNotFound;
  Registry& files = OpenFiles();
  const auto it = files.find(KeyView{path, tag});
  if (it == files.end()) return orm::kEngFileNotFound;
  files.erase(it);
  return orm::kOk;
}

}  // extern "C"
