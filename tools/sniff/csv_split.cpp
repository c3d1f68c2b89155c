// Records and fields of a text (see csv_split.h).
#include "csv_split.h"

namespace sniff {
namespace {

bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

// The length of the line end at `at` (CR LF, CR or LF), 0 when none.
size_t LineEndAt(std::string_view text, size_t at) {
  if (at >= text.size()) return 0;
  if (text[at] == '\n') return 1;
  if (text[at] != '\r') return 0;
  return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
}

}  // namespace

std::vector<SplitRecord> SplitRecords(std::string_view text, const SplitRules& rules, size_t limit) {
  std::vector<SplitRecord> records;
  size_t i = 0;
  while (i < text.size() && (limit == 0 || records.size() < limit)) {
    SplitRecord record;
    const size_t start = i;
    for (;;) {
      std::string field;
      bool quoted = false;
      if (rules.delimiter != 0 && i < text.size() && text[i] == rules.delimiter) {
        quoted = true;
        for (++i; i < text.size(); ++i) {
          const char c = text[i];
          if (c != rules.delimiter) {
            field += c;
          } else if (i + 1 < text.size() && text[i + 1] == rules.delimiter) {
            field += c;
            if (!rules.csv) field += c;  // the flat dialect keeps them doubled
            ++i;
          } else {
            ++i;
            break;
          }
        }
      }
      while (i < text.size() && !IsLineEnd(text[i]) && (rules.separator == 0 || text[i] != rules.separator))
        field += text[i++];
      if (!rules.csv) {
        // The flat dialect: blanks around a text are not kept.
        const size_t first = field.find_first_not_of(' ');
        field = first == std::string::npos ? std::string()
                                           : field.substr(first, field.find_last_not_of(' ') - first + 1);
      }
      record.fields.push_back(std::move(field));
      record.quoted.push_back(quoted);
      if (i < text.size() && rules.separator != 0 && text[i] == rules.separator) {
        ++i;
        continue;
      }
      break;
    }
    record.rawLength = i - start;
    i += LineEndAt(text, i);
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace sniff
