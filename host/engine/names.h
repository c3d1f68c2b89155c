// Path pieces shared by the name services and the temporary names: where the
// last component of a path starts and where its extension starts.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

// The longest path the engine's 82-byte buffers hold.
inline constexpr size_t kMaxPath = 81;

struct PathParts {
  size_t nameStart;  // first character of the last component
  size_t extDot;     // the "." of its extension, or the path's length when it has none
};

constexpr PathParts SplitPath(std::string_view path) {
  size_t slash = path.rfind('/');
  size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  size_t extDot = dot != std::string_view::npos && dot >= nameStart ? dot : path.size();
  return {nameStart, extDot};
}

}  // namespace engine
