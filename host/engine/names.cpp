// The name services: replacing or adding an extension, the base name of a
// path, and the normalisation of a name (upper case, ASCII only). Results
// longer than 81 characters are refused and leave the destination untouched.
#include "engine/names.h"

#include <cstring>

#include "orm/abi.h"
#include "orm/result_codes.h"
#include "orm/services.h"

extern "C" {

ORM_EXPORT uint16_t EngSetExtension(char* dest, const char* path, const char* extension) {
  if (dest == nullptr || path == nullptr || extension == nullptr) return orm::kEngBadArgument;
  std::string_view in(path);
  std::string_view ext(extension);
  size_t keep = engine::SplitPath(in).extDot;
  if (keep + 1 + ext.size() > engine::kMaxPath) return orm::kEngNameTooLong;
  // dest may be path itself: the kept part stays where it is.
  std::memmove(dest, path, keep);
  dest[keep] = '.';
  std::memcpy(dest + keep + 1, ext.data(), ext.size());
  dest[keep + 1 + ext.size()] = '\0';
  return orm::kOk;
}

ORM_EXPORT uint16_t EngBaseName(char* dest, const char* path) {
  if (dest == nullptr || path == nullptr) return orm::kEngBadArgument;
  std::string_view in(path);
  engine::PathParts parts = engine::SplitPath(in);
  size_t length = parts.extDot - parts.nameStart;
  if (length > engine::kMaxPath) return orm::kEngNameTooLong;
  std::memmove(dest, path + parts.nameStart, length);
  dest[length] = '\0';
  return orm::kOk;
}

ORM_EXPORT uint16_t EngNormalizeName(char* name) {
  if (name == nullptr) return orm::kEngBadArgument;
  for (char* p = name; *p != '\0'; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  return orm::kOk;
}

}  // extern "C"
