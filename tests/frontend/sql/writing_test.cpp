// Writing through SQL: a created table filled and read back, a fixed record
// updated in place, and the statements and values that are refused with the
// file left as it was.
#include "orm/result_codes.h"
#include "orm/tables.h"
#include "sql_fixture.h"

namespace {

using testing_support::Rows;

// Checks the bytes that INSERT and UPDATE leave in fixed and delimited files, besides what a later
// SELECT returns. Tables are declared over files in the fixture's temporary directory, statements
// run through the SQL connection, and the files are then read raw and compared. The rowid of a
// fixed record is the byte offset just past it, line end included, so the expected rowids and the
// patched offsets follow from the record length.
class SqlWriting : public testing_support::SqlFixture {};

TEST_F(SqlWriting, CreatedTableTakesInsertsAndReadsBack) {
  Table("n", "new.txt", "columns='ID long(6), NAME char(10), AMOUNT float(8,2), DAY date(10), OK bool(1)'");
  EXPECT_EQ(Query("SELECT count(*) FROM n"), Rows{{"0"}});
  Exec("INSERT INTO n VALUES (1, 'first', 12.5, '2024-02-29', 1)");
  Exec("INSERT INTO n(ID, NAME) VALUES (-20, 'second')");
  // A record is 6+10+8+10+1 = 35 bytes plus CR and LF, so the first ends at 37 and the second at
  // 74.
  EXPECT_EQ(Query("SELECT last_insert_rowid()"), Rows{{"74"}});
  // The columns left out of the second insert stay blank: 4 bytes to fill up NAME, then 8+10+1,
  // which makes 23.
  EXPECT_EQ(dir_.Read("new.txt"), std::string("     1first        12.5002/29/2024T\r\n") + "   -20second" +
                                      std::string(23, ' ') + "\r\n\x1A");
  // AMOUNT starts at 16, after the 6 bytes of ID and the 10 of NAME.
  EXPECT_NE(dir_.Read("new.sch").find("Field3=AMOUNT,Float,08,02,16"), std::string::npos)
      << dir_.Read("new.sch");
  sqlite3_close(db_);
  // TearDown closes what is not null, so this prevents a second close if an ASSERT below returns
  // early.
  db_ = nullptr;
  // The plain driver, as the engine drives it, reads what SQL wrote.
  orm::DriverObject* driver = nullptr;
  orm::EngineDatabase* database = nullptr;
  ASSERT_EQ(EngHostDriverLoad(ORM_LIB_DIR "/libormflt01.so", &driver), orm::kOk);
  ASSERT_EQ(EngHostDatabaseOpen(dir_.path().c_str(), &database), orm::kOk);
  orm::CursorObject* cursor = nullptr;
  ASSERT_EQ(driver->ops->openTable(driver, database, dir_.File("new.txt").c_str(), "FLATFILE", nullptr,
                                   nullptr, 0, 1, 1, 2, 0, &cursor),
            orm::kOk);
  std::vector<std::string> names;
  char record[64] = {}, value[16] = {};
  // Any result but kOk ends the loop, so a read error shows as missing names in the comparison
  // below.
  while (cursor->ops->nextRecord(cursor, 0, record, nullptr) == orm::kOk) {
    uint16_t blank = 0;
    // Fields count from 1, so 2 is NAME; its 10 characters and a closing NUL fit into value.
    ASSERT_EQ(cursor->ops->getField(cursor, 2, record, value, &blank), orm::kOk);
    names.emplace_back(value);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"first", "second"}));
  // The cursor is closed while the database and the driver it was opened with still exist.
  EXPECT_EQ(cursor->ops->close(cursor), orm::kOk);
  EngHostDatabaseClose(database);
  EXPECT_EQ(EngHostDriverUnload(driver), orm::kOk);

  db_ = Connect();
  Table("n", "new.txt");
  EXPECT_EQ(Query("SELECT rowid, * FROM n"), (Rows{{"37", "1", "first", "12.5", "2024-02-29", "1"},
                                                   {"74", "-20", "second", "NULL", "NULL", "NULL"}}));
}

TEST_F(SqlWriting, UpdateRewritesOneFixedRecordInPlace) {
  const std::string before = dir_.Read("customers.txt");
  Table("c", "customers.txt");
  Exec("UPDATE c SET CITY = 'Cambridge', BALANCE = BALANCE + 1 WHERE CUSTNO = 4");
  const std::string after = dir_.Read("customers.txt");
  // The line is rewritten in place; the write back adds the end mark.
  std::string expected = before + "\x1A";
  // Records are 64 bytes, so CUSTNO 4 begins at 192, and CITY lies 26 further, after CUSTNO (6)
  // and NAME (20). The 25 bytes are CITY padded to 15 and BALANCE right-aligned in 10.
  expected.replace(192 + 26, 25, "Cambridge            1.00");
  EXPECT_EQ(after, expected);
  EXPECT_EQ(Query("SELECT NAME, CITY, BALANCE, BORN FROM c WHERE rowid = 256"),
            (Rows{{"Alan Turing", "Cambridge", "1.0", "1912-06-23"}}));
}

TEST_F(SqlWriting, RefusedStatementsLeaveTheFiles) {
  dir_.Write("plain.txt", "a;b\r\n");
  Table("c", "customers.txt");
  Table("o", "orders.txt");
  Table("p", "plain.txt", "separator=;");
  struct Case {
    const char* sql;
    // Text the error must contain; empty for a statement that succeeds but matches no record.
    const char* message;
  };
  // The values fail for different reasons: 100000 has six digits, as many as the field holds, but
  // is out of range; the name has 25 characters for 20; the CR LF would break one record into two;
  // x;y contains the separator of a table declared without a delimiter.
  const Case cases[] = {
      {"DELETE FROM c WHERE CUSTNO = 1", "DELETE is not possible"},
      {"UPDATE o SET AMOUNT = 1", "UPDATE is not possible on a delimited table"},
      {"UPDATE c SET rowid = 1 WHERE CUSTNO = 1", "the rowid cannot change"},
      {"UPDATE c SET CITY = 'x' WHERE rowid = 63", ""},  // between a CR and its LF: no record
      {"INSERT INTO c(rowid, CUSTNO) VALUES (5, 1)", "a rowid cannot be given"},
      {"INSERT INTO c(CUSTNO, NAME) VALUES (11, 'a name longer than twenty')",
       "column NAME: the text has 25"},
      {"INSERT INTO c(CUSTNO) VALUES (100000)", "column CUSTNO: 100000 is out of the range"},
      {"INSERT INTO c(CUSTNO) VALUES (1.5)", "column CUSTNO: '1.5' is not an integer"},
      {"INSERT INTO c(CUSTNO, BORN) VALUES (11, 'yesterday')", "column BORN: 'yesterday' is not a date"},
      {"INSERT INTO c(CUSTNO, BORN) VALUES (11, '2023-02-30')", "column BORN"},
      {"INSERT INTO c(CUSTNO, ACTIVE) VALUES (11, 'maybe')", "column ACTIVE"},
      {"INSERT INTO c(CUSTNO, BALANCE) VALUES (11, 'much')", "column BALANCE: 'much' is not a number"},
      {"INSERT INTO c(CUSTNO, NAME) VALUES (11, 'two' || char(13, 10) || 'lines')", "column NAME"},
      {"UPDATE c SET CUSTNO = 123456 WHERE CUSTNO = 1", "column CUSTNO"},
      {"INSERT INTO o(ORDERNO, AMOUNT) VALUES (1, 123456789012)", "column AMOUNT"},
      {"INSERT INTO p VALUES ('x;y', 'z')", "column FIELD1"},
  };
  const std::string customers = dir_.Read("customers.txt"), orders = dir_.Read("orders.txt");
  for (const Case& c : cases) {
    if (*c.message == '\0') {
      Exec(c.sql);
      continue;
    }
    const std::string error = Failure(c.sql);
    EXPECT_NE(error.find(c.message), std::string::npos) << c.sql << ": " << error;
  }
  // Compared after the whole list, so a write by any one of the cases shows up here.
  EXPECT_EQ(dir_.Read("customers.txt"), customers);
  EXPECT_EQ(dir_.Read("orders.txt"), orders);
  EXPECT_EQ(dir_.Read("plain.txt"), "a;b\r\n");
}

TEST_F(SqlWriting, TransactionAppendsAtCommit) {
  Table("o", "orders.txt");
  Exec("BEGIN");
  Exec("INSERT INTO o VALUES (1005, 2, 'Analytical engine', 99.5, '1837-01-01')");
  Exec("INSERT INTO o VALUES (1006, 4, 'Bombe', 1, '1940-03-18')");
  Exec("COMMIT");
  const std::string text = dir_.Read("orders.txt");
  // The two lines must be adjacent and in insertion order. 1837 keeps four digits while 1940 is
  // shortened to 40, and 99.5 and 1 get the two decimals of AMOUNT.
  EXPECT_NE(text.find("1005,2,\"Analytical engine\",99.50,01/01/1837\r\n1006,4,\"Bombe\",1.00,03/18/40\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(Query("SELECT ITEM FROM o WHERE ORDERNO > 1004"), (Rows{{"Analytical engine"}, {"Bombe"}}));
}

}  // namespace
