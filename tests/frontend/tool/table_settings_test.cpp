// The table type name both front ends make from table settings.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "table_settings.h"

namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

// Turns name and value settings into the single type name that carries them to the driver.
// Settings are applied one by one to a TableSettings, and the name is built from the result at the
// end. It reads FLATFILE, a dash and the delimiter, a dash and the separator, then + words; a
// delimiter not given leaves two dashes together.
std::string TypeName(const Settings& given) {
  flatfile::TableSettings settings;
  for (const auto& [name, value] : given) {
    std::string error;
    EXPECT_TRUE(flatfile::SetTableSetting(name, value, &settings, &error)) << name << ": " << error;
  }
  return flatfile::TableTypeName(settings);
}

// Settings that merely repeat a default leave plain FLATFILE, while header=yes alone brings in the
// comma and +scan. layout=firstline drops +scan, dialect values ignore case, and a whole type name
// wins over the separator beside it.
TEST(TableSettings, TypeNames) {
  const struct {
    Settings given;
    std::string typeName;
  } cases[] = {
      {{}, "FLATFILE"},
      {{{"layout", "firstline"}}, "FLATFILE"},
      {{{"header", "no"}}, "FLATFILE"},
      {{{"separator", ";"}}, "FLATFILE--;+scan"},
      {{{"separator", "\\t"}, {"header", "yes"}}, "FLATFILE--\t+header+scan"},
      {{{"dialect", "csv"}}, "FLATFILE-\"-,+csv+scan"},
      {{{"dialect", "CSV"}, {"delimiter", "'"}, {"layout", "firstline"}}, "FLATFILE-'-,+csv"},
      {{{"header", "yes"}}, "FLATFILE--,+header+scan"},
      {{{"layout", "scan"}}, "FLATFILE--,+scan"},
      {{{"separator", "|"}, {"type", "FLATFILE--;"}}, "FLATFILE--;"},
  };
  for (const auto& c : cases) EXPECT_EQ(TypeName(c.given), c.typeName);
}

TEST(TableSettings, RefusedValuesNameTheSettingAndLeaveTheRest) {
  const struct {
    std::string name, value, error;
  } cases[] = {
      {"separator", "ab", "separator takes one character (or \\t), not 'ab'"},
      {"delimiter", "", "delimiter takes one character (or \\t), not ''"},
      {"dialect", "tsv", "dialect takes csv or flat, not 'tsv'"},
      {"header", "maybe", "header takes yes or no, not 'maybe'"},
      {"layout", "wide", "layout takes scan or firstline, not 'wide'"},
      {"quote", "\"", "unknown setting 'quote'"},
  };
  for (const auto& c : cases) {
    flatfile::TableSettings settings;
    std::string error;
    // A value set beforehand shows that a refusal changes nothing, even when the refused setting
    // is the separator itself.
    ASSERT_TRUE(flatfile::SetTableSetting("separator", ";", &settings, &error));
    EXPECT_FALSE(flatfile::SetTableSetting(c.name, c.value, &settings, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(flatfile::TableTypeName(settings), "FLATFILE--;+scan");
  }
}

}  // namespace
