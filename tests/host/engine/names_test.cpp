// The name services, as tables of cases.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine_test.h"

namespace enginetest {
namespace {

using NamesTest = EngineTest;

// Runs the file-name services over tables of paths and compares the text left in the caller's
// buffer. The 82-byte buffers hold the longest accepted result, 81 characters, and its NUL. An
// extension is looked for only after the last slash, so the dot in "data.v1/CUSTOMER" stays.
// Results written over their own input and refusals are covered as well.
TEST_F(NamesTest, SetExtension) {
  struct Case {
    const char* path;
    const char* extension;
    const char* expected;
  } cases[] = {
      {"CUSTOMER", "txt", "CUSTOMER.txt"},
      {"CUSTOMER.DAT", "sch", "CUSTOMER.sch"},
      {"data.v1/CUSTOMER", "txt", "data.v1/CUSTOMER.txt"},
      {"/a/b/orders.txt", "sch", "/a/b/orders.sch"},
      {"x.tar.gz", "sch", "x.tar.sch"},
      {"dir/", "txt", "dir/.txt"},
      {"", "txt", ".txt"},
  };
  for (const Case& c : cases) {
    char dest[82];
    EXPECT_EQ(EngSetExtension(dest, c.path, c.extension), orm::kOk) << c.path;
    EXPECT_STREQ(dest, c.expected) << c.path;
    char inPlace[82];
    // Source and destination are one buffer here, so the service must not overwrite path text it
    // still needs to read.
    std::strcpy(inPlace, c.path);
    EXPECT_EQ(EngSetExtension(inPlace, inPlace, c.extension), orm::kOk);
    EXPECT_STREQ(inPlace, c.expected) << c.path << " in place";
  }
}

TEST_F(NamesTest, SetExtensionRefusesResultsOver81Characters) {
  std::string fits(77, 'p');  // 77 + ".txt" = 81
  char dest[82];
  EXPECT_EQ(EngSetExtension(dest, fits.c_str(), "txt"), orm::kOk);
  EXPECT_EQ(std::strlen(dest), 81u);
  // 78 + ".txt" = 82 characters, one too many. The marker text shows that the refusal leaves dest
  // alone.
  std::string over(78, 'p');
  std::strcpy(dest, "untouched");
  EXPECT_EQ(EngSetExtension(dest, over.c_str(), "txt"), orm::kEngNameTooLong);
  EXPECT_STREQ(dest, "untouched");
  // Only the result counts: a long extension replaced by a short one fits.
  std::string longExtension = std::string(70, 'p') + "." + std::string(14, 'e');
  // The input has 70 + 1 + 14 = 85 characters, itself over the limit, but the result has only 74.
  EXPECT_EQ(EngSetExtension(dest, longExtension.c_str(), "sch"), orm::kOk);
  EXPECT_EQ(std::string(dest), std::string(70, 'p') + ".sch");
}

TEST_F(NamesTest, BaseName) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"CUSTOMER", "CUSTOMER"},
      {"CUSTOMER.TXT", "CUSTOMER"},
      {"/tmp/x/orders.txt", "orders"},
      {"data.v1/CUSTOMER", "CUSTOMER"},
      {"a/b.c.txt", "b.c"},
      {"dir/", ""},
      {"/", ""},
  };
  for (const Case& c : cases) {
    char dest[82];
    EXPECT_EQ(EngBaseName(dest, c.path), orm::kOk) << c.path;
    EXPECT_STREQ(dest, c.expected) << c.path;
  }
}

TEST_F(NamesTest, NormalizeUpperCasesAsciiOnly) {
  // The bytes above 0x7F must come through unchanged, while the t between them is raised.
  char name[] = "orders_2024-\xe9t\xe9.Sch";
  EXPECT_EQ(EngNormalizeName(name), orm::kOk);
  EXPECT_STREQ(name, "ORDERS_2024-\xe9T\xe9.SCH");
}

}  // namespace
}  // namespace enginetest
