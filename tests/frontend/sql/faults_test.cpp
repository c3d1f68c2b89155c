// Allocation and file failures injected in the engine while SQL scans and
// inserts: each reaches SQL as an error, nothing the engine allocated is
// left behind, and no record is lost or written twice.
#include "orm/result_codes.h"
#include "sql_fixture.h"

namespace {

using testing_support::Rows;

class SqlFaults : public testing_support::SqlFixture {
 protected:
  // Runs `sql` with allocation n failing, n = 0, 1, ..., until it succeeds;
  // every failed attempt must be an error, and there must be one at least.
  // Returns the rows of the success.
  Rows SweepAllocations(const std::string& sql) {
    for (int32_t failAt = 0; failAt < 200; ++failAt) {
      Rows rows;
      std::string error;
      EngHostFailAlloc(failAt);
      const bool ok = Run(db_, sql, &rows, &error);
      EngHostFailAlloc(-1);
      if (ok) {
        EXPECT_GT(failAt, 0) << sql << ": no allocation to fail";
        return rows;
      }
      EXPECT_NE(error.find("out of memory"), std::string::npos) << sql << ": " << error;
    }
    ADD_FAILURE() << sql << " never succeeded";
    return {};
  }
};

TEST_F(SqlFaults, AllocationFailuresDuringAScan) {
  Table("c", "customers.txt");
  Table("o", "orders.txt");
  const int32_t live = EngHostLiveBlocks();
  EXPECT_EQ(SweepAllocations("SELECT count(*), sum(BALANCE) FROM c WHERE CITY = 'London'"),
            (Rows{{"2", "1175.25"}}));
  EXPECT_EQ(SweepAllocations("SELECT sum(AMOUNT) FROM o ORDER BY rowid DESC"), (Rows{{"5489.75"}}));
  // Comparisons on a delimited table, chosen by a second cursor.
  EXPECT_EQ(SweepAllocations("SELECT count(*), sum(AMOUNT) FROM o WHERE ITEM >= 'R'"),
            (Rows{{"2", "5127.25"}}));
  EXPECT_EQ(
      SweepAllocations(
          "SELECT group_concat(ORDERNO) FROM (SELECT ORDERNO FROM o WHERE ITEM < 'R' ORDER BY rowid DESC)"),
      (Rows{{"1002,1001"}}));
  EXPECT_EQ(EngHostLiveBlocks(), live);
}

TEST_F(SqlFaults, AllocationFailuresDuringAnInsert) {
  Table("c", "customers.txt");
  Table("o", "orders.txt");
  const int32_t live = EngHostLiveBlocks();
  SweepAllocations("INSERT INTO c(CUSTNO, NAME) VALUES (11, 'Ken Thompson')");
  SweepAllocations("INSERT INTO o(ORDERNO, ITEM) VALUES (1005, 'Unix')");
  EXPECT_EQ(EngHostLiveBlocks(), live);
  EXPECT_EQ(Query("SELECT count(*), max(CUSTNO) FROM c"), (Rows{{"11", "11"}}));
  EXPECT_EQ(Query("SELECT count(*), max(ORDERNO) FROM o"), (Rows{{"5", "1005"}}));
}

TEST_F(SqlFaults, ReadFailureReachesSqlWithTheFile) {
  Table("c", "customers.txt");
  EngHostFailFileIo(kFailRead, 0);
  const std::string error = Failure("SELECT * FROM c");
  EngHostFailFileIo(kFailRead, -1);
  EXPECT_NE(error.find(dir_.File("customers.txt")), std::string::npos) << error;
  EXPECT_NE(error.find(orm::ResultText(orm::kReadFailed)), std::string::npos) << error;
  EXPECT_EQ(Query("SELECT count(*) FROM c"), Rows{{"10"}});
}

// A read failing under the cursor that chooses a delimited table's rows:
// the record is read again and compared in the module, or the statement
// fails; the rows are never other than without the failure.
TEST_F(SqlFaults, ReadFailuresWhileChoosingRows) {
  std::string data;
  for (int i = 0; i < 3000; ++i)
    data += std::to_string(i) + ",\"" + (i % 3 == 0 ? "Rome" : "Paris") + "\"\r\n";
  dir_.Write("towns.txt", data);
  dir_.Write("towns.sch",
             "[TOWNS]\r\nFiletype=Delimited\r\nDelimiter=\"\r\nSeparator=,\r\nField1=N,Long,6,0,0\r\n"
             "Field2=TOWN,Char,8,0,0\r\n");
  EngHostSetCacheBlocks(2);
  Table("t", "towns.txt");
  const struct {
    const char* sql;
    Rows rows;
  } queries[] = {{"SELECT count(*), sum(N) FROM t WHERE TOWN = 'Rome'", {{"1000", "1498500"}}},
                 {"SELECT count(*), sum(N) FROM t WHERE TOWN <> 'Rome'", {{"2000", "3000000"}}},
                 {"SELECT count(*), sum(N) FROM t WHERE TOWN > 'Q'", {{"1000", "1498500"}}}};
  for (const auto& q : queries) {
    EXPECT_EQ(Query(q.sql), q.rows);
    for (int32_t after = 0; after < 40; ++after) {
      Rows rows;
      std::string error;
      EngHostFailFileIo(kFailRead, after);
      const bool ok = Run(db_, q.sql, &rows, &error);
      EngHostFailFileIo(kFailRead, -1);
      if (ok)
        EXPECT_EQ(rows, q.rows) << q.sql << ", read " << after << " failing";
      else
        EXPECT_NE(error.find(orm::ResultText(orm::kReadFailed)), std::string::npos) << error;
    }
  }
  EngHostSetCacheBlocks(64);  // the default
}

TEST_F(SqlFaults, FailedWriteBackIsAnErrorOfTheStatement) {
  Table("c", "customers.txt");
  const std::string before = dir_.Read("customers.txt");
  EngHostFailFileIo(kFailWrite, 0);
  const std::string error = Failure("INSERT INTO c(CUSTNO, NAME) VALUES (11, 'Ken Thompson')");
  EngHostFailFileIo(kFailWrite, -1);
  EXPECT_NE(error.find(dir_.File("customers.txt")), std::string::npos) << error;
  EXPECT_NE(error.find(orm::ResultText(orm::kWriteFailed)), std::string::npos) << error;
  // The records that were there are all there still.
  const std::string after = dir_.Read("customers.txt");
  EXPECT_EQ(after.substr(0, before.size()), before);
  EXPECT_EQ(Query("SELECT count(*) FROM c WHERE CUSTNO <= 10"), Rows{{"10"}});
}

}  // namespace
