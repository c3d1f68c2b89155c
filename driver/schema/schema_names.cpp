// Schema path and section names, through the engine's name services.
//
// The lengths are checked here before the services are called, so that an
// over-long table path is refused whatever the engine would do with it.
#include "schema/schema_names.h"

#include <string_view>

#include "binding/bound_services.h"
#include "orm/result_codes.h"

namespace schema {
namespace {

struct PathParts {
  size_t nameStart;  // first character after the last "/"
  size_t extDot;     // the extension's ".", or the length when there is none
};

PathParts SplitPath(std::string_view path) {
  size_t slash = path.rfind('/');
  size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  return {nameStart, dot != std::string_view::npos && dot >= nameStart ? dot : path.size()};
}

}  // namespace

uint16_t SchemaPath(const char* tablePath, char (&path)[orm::kPathBuffer]) {
  if (tablePath == nullptr) return orm::kInvalidArgument;
  std::string_view extension(kSchemaExtension);
  if (SplitPath(tablePath).extDot + 1 + extension.size() > orm::kMaxPath) return orm::kPathTooLong;
  return host::EngSetExtension(path, tablePath, kSchemaExtension);
}

uint16_t SchemaSection(const char* tablePath, char (&section)[orm::kPathBuffer]) {
  if (tablePath == nullptr) return orm::kInvalidArgument;
  PathParts parts = SplitPath(tablePath);
  if (parts.extDot - parts.nameStart > orm::kMaxPath) return orm::kPathTooLong;
  uint16_t code = host::EngBaseName(section, tablePath);
  if (code == orm::kOk) code = host::EngNormalizeName(section);
  return code;
}

}  // namespace schema
