// ProfileSection: one section of a profile file read once and indexed by
// key, for callers that look up many keys of one section (a schema with
// thousands of field entries). Lines are classified as the profile reader
// classifies them, and the first section of the name and the first line of
// each key answer, as they do there.
#include <cstring>
#include <string>
#include <string_view>

#include "orm/platform.h"
#include "platform/profile_format.h"

namespace platform {
namespace {

std::string Folded(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = profile::FoldAscii(c);
  return key;
}

uint16_t CopyText(std::string_view text, char* out, uint16_t size) {
  const size_t n = text.size() < size ? text.size() : size - 1u;
  if (n != 0) std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<uint16_t>(n);
}

}  // namespace

ProfileSection::ProfileSection(const char* file, const char* section) {
  if (file == nullptr || section == nullptr || !profile::ReadWholeFile(file, &content_)) {
    content_.clear();
    return;
  }
  const std::string_view wanted(section);
  profile::LineReader reader(content_);
  std::string_view text;
  bool inside = false;
  while (reader.Next(&text)) {
    const profile::Line line = profile::ClassifyLine(text);
    if (line.kind == profile::LineKind::kSection) {
      if (inside) return;
      inside = profile::SameName(line.name, wanted);
    } else if (inside && line.kind == profile::LineKind::kKey) {
      values_.emplace(Folded(line.name), line.value);
    }
  }
}

uint16_t ProfileSection::Get(const char* key, const char* defaultValue, char* out, uint16_t size) const {
  if (out == nullptr || size == 0) return 0;
  if (key != nullptr) {
    const auto found = values_.find(Folded(key));
    if (found != values_.end()) return CopyText(found->second, out, size);
  }
  return CopyText(defaultValue != nullptr ? defaultValue : "", out, size);
}

}  // namespace platform
