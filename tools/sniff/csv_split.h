// Splitting a text into records and fields for the sniffer: the CSV rules
// the driver's CSV dialect reads by (a line end inside a delimited field
// belongs to it; doubled delimiters are one), and the flat dialect,
// whose delimited fields keep doubled delimiters and whose texts lose their
// blanks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sniff {

struct SplitRules {
  char separator = 0;  // 0: a record is one field
  char delimiter = 0;  // 0: none
  bool csv = true;
};

struct SplitRecord {
  std::vector<std::string> fields;
  std::vector<bool> quoted;
  size_t rawLength = 0;  // bytes of the record's text, line end left out
};

// Splits `text` into records from `at` on; stops after `limit` records
// (0: all). Empty lines are records of one empty field.
std::vector<SplitRecord> SplitRecords(std::string_view text, const SplitRules& rules, size_t limit = 0);

}  // namespace sniff
