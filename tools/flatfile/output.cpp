// The row writers.
#include "output.h"

#include <cwchar>

#include "value.h"

namespace tool {
namespace {

// Decodes one UTF-8 sequence at text[i]; returns its length (1 for a byte
// that starts no valid sequence) and the code point in `cp` (-1 if invalid).
size_t Decode(const std::string& text, size_t i, int32_t* cp) {
  // The cast to unsigned keeps bytes from 0x80 up from turning negative, which would spoil the
  // comparisons and shifts.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b = byte(i);
  // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A continuation byte
  // such as 0xA9 matches none and gives 0.
  size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > text.size()) {
    *cp = -1;
    return 1;
  }
  // The mask keeps the lead byte's payload: for C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 is
  // 0xE9, "é". A single byte is taken whole, since the mask would strip a bit from "A".
  int32_t v = n == 1 ? b : b & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      *cp = -1;
      return 1;
    }
    v = (v << 6) | (byte(i + k) & 0x3F);
  }
  *cp = v;
  return n;
}

// An invalid byte, passed as -1, counts one column, so damaged text still takes up space in the
// layout.
int CodePointWidth(int32_t cp) {
  if (cp < 0) return 1;
  if (cp == 0) return 0;
  // Combining marks and zero-width characters.
  if ((cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0xFE00 && cp <= 0xFE0F) ||
      (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x20D0 && cp <= 0x20FF))
    return 0;
  // East Asian wide and full-width ranges, and emoji.
  if ((cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF && cp != 0x303F) ||
      (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
      (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1FAFF) ||
      (cp >= 0x20000 && cp <= 0x3FFFD))
    return 2;
  return 1;
}

// Widths are fixed at construction, so rows can be written without knowing later ones. Padding
// counts display columns, not bytes, to keep non-ASCII text aligned.
class Aligned : public RowWriter {
 public:
  Aligned(std::vector<size_t> widths, std::FILE* out) : widths_(std::move(widths)), out_(out) {}
  void Begin(const std::vector<std::string>& names) override {
    std::vector<Cell> cells;
    for (const auto& n : names) cells.push_back({n, false});
    // The header goes through Row, so a long field name is cut like any value.
    Row(cells);
    std::string rule;
    for (size_t i = 0; i < widths_.size(); ++i) {
      rule.append(widths_[i], '-');
      if (i + 1 < widths_.size()) rule += "  ";
    }
    std::fprintf(out_, "%s\n", rule.c_str());
  }
  void Row(const std::vector<Cell>& cells) override {
    line_.clear();
    for (size_t i = 0; i < cells.size() && i < widths_.size(); ++i) {
      std::string text = cells[i].text;
      size_t width = DisplayWidth(text);
      if (width > widths_[i]) {
        text = Cut(text, widths_[i]);
        // Measured again because a wide character may not fit: "日本" cut to 3 columns keeps one
        // character plus the "…", but cut to 2 leaves only the "…", one column. The width never
        // exceeds the column here, so the subtraction below cannot wrap.
        width = DisplayWidth(text);
      }
      const size_t pad = widths_[i] - width;
      const bool last = i + 1 == cells.size();
      if (cells[i].right) line_.append(pad, ' ');
      line_ += text;
      // The last cell gets no padding when left-aligned, so lines do not end in blanks.
      if (!cells[i].right && !last) line_.append(pad, ' ');
      if (!last) line_ += "  ";
    }
    line_ += '\n';
    std::fwrite(line_.data(), 1, line_.size(), out_);
  }

 private:
  // The longest start of `text` that fits `width` columns with a "…" after it.
  static std::string Cut(const std::string& text, size_t width) {
    // Without this, width - 1 would wrap to a huge number and nothing would be cut.
    if (width == 0) return {};
    std::string out;
    size_t used = 0;
    for (size_t i = 0; i < text.size();) {
      int32_t cp = 0;
      const size_t n = Decode(text, i, &cp);
      const size_t w = static_cast<size_t>(CodePointWidth(cp));
      // One column is reserved for the "…": "abcdef" at width 4 becomes "abc…". Whole sequences
      // are copied, so no character is split.
      if (used + w > width - 1) break;
      out.append(text, i, n);
      used += w;
      i += n;
    }
    return out + "\xE2\x80\xA6";
  }
  std::vector<size_t> widths_;
  std::FILE* out_;
  std::string line_;
};

class Csv : public RowWriter {
 public:
  Csv(char separator, bool header, std::FILE* out) : separator_(separator), header_(header), out_(out) {}
  void Begin(const std::vector<std::string>& names) override {
    if (!header_) return;
    std::vector<Cell> cells;
    for (const auto& n : names) cells.push_back({n, false});
    Row(cells);
  }
  void Row(const std::vector<Cell>& cells) override {
    line_.clear();
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) line_ += separator_;
      line_ += CsvField(cells[i].text, separator_);
    }
    // RFC 4180 ends records with CR LF, whatever the platform.
    line_ += "\r\n";
    std::fwrite(line_.data(), 1, line_.size(), out_);
  }

 private:
  char separator_;
  bool header_;
  std::FILE* out_;
  std::string line_;
};

class Tsv : public RowWriter {
 public:
  explicit Tsv(std::FILE* out) : out_(out) {}
  void Begin(const std::vector<std::string>& names) override {
    std::vector<Cell> cells;
    for (const auto& n : names) cells.push_back({n, false});
    Row(cells);
  }
  void Row(const std::vector<Cell>& cells) override {
    line_.clear();
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) line_ += '\t';
      for (char c : cells[i].text) {
        switch (c) {
          case '\t':
            line_ += "\\t";
            break;
          case '\n':
            line_ += "\\n";
            break;
          case '\r':
            line_ += "\\r";
            break;
          // Backslash is doubled so that a real tab, written \t, differs from a backslash followed
          // by t, written \\t.
          case '\\':
            line_ += "\\\\";
            break;
          default:
            line_ += c;
        }
      }
    }
    line_ += '\n';
    std::fwrite(line_.data(), 1, line_.size(), out_);
  }

 private:
  std::FILE* out_;
  std::string line_;
};

// Begin must come first, as it stores the keys that Row pairs with cells by position; a row may
// not have more cells than there were names. End closes the array.
class Json : public RowWriter {
 public:
  explicit Json(std::FILE* out) : out_(out) {}
  bool wantsJson() const override { return true; }
  void Begin(const std::vector<std::string>& names) override {
    for (const auto& n : names) keys_.push_back(JsonString(n));
    std::fputs("[", out_);
  }
  void Row(const std::vector<Cell>& cells) override {
    // The comma is written before each row but the first, because a row cannot know whether
    // another follows.
    line_ = rows_++ == 0 ? "\n  {" : ",\n  {";
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) line_ += ", ";
      // The cell text goes in unquoted, so the caller must supply a valid JSON literal.
      line_ += keys_[i] + ": " + cells[i].text;
    }
    line_ += "}";
    std::fwrite(line_.data(), 1, line_.size(), out_);
  }
  // With no rows the output is "[]" on one line.
  void End() override { std::fputs(rows_ == 0 ? "]\n" : "\n]\n", out_); }

 private:
  std::FILE* out_;
  std::vector<std::string> keys_;
  std::string line_;
  size_t rows_ = 0;
};

}  // namespace

size_t DisplayWidth(const std::string& text) {
  size_t width = 0;
  for (size_t i = 0; i < text.size();) {
    int32_t cp = 0;
    i += Decode(text, i, &cp);
    width += static_cast<size_t>(CodePointWidth(cp));
  }
  return width;
}

std::string CsvField(const std::string& text, char separator) {
  // Blanks at either end force quotes, as some readers would trim them.
  bool quote = !text.empty() && (text.front() == ' ' || text.back() == ' ');
  for (char c : text) quote |= c == separator || c == '"' || c == '\r' || c == '\n';
  if (!quote) return text;
  std::string out = "\"";
  for (char c : text) {
    // A quote inside is doubled: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::unique_ptr<RowWriter> AlignedWriter(std::vector<size_t> widths, std::FILE* out) {
  return std::make_unique<Aligned>(std::move(widths), out);
}
std::unique_ptr<RowWriter> CsvWriter(char separator, bool header, std::FILE* out) {
  return std::make_unique<Csv>(separator, header, out);
}
std::unique_ptr<RowWriter> TsvWriter(std::FILE* out) {
  return std::make_unique<Tsv>(out);
}
std::unique_ptr<RowWriter> JsonWriter(std::FILE* out) {
  return std::make_unique<Json>(out);
}

}  // namespace tool
