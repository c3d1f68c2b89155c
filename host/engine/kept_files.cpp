// The list of kept files: one counted block per entry, holding its path.
#include "engine/kept_files.h"

#include <cstring>

#include "engine/memory.h"
#include "orm/abi.h"
#include "orm/result_codes.h"
#include "orm/services.h"

namespace engine {
namespace {

// Entries form a singly linked list, newest at the front, keyed by tag plus path. A lookup yields
// the link that leads to the match, so removal is one pointer write with no special case for the
// head. An entry owns its copy of the path but merely points at the object, which freeing the
// entry leaves alone.
struct KeptEntry {
  KeptEntry* next;
  void* object;
  uint16_t tag;
  char path[1];  // NUL-terminated, allocated to its length
};

KeptEntry* gKept = nullptr;

bool SamePath(const char* a, const char* b) {
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (lower(static_cast<unsigned char>(*a)) != lower(static_cast<unsigned char>(*b))) return false;
  // At least one string has ended here, so equality means both have: "ab" against "ABC" compares
  // NUL with 'C' and fails.
  return *a == *b;
}

// The link that points at the entry for path and tag, or at the list's end.
KeptEntry** FindLink(const char* path, uint16_t tag) {
  KeptEntry** link = &gKept;
  while (*link != nullptr && !((*link)->tag == tag && SamePath((*link)->path, path))) link = &(*link)->next;
  return link;
}

}  // namespace
}  // namespace engine

extern "C" {

ORM_EXPORT void* EngKeptFind(const char* path, uint16_t tag) {
  if (path == nullptr) return nullptr;
  engine::KeptEntry* entry = *engine::FindLink(path, tag);
  return entry != nullptr ? entry->object : nullptr;
}

ORM_EXPORT uint16_t EngKeptRemove(const char* path, uint16_t tag) {
  if (path == nullptr) return orm::kEngBadArgument;
  engine::KeptEntry** link = engine::FindLink(path, tag);
  engine::KeptEntry* entry = *link;
  if (entry == nullptr) return orm::kEngFileNotFound;
  *link = entry->next;
  engine::Free(entry);
  return orm::kOk;
}

ORM_EXPORT uint16_t EngKeptReleaseAll(uint16_t tag) {
  engine::KeptEntry** link = &engine::gKept;
  while (*link != nullptr) {
    engine::KeptEntry* entry = *link;
    if (entry->tag == tag) {
      *link = entry->next;
      engine::Free(entry);
    } else {
      // Advance only when nothing was unlinked; after a removal the same link already points at
      // the next candidate.
      link = &entry->next;
    }
  }
  return orm::kOk;
}

ORM_EXPORT void EngHostKeptAdd(const char* path, uint16_t tag, void* object) {
  if (path == nullptr) return;
  engine::KeptEntry* existing = *engine::FindLink(path, tag);
  if (existing != nullptr) {
    // A repeated add swaps the object and keeps the stored spelling of the path, so a path and tag
    // have one entry.
    existing->object = object;
    return;
  }
  size_t length = std::strlen(path);
  // The path[1] inside sizeof already covers the NUL, so adding the bare length is enough.
  auto* entry = static_cast<engine::KeptEntry*>(engine::Alloc(sizeof(engine::KeptEntry) + length));
  if (entry == nullptr) return;
  entry->object = object;
  entry->tag = tag;
  std::memcpy(entry->path, path, length + 1);
  entry->next = engine::gKept;
  engine::gKept = entry;
}

}  // extern "C"
