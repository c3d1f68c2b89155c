// End to end through the sqlite3 shell as a process, with no environment
// variables: .load the extension, join, filter and insert; then the tool
// reads the inserted record back through the driver alone.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "temp_dir.h"

namespace {

// Drives the stock sqlite3 program as a child process and judges the extension by what the shell
// prints and what it leaves on disk. A command's output is collected through a pipe and its exit
// status is dropped, so a failure shows as empty or unexpected text. The test feeds a script to
// the shell, then hands the changed table to the flatfile tool.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  pclose(pipe);
  return out;
}

TEST(SqlShell, LoadJoinFilterInsertThenReadWithTheDriver) {
#ifdef ORM_SANITIZED
  GTEST_SKIP() << "the shell does not carry the sanitizers' runtime";
#endif
  // An absent shell prints nothing here, so the test is skipped, not failed.
  if (Output("command -v sqlite3").empty()) GTEST_SKIP() << "no sqlite3 shell";
  testing_support::TempDir dir;
  for (const char* name : {"customers.txt", "customers.sch", "orders.txt", "orders.sch"})
    std::filesystem::copy_file(std::string(ORM_EXAMPLES) + "/" + name, dir.File(name));
  dir.Write("script.sql",
            ".load " ORM_LIB_DIR
            "/libflatfile\n"
            "CREATE VIRTUAL TABLE c USING flatfile('customers.txt');\n"
            "CREATE VIRTUAL TABLE o USING flatfile('orders.txt');\n"
            "SELECT c.NAME || '|' || o.ITEM FROM c JOIN o USING (CUSTNO) WHERE o.AMOUNT > 100;\n"
            "INSERT INTO c VALUES (11, 'Ken Thompson', 'Murray Hill', 12.5, 1, '1943-02-04');\n"
            "SELECT count(*) FROM c WHERE CITY = 'Murray Hill';\n");
  // With -bail the script ends at its first error, and 2>&1 puts the message into the compared
  // text.
  const std::string out =
      Output("cd " + dir.path() + " && env -i PATH=/usr/bin:/bin sqlite3 -bail :memory: < script.sql 2>&1");
  // The orders of 7.25 and 12.50 fall under the filter; the last line counts the inserted
  // customer.
  EXPECT_EQ(out, "Ada Lovelace|Difference engine, model 2\nMargaret Hamilton|Rope memory, 72 KB\n1\n");
  const std::string shown =
      Output(std::string(ORM_BIN_DIR) + "/flatfile show " + dir.File("customers.txt") + " 2>&1");
  EXPECT_NE(shown.find("Ken Thompson"), std::string::npos) << shown;
  EXPECT_NE(shown.find("1943-02-04"), std::string::npos) << shown;
}

}  // namespace
