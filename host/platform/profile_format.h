// The line format of profile ("INI") files, shared by the profile reader and
// writer of the platform layer.
//
// A file is a sequence of lines ended by LF or CR LF (the last line may lack
// its end). A line is a section header "[name]", a key line "key=value", a
// comment (first non-blank character ";"), a blank line, or anything else,
// which is kept but never matched. Names compare without regard to ASCII
// letter case. The helpers here only look at text; the file I/O is in
// profile_file.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::profile {

enum class LineKind { kOther, kBlank, kComment, kSection, kKey };

struct Line {
  LineKind kind = LineKind::kOther;
  std::string_view name;   // section name or key, trimmed
  std::string_view value;  // key lines: the value, trimmed
  size_t valueStart = 0;   // key lines: where the value begins in the line
};

// Blanks, tabs and line-end characters are what a name or value loses at
// either end.
inline constexpr std::string_view kTrimmed = " \t\r\n";

inline std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kTrimmed);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(kTrimmed);
  return text.substr(first, last - first + 1);
}

inline char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

inline bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

inline Line ClassifyLine(std::string_view text) {
  Line line;
  const std::string_view trimmed = Trim(text);
  if (trimmed.empty()) {
    line.kind = LineKind::kBlank;
  } else if (trimmed.front() == ';') {
    line.kind = LineKind::kComment;
  } else if (trimmed.front() == '[') {
    const std::string_view inner = trimmed.substr(1);
    line.kind = LineKind::kSection;
    line.name = Trim(inner.substr(0, inner.find(']')));
  } else if (const size_t eq = text.find('='); eq != std::string_view::npos) {
    line.name = Trim(text.substr(0, eq));
    if (!line.name.empty()) {
      line.kind = LineKind::kKey;
      const size_t start = text.find_first_not_of(" \t", eq + 1);
      line.valueStart = start == std::string_view::npos ? text.size() : start;
      line.value = Trim(text.substr(eq + 1));
    }
  }
  return line;
}

// Walks the lines of a file's content; each line comes without its LF and
// without one CR before it.
class LineReader {
 public:
  explicit LineReader(std::string_view content) : rest_(content) {}

  bool Next(std::string_view* line) {
    if (rest_.empty()) return false;
    const size_t lf = rest_.find('\n');
    std::string_view text = rest_.substr(0, lf);
    rest_.remove_prefix(lf == std::string_view::npos ? rest_.size() : lf + 1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    *line = text;
    return true;
  }

 private:
  std::string_view rest_;
};

// The whole content of a regular file; false when it cannot be read
// (missing, not a regular file, no permission).
bool ReadWholeFile(const char* path, std::string* content);
// True when `path` names nothing at all (as opposed to something unreadable).
bool PathIsAbsent(const char* path);
// Replaces the file by `content` through a temporary file beside it and a
// rename, so that a failure leaves the old file as it was.
bool ReplaceFile(const char* path, std::string_view content);

}  // namespace platform::profile
