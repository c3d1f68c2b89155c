// Writing profile files: WritePrivateProfileString and
// WritePrivateProfileSection.
//
// A write changes only what it must: the value of an existing key in place
// (the line's text before the value stays as it was), a new key after the
// last key line of its section, a new section at the end of the file, or a
// whole section's lines at once; every other line keeps its text. The file is written back whole with CR LF
// line ends through profile_file.cpp, which replaces it only once the new content is safely on disk. A value
// is stored up to its first line break, so the CR LF that callers may append to a value reads back as
// nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "orm/platform.h"
#include "platform/profile_format.h"

namespace platform {
namespace {

using profile::Line;
using profile::LineKind;

constexpr size_t kNone = SIZE_MAX;
constexpr std::string_view kLineEnd = "\r\n";

struct ParsedFile {
  std::vector<std::string_view> text;
  std::vector<Line> lines;
};

ParsedFile Parse(std::string_view content) {
  ParsedFile file;
  profile::LineReader reader(content);
  std::string_view text;
  while (reader.Next(&text)) {
    file.text.push_back(text);
    file.lines.push_back(profile::ClassifyLine(text));
  }
  return file;
}

// The planned change of a file, applied by Render.
struct Change {
  std::vector<bool> removed;  // lines to drop
  size_t replaced = kNone;    // line whose text becomes `replacement`
  std::string replacement;
  size_t insertAfter = kNone;  // line after which `inserted` goes; lines.size() for the end
  std::string inserted;        // complete lines, each with its CR LF
};

std::string Render(const ParsedFile& file, const Change& change) {
  std::string out;
  size_t total = change.inserted.size() + change.replacement.size();
  for (std::string_view text : file.text) total += text.size() + kLineEnd.size();
  out.reserve(total);
  const size_t count = file.text.size();
  for (size_t i = 0; i < count; ++i) {
    if (!change.removed[i]) {
      out.append(i == change.replaced ? std::string_view(change.replacement) : file.text[i]);
      out.append(kLineEnd);
    }
    if (i == change.insertAfter) out.append(change.inserted);
  }
  if (change.insertAfter == count) out.append(change.inserted);
  return out;
}

// The lines [begin, end) of the first section named `name`; begin is the
// header. kNone when there is no such section.
struct SectionRange {
  size_t begin = kNone;
  size_t end = kNone;
};

SectionRange FindSection(const ParsedFile& file, std::string_view name) {
  SectionRange range;
  for (size_t i = 0; i < file.lines.size(); ++i) {
    if (file.lines[i].kind != LineKind::kSection) continue;
    if (range.begin != kNone) {
      range.end = i;
      return range;
    }
    if (profile::SameName(file.lines[i].name, name)) range.begin = i;
  }
  if (range.begin != kNone) range.end = file.lines.size();
  return range;
}

// Marks every section of the name with all its lines; false when there is none.
bool RemoveSections(const ParsedFile& file, std::string_view name, Change* change) {
  bool any = false;
  bool inside = false;
  for (size_t i = 0; i < file.lines.size(); ++i) {
    if (file.lines[i].kind == LineKind::kSection) inside = profile::SameName(file.lines[i].name, name);
    if (inside) change->removed[i] = any = true;
  }
  return any;
}

// Marks every line of the key in the section; false when there is none.
bool RemoveKey(const ParsedFile& file, SectionRange section, std::string_view key, Change* change) {
  bool any = false;
  for (size_t i = section.begin + 1; i < section.end; ++i) {
    const Line& line = file.lines[i];
    if (line.kind == LineKind::kKey && profile::SameName(line.name, key)) change->removed[i] = any = true;
  }
  return any;
}

// Plans setting key = value; false when the file already says exactly that.
bool SetKey(const ParsedFile& file, std::string_view section, std::string_view key, std::string_view value,
            Change* change) {
  const SectionRange range = FindSection(file, section);
  if (range.begin == kNone) {
    change->insertAfter = file.lines.size();
    change->inserted.append("[").append(section).append("]").append(kLineEnd);
    change->inserted.append(key).append("=").append(value).append(kLineEnd);
    return true;
  }
  size_t lastKey = range.begin;
  for (size_t i = range.begin + 1; i < range.end; ++i) {
    const Line& line = file.lines[i];
    if (line.kind != LineKind::kKey) continue;
    if (profile::SameName(line.name, key)) {
      change->replaced = i;
      change->replacement.assign(file.text[i].substr(0, line.valueStart)).append(value);
      return change->replacement != file.text[i];
    }
    lastKey = i;
  }
  change->insertAfter = lastKey;
  change->inserted.append(key).append("=").append(value).append(kLineEnd);
  return true;
}

// The file with every section of the name replaced by one holding
// `entries`: the first section's header line stays where it was (a new one
// goes at the end of the file) and the other sections of the name go.
std::string RenderSection(const ParsedFile& file, std::string_view section, const char* entries) {
  std::string body;
  for (const char* entry = entries; *entry != '\0';) {
    const std::string_view text(entry);
    body.append(text.substr(0, text.find_first_of("\r\n"))).append(kLineEnd);
    entry += text.size() + 1;
  }
  std::string out;
  size_t total = body.size() + section.size() + 2 + kLineEnd.size();
  for (std::string_view text : file.text) total += text.size() + kLineEnd.size();
  out.reserve(total);
  bool inside = false;
  bool written = false;
  for (size_t i = 0; i < file.text.size(); ++i) {
    if (file.lines[i].kind == LineKind::kSection) {
      inside = profile::SameName(file.lines[i].name, section);
      if (inside && !written) {
        out.append(file.text[i]).append(kLineEnd).append(body);
        written = true;
      }
    }
    if (!inside) out.append(file.text[i]).append(kLineEnd);
  }
  if (!written) out.append("[").append(section).append("]").append(kLineEnd).append(body);
  return out;
}

}  // namespace

bool WritePrivateProfileSection(const char* section, const char* entries, const char* file) {
  if (file == nullptr || *file == '\0' || section == nullptr || entries == nullptr) return false;
  std::string content;
  if (!profile::ReadWholeFile(file, &content)) {
    if (!profile::PathIsAbsent(file)) return false;  // there but unreadable: never overwrite it
    content.clear();
  }
  const std::string replaced = RenderSection(Parse(content), section, entries);
  if (replaced == content) return true;
  return profile::ReplaceFile(file, replaced);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file) {
  if (file == nullptr || *file == '\0' || section == nullptr) return false;
  std::string content;
  if (!profile::ReadWholeFile(file, &content)) {
    if (!profile::PathIsAbsent(file)) return false;  // there but unreadable: never overwrite it
    content.clear();
  }
  const ParsedFile parsed = Parse(content);
  Change change;
  change.removed.assign(parsed.lines.size(), false);

  bool changed;
  if (key == nullptr) {
    changed = RemoveSections(parsed, section, &change);
  } else if (value == nullptr) {
    const SectionRange range = FindSection(parsed, section);
    changed = range.begin != kNone && RemoveKey(parsed, range, key, &change);
  } else {
    std::string_view text(value);
    text = text.substr(0, text.find_first_of("\r\n"));
    changed = SetKey(parsed, section, key, text, &change);
  }
  if (!changed) return true;
  return profile::ReplaceFile(file, Render(parsed, change));
}

}  // namespace platform
