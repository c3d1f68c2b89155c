// EngMakeTempName: turns the digits that end a path's base name into the
// lowest number, written with at least as many digits, under which no file
// exists yet (TEMP000.txt, TEMP001.txt, ...). A base name without digits is
// kept when its name is free and otherwise gets 1, 2, ... appended.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/files.h"
#include "engine/names.h"
#include "orm/abi.h"
#include "orm/result_codes.h"
#include "orm/services.h"

extern "C" ORM_EXPORT uint16_t EngMakeTempName(char* path) {
  if (path == nullptr) return orm::kEngBadArgument;
  std::string_view in(path);
  if (in.size() > engine::kMaxPath) return orm::kEngNameTooLong;
  engine::PathParts parts = engine::SplitPath(in);
  size_t digitsEnd = parts.extDot;
  size_t digitsStart = digitsEnd;
  while (digitsStart > parts.nameStart && in[digitsStart - 1] >= '0' && in[digitsStart - 1] <= '9')
    --digitsStart;
  int width = static_cast<int>(digitsEnd - digitsStart);
  std::string_view head = in.substr(0, digitsStart);
  std::string_view tail = in.substr(digitsEnd);

  char candidate[engine::kMaxPath + 16];
  uint32_t number = 0;
  if (width == 0) {
    if (!engine::NameTaken(path)) return orm::kOk;
    number = 1;
  }
  for (;; ++number) {
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%0*u", width, number);
    size_t length = head.size() + static_cast<size_t>(n) + tail.size();
    if (length > engine::kMaxPath) return orm::kEngNameTooLong;
    std::memcpy(candidate, head.data(), head.size());
    std::memcpy(candidate + head.size(), digits, static_cast<size_t>(n));
    std::memcpy(candidate + head.size() + n, tail.data(), tail.size());
    candidate[length] = '\0';
    if (!engine::NameTaken(candidate)) {
      std::memcpy(path, candidate, length + 1);
      return orm::kOk;
    }
  }
}
