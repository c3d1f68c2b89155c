// A SQLite connection with the flatfile extension loaded through
// sqlite3_load_extension, over a temporary directory that holds copies of
// the example tables; queries return their rows as text ("NULL" for NULL).
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "orm/host_api.h"
#include "temp_dir.h"

namespace testing_support {

using Rows = std::vector<std::vector<std::string>>;

class SqlFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"customers.txt", "customers.sch", "orders.txt", "orders.sch"})
      std::filesystem::copy_file(std::string(ORM_EXAMPLES) + "/" + name, dir_.File(name));
    db_ = Connect();
    ASSERT_NE(db_, nullptr);
  }
  void TearDown() override {
    if (db_ != nullptr) sqlite3_close(db_);
  }

  // A new connection with the extension loaded.
  static sqlite3* Connect() {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) return nullptr;
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 1, nullptr);
    char* error = nullptr;
    if (sqlite3_load_extension(db, ORM_LIB_DIR "/libflatfile", nullptr, &error) != SQLITE_OK) {
      ADD_FAILURE() << (error != nullptr ? error : "load failed");
      sqlite3_free(error);
      sqlite3_close(db);
      return nullptr;
    }
    return db;
  }

  // Runs `sql`; on failure returns false with SQLite's message in `error`.
  static bool Run(sqlite3* db, const std::string& sql, Rows* rows, std::string* error) {
    rows->clear();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = sql.c_str();
    while (*tail != '\0') {
      if (sqlite3_prepare_v2(db, tail, -1, &stmt, &tail) != SQLITE_OK) {
        *error = sqlite3_errmsg(db);
        return false;
      }
      if (stmt == nullptr) break;
      int rc;
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
          row.emplace_back(text != nullptr ? text : "NULL");
        }
        rows->push_back(std::move(row));
      }
      sqlite3_finalize(stmt);
      if (rc != SQLITE_DONE) {
        *error = sqlite3_errmsg(db);
        return false;
      }
    }
    return true;
  }

  Rows Query(const std::string& sql) {
    Rows rows;
    std::string error;
    EXPECT_TRUE(Run(db_, sql, &rows, &error)) << sql << ": " << error;
    return rows;
  }
  // The error message of a statement that must fail.
  std::string Failure(const std::string& sql) {
    Rows rows;
    std::string error;
    EXPECT_FALSE(Run(db_, sql, &rows, &error)) << sql << " succeeded";
    return error;
  }
  void Exec(const std::string& sql) { Query(sql); }

  // CREATE VIRTUAL TABLE name USING flatfile('<dir>/file', options).
  void Table(const std::string& name, const std::string& file, const std::string& options = "") {
    Exec("CREATE VIRTUAL TABLE " + name + " USING flatfile('" + dir_.File(file) + "'" +
         (options.empty() ? "" : ", " + options) + ")");
  }

  TempDir dir_;
  sqlite3* db_ = nullptr;
};

}  // namespace testing_support
