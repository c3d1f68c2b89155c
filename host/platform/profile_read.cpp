// Reading profile files: GetPrivateProfileString and GetProfileString.
//
// The first section of a name and the first key of a name in it answer;
// values lose their blanks, tabs and line ends at both ends, quotes stay.
// A null key lists the section's keys and a null section the file's
// sections, each name ended by a NUL and the list by another NUL, cut to fit
// the buffer as the Windows functions cut it.
#include <cstring>
#include <string>
#include <string_view>

#include "orm/platform.h"
#include "platform/profile_format.h"

namespace platform {
namespace {

using profile::Line;
using profile::LineKind;
using profile::LineReader;

// Copies at most size - 1 characters and a NUL; returns the count.
uint16_t CopyText(std::string_view text, char* out, uint16_t size) {
  const size_t n = text.size() < size ? text.size() : size - 1u;
  if (n != 0) std::memcpy(out, text.data(), n);  // an empty view may have no data
  out[n] = '\0';
  return static_cast<uint16_t>(n);
}

// Collects names into a NUL-separated list cut as Windows cuts it: when the
// whole list does not fit, the buffer ends with two NULs and the count is
// size - 2.
class NameList {
 public:
  NameList(char* out, uint16_t size) : out_(out), size_(size) {}

  void Add(std::string_view name) {
    text_.append(name);
    text_.push_back('\0');
  }

  uint16_t Finish() {
    if (text_.empty()) {  // an empty list still reads as two NULs where they fit
      out_[0] = '\0';
      if (size_ >= 2) out_[1] = '\0';
      return 0;
    }
    if (text_.size() + 1 <= size_) {
      std::memcpy(out_, text_.data(), text_.size());
      out_[text_.size()] = '\0';
      return static_cast<uint16_t>(text_.size());
    }
    if (size_ < 2) {
      out_[0] = '\0';
      return 0;
    }
    const size_t kept = size_ - 2u;
    std::memcpy(out_, text_.data(), kept);
    out_[kept] = '\0';
    out_[kept + 1] = '\0';
    return static_cast<uint16_t>(kept);
  }

 private:
  char* out_;
  uint16_t size_;
  std::string text_;
};

uint16_t ListSections(std::string_view content, char* out, uint16_t size) {
  NameList list(out, size);
  LineReader reader(content);
  std::string_view text;
  while (reader.Next(&text)) {
    const Line line = profile::ClassifyLine(text);
    if (line.kind == LineKind::kSection) list.Add(line.name);
  }
  return list.Finish();
}

// Calls `visit` for every key line of the first section named `section`.
// `visit` returns false to stop the walk.
template <typename Visit>
void ForEachKey(std::string_view content, std::string_view section, Visit visit) {
  LineReader reader(content);
  std::string_view text;
  bool inside = false;
  while (reader.Next(&text)) {
    const Line line = profile::ClassifyLine(text);
    if (line.kind == LineKind::kSection) {
      if (inside) return;
      inside = profile::SameName(line.name, section);
    } else if (inside && line.kind == LineKind::kKey) {
      if (!visit(line)) return;
    }
  }
}

}  // namespace

uint16_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* out,
                                 uint16_t size, const char* file) {
  if (out == nullptr || size == 0) return 0;
  std::string content;
  if (file == nullptr || !profile::ReadWholeFile(file, &content)) content.clear();

  if (section == nullptr) return ListSections(content, out, size);
  if (key == nullptr) {
    NameList list(out, size);
    ForEachKey(content, section, [&](const Line& line) {
      list.Add(line.name);
      return true;
    });
    return list.Finish();
  }

  const std::string_view wanted(key);
  bool found = false;
  uint16_t count = 0;
  ForEachKey(content, section, [&](const Line& line) {
    if (!profile::SameName(line.name, wanted)) return true;
    found = true;
    count = CopyText(line.value, out, size);
    return false;
  });
  if (found) return count;
  return CopyText(defaultValue != nullptr ? defaultValue : "", out, size);
}

uint16_t GetProfileString(const char* section, const char* key, const char* defaultValue, char* out,
                          uint16_t size) {
  const std::string path = WinIniPath();
  return GetPrivateProfileString(section, key, defaultValue, out, size,
                                 path.empty() ? nullptr : path.c_str());
}

}  // namespace platform
