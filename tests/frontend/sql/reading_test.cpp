// Reading tables through SQL: the example tables joined and aggregated,
// every field type with blanks and unreadable values, rowid lookups,
// backward order, comparisons pushed down as engine filters, tables that
// share a file, and scans from several threads.
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "sql_fixture.h"

namespace {

using testing_support::Rows;

// Queries run through SQLite's virtual tables over files in the fixture's directory, and their
// rows come back as text, with NULL spelled out. Expected values come from literals, from the raw
// file text, or from a second query that must agree: forward against backward order, filtered
// against unfiltered tables. Where the way to the rows matters, EXPLAIN QUERY PLAN is read as
// well, because a full scan could give the same rows as a lookup. The later tests put several
// tables, then several connections, on one file, and end with refused options and a missing file.
class SqlReading : public testing_support::SqlFixture {};

TEST_F(SqlReading, ExampleTablesJoin) {
  Table("c", "customers.txt");
  Table("o", "orders.txt");
  // ORDER BY fixes the row order, which a join does not promise. The commas inside two of the
  // items also show that delimited text is not split at them.
  EXPECT_EQ(Query("SELECT c.NAME, o.ITEM, o.AMOUNT FROM c JOIN o ON c.CUSTNO = o.CUSTNO ORDER BY o.ORDERNO"),
            (Rows{{"Ada Lovelace", "Difference engine, model 2", "350.0"},
                  {"Grace Hopper", "COBOL manual", "12.5"},
                  {"Edsger Dijkstra", "Semaphore", "7.25"},
                  {"Margaret Hamilton", "Rope memory, 72 KB", "5120.0"}}));
}

// The aggregates against sums taken straight from the text of the files.
TEST_F(SqlReading, AggregatesMatchTheText) {
  std::ifstream customers(dir_.File("customers.txt"), std::ios::binary);
  std::string line;
  int count = 0, active = 0;
  double balance = 0;
  // The balance takes columns 41 to 50 and the active flag column 51, so a line of 50 characters
  // or fewer is no customer record and ends the loop.
  while (std::getline(customers, line) && line.size() > 50) {
    ++count;
    const std::string amount = line.substr(41, 10);
    // std::stod throws on a field of blanks, and SQL's sum leaves out NULL, so skipping the blank
    // balance keeps both sides alike.
    if (amount.find_first_not_of(' ') != std::string::npos) balance += std::stod(amount);
    active += line[51] == 'T' ? 1 : 0;
  }
  std::ifstream orders(dir_.File("orders.txt"), std::ios::binary);
  double amounts = 0;
  while (std::getline(orders, line) && line.size() > 10) {
    // The last quote closes the last quoted text, so commas within it do no harm; close + 2 steps
    // over the quote and the separator to the amount.
    const size_t close = line.rfind('"');
    amounts += std::stod(line.substr(close + 2));
  }
  Table("c", "customers.txt");
  Table("o", "orders.txt");
  const Rows rows = Query("SELECT count(*), sum(BALANCE), sum(ACTIVE), count(BALANCE) FROM c");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::stoi(rows[0][0]), count);
  // Both sides add floating-point numbers, and one has passed through text, so they are compared
  // within a tolerance.
  EXPECT_NEAR(std::stod(rows[0][1]), balance, 1e-6);
  EXPECT_EQ(std::stoi(rows[0][2]), active);
  EXPECT_EQ(std::stoi(rows[0][3]), count - 1);  // one balance is blank
  EXPECT_NEAR(std::stod(Query("SELECT sum(AMOUNT) FROM o")[0][0]), amounts, 1e-6);
  // Dates come out year first, so the smallest and largest text are also the earliest and latest
  // date.
  EXPECT_EQ(Query("SELECT min(BORN), max(BORN) FROM c"), (Rows{{"1791-12-26", "1939-11-07"}}));
}

// Every type, a blank record, and values the driver cannot read.
TEST_F(SqlReading, TypesBlanksAndUnreadableValues) {
  // The last three numbers of a field line are width, decimals and offset: Field4=F,Float,07,02,17
  // takes columns 17 to 23, which hold "  12.50" in the first record.
  dir_.Write("kinds.sch",
             "[KINDS]\r\nFiletype=Fixed\r\nField1=T,Char,05,00,00\r\nField2=N,Number,04,00,05\r\n"
             "Field3=L,Long Integer,08,00,09\r\nField4=F,Float,07,02,17\r\nField5=B,Bool,01,00,24\r\n"
             "Field6=D,Date,10,00,25\r\nField7=H,Time,08,00,35\r\nField8=S,TimeStamp,19,00,43\r\n");
  // Fields: T 0-4, N 5-8, L 9-16, F 17-23, B 24, D 25-34, H 35-42, S 43-61.
  dir_.Write("kinds.txt", std::string("ab    -12 1234567  12.50T03/02/200514:05:0903/02/2005 14:05:09\r\n") +
                              std::string(62, ' ') + "\r\n" + "x       7    abc    1.00F13/45/199900:00:00" +
                              std::string(19, ' ') + "\r\n");
  Table("k", "kinds.txt");
  // The log callback below becomes a plain function pointer and can capture nothing, so the list
  // has to be static. It is cleared because a static would keep its messages when the test is
  // repeated in one process.
  static std::vector<std::string> logged;
  logged.clear();
  // SQLite accepts sqlite3_config only while it is shut down, and open connections must be closed
  // before that. The new connection knows no virtual tables, so "k" is made again after Connect.
  sqlite3_close(db_);
  sqlite3_shutdown();
  sqlite3_config(
      SQLITE_CONFIG_LOG,
      +[](void*, int code, const char* message) {
        if (code == SQLITE_WARNING) logged.emplace_back(message);
      },
      nullptr);
  sqlite3_initialize();
  db_ = Connect();
  Table("k", "kinds.txt");
  EXPECT_EQ(Query("SELECT typeof(T), typeof(N), typeof(L), typeof(F), typeof(B), typeof(D), typeof(H), "
                  "typeof(S) FROM k LIMIT 1"),
            (Rows{{"text", "integer", "integer", "real", "integer", "text", "text", "text"}}));
  // In the third record "abc" in L and 13/45/1999 in D are the two unreadable values. Its
  // timestamp is only blank, which gives NULL too but is not counted, just as the blank second
  // record counts 0. 03/02/2005 reads as 2005-03-02, month first.
  EXPECT_EQ(Query("SELECT *, _unreadable FROM k"),
            (Rows{{"ab", "-12", "1234567", "12.5", "1", "2005-03-02", "14:05:09", "2005-03-02 14:05:09", "0"},
                  {"NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "0"},
                  {"x", "7", "NULL", "1.0", "0", "NULL", "00:00:00", "NULL", "2"}}));
  ASSERT_FALSE(logged.empty());
  // The warning sums up the scan, with the number of values and the file, so the last message is
  // the one to look at.
  EXPECT_NE(logged.back().find("2 unreadable values"), std::string::npos) << logged.back();
  EXPECT_NE(logged.back().find(dir_.File("kinds.txt")), std::string::npos) << logged.back();
  sqlite3_close(db_);
  // The handle has just been closed; null keeps it from being used again.
  db_ = nullptr;
  sqlite3_shutdown();
  // The callback is taken out under the same shutdown rule, so later tests do not log into this
  // list.
  sqlite3_config(SQLITE_CONFIG_LOG, nullptr, nullptr);
  sqlite3_initialize();
}

TEST_F(SqlReading, RowidIsTheRecordsPlace) {
  Table("c", "customers.txt");
  const Rows all = Query("SELECT rowid, NAME FROM c");
  ASSERT_EQ(all.size(), 10u);
  // A rowid is the byte position where the record's line ends, not where it starts, so the first
  // record has 64 and not 0.
  EXPECT_EQ(all[0][0], "64");  // the end of the first line
  for (const auto& row : all)
    EXPECT_EQ(Query("SELECT rowid, NAME FROM c WHERE rowid = " + row[0]), Rows{row});
  // 63 and 65 miss the first record by one byte, and 30 lies inside it: a lookup must not slip to
  // a neighbouring record. Zero, negative, too large and non-numeric values must give no rows
  // rather than an error.
  for (const char* rowid : {"0", "-64", "30", "63", "65", "641", "100000", "'x'"})
    EXPECT_TRUE(Query(std::string("SELECT * FROM c WHERE rowid = ") + rowid).empty()) << rowid;
  const Rows plan = Query("EXPLAIN QUERY PLAN SELECT * FROM c WHERE rowid = 128");
  // SQLite prints the index number chosen by the virtual table in the plan; 1 is the rowid lookup,
  // so this tells it from a scan with the same result.
  EXPECT_NE(plan[0].back().find("INDEX 1"), std::string::npos) << plan[0].back();
}

TEST_F(SqlReading, DescendingRowidReadsBackward) {
  Table("c", "customers.txt");
  Table("o", "orders.txt");
  for (const char* table : {"c", "o"}) {
    // The orders are delimited, so their lines differ in length and a backward step cannot just
    // subtract a fixed size, as it could for fixed-width records.
    Rows forward = Query(std::string("SELECT rowid, * FROM ") + table);
    std::reverse(forward.begin(), forward.end());
    EXPECT_EQ(Query(std::string("SELECT rowid, * FROM ") + table + " ORDER BY rowid DESC"), forward);
    // LIMIT 2 stops the scan early, so the cursor must start at the last record and be able to
    // close before reaching the first.
    EXPECT_EQ(Query(std::string("SELECT rowid, * FROM ") + table + " ORDER BY rowid DESC LIMIT 2"),
              Rows(forward.begin(), forward.begin() + 2));
  }
  // SQLite names a temporary B-tree in the plan when it has to sort the rows itself. Its absence
  // shows that the table promises rowid order in both directions.
  for (const Rows& plan : {Query("EXPLAIN QUERY PLAN SELECT * FROM c ORDER BY rowid DESC"),
                           Query("EXPLAIN QUERY PLAN SELECT * FROM c ORDER BY rowid")})
    for (const auto& step : plan)
      EXPECT_EQ(step.back().find("TEMP B-TREE"), std::string::npos) << step.back();
}

// Each query gives the same rows with and without engine filters, on text
// with blank fields, leading blanks and bytes above 127; on delimited
// tables of both dialects also on texts longer than their field, with
// delimiters, separators, line ends and trailing blanks inside delimiters,
// beside values that a record rebuilt from its values would not keep (more
// decimals than the field has, a date that cannot be read).
TEST_F(SqlReading, PushedDownComparisonsGiveTheSameRows) {
  // The schema text leaves out the section line; the loop below puts the table's name in front as
  // "[name]".
  struct Words {
    const char* name;
    const char* schema;
    const char* data;
  };
  // N differs in every record of a table, so a mismatch shows which record was wrongly kept or
  // dropped.
  const Words tables[] = {
      {"fixed", "Filetype=Fixed\r\nField1=W,Char,06,00,00\r\nField2=N,Number,03,00,06\r\n",
       "apple   1\r\n        2\r\n apple  3\r\nApple   4\r\nappl    5\r\nbanana  6\r\n"
       "\xC3\xA9t\xC3\xA9  7\r\napple   8\r\n"},
      {"flat",
       "Filetype=Delimited\r\nDelimiter=\"\r\nSeparator=,\r\nField1=W,Char,6,0,0\r\nField2=N,Number,3,0,0\r\n"
       "Field3=F,Float,8,2,0\r\nField4=D,Date,10,0,0\r\n",
       "\"apple\",1,1.2345,12/25/2026\r\n,2,,\r\n\" apple\",3,,99/99/9999\r\nApple,4,,\r\n"
       "\"appl\",5,,\r\n  \"banana\",6,,\r\n\"\xC3\xA9t\xC3\xA9\",7,,\r\n\"apple  \",8,,\r\n"
       "\"applesauce\",9,,\r\n\"a,b\",10,,\r\n\"a\"\"b\",11,,\r\napple\",12,,\r\n\"\",13,,\r\n"},
      {"csv",
       "Filetype=Delimited\r\nDialect=CSV\r\nDelimiter=\"\r\nSeparator=,\r\nField1=W,Char,6,0,0\r\n"
       "Field2=N,Number,3,0,0\r\nField3=F,Float,8,2,0\r\nField4=D,Date,10,0,0\r\n",
       "\"apple\",1,1.2345,12/25/2026\r\n,2,,\r\n\" apple\",3,,99/99/9999\r\nApple,4,,\r\n"
       "appl,5,,\r\n\"banana\",6,,\r\n\"\xC3\xA9t\xC3\xA9\",7,,\r\n\"apple  \",8,,\r\n"
       "applesauce,9,,\r\n\"a,b\",10,,\r\n\"a\"\"b\",11,,\r\n\"x\r\ny\",12,,\r\n\"   \",13,,\r\n"
       "\"apple \",14,,\r\n"},
  };
  // Beside plain comparisons there are forms where an engine filter could go wrong: another
  // collation, a number against text, the column on the right, a computed operand, and bytes above
  // 127. 'apples' is the first six characters of "applesauce", and W is six wide. In the operand
  // with ||, the joining binds tighter than >, so W is compared with "apple" and one control
  // character.
  const char* const wheres[] = {"W = 'apple'",
                                "W <> 'apple'",
                                "W < 'apple'",
                                "W <= 'apple'",
                                "W > 'apple'",
                                "W >= 'apple'",
                                "W = ' apple'",
                                "W = 'appl'",
                                "W > 'b'",
                                "W < 'b'",
                                "W = ''",
                                "W = 'apple '",
                                "W = 'apples'",
                                "W = 'a\"b'",
                                "W = 'a,b'",
                                "W >= 'Apple' AND W < 'b'",
                                "W = 'APPLE' COLLATE NOCASE",
                                "W = 5",
                                "W > 'a' AND N > 3",
                                "'apple' = W",
                                "W = 'été'",
                                "W > 'apple' || char(1)",
                                "W IS NULL",
                                "W IN ('apple', 'banana')",
                                "W BETWEEN 'a' AND 'b'"};
  // Without ORDER BY the order may differ (IN runs one lookup a value).
  auto sorted = [](Rows rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  // The column has no declared type, so each value keeps its own: integer, real, NULL, text and
  // blob. The blob holds the bytes of "apple", yet SQLite does not treat a blob as equal to a
  // text.
  Exec("CREATE TABLE other(v)");
  Exec(
      "INSERT INTO other VALUES ('apple'), (' apple'), (5), (5.0), (NULL), (''), ('apple '), "
      "(x'6170706c65'), ('a,b')");
  for (const Words& t : tables) {
    SCOPED_TRACE(t.name);
    const std::string file = std::string(t.name) + ".txt";
    dir_.Write(std::string(t.name) + ".sch", std::string("[") + t.name + "]\r\n" + t.schema);
    dir_.Write(file, t.data);
    const std::string pushed = std::string("p_") + t.name, plain = std::string("q_") + t.name;
    Table(pushed, file);
    // Same file and schema as the pushed table, with the option as the only difference, so any
    // difference in rows comes from the filter.
    Table(plain, file, "pushdown=no");
    // The query over the pushed table and over the plain one, for # in it.
    auto both = [&](const std::string& query) {
      auto in = [&](const std::string& table) {
        std::string q = query;
        // Replaces every #, and ends because the table names put in contain none.
        for (size_t at; (at = q.find('#')) != std::string::npos;) q.replace(at, 1, table);
        return q;
      };
      return std::make_pair(in(pushed), in(plain));
    };
    for (const char* where : wheres) {
      // The count of unreadable values is compared too: filtering in the engine must not change
      // what a returned row reports.
      const auto [p, q] = both(std::string("SELECT rowid, *, _unreadable FROM # WHERE ") + where);
      EXPECT_EQ(sorted(Query(p)), sorted(Query(q))) << where;
    }
    for (const char* where : {"W > 'a'", "W = 'apple'"}) {
      // Here the rows are not sorted first, since the order is part of what the filter must keep
      // when the scan runs backward.
      const auto [p, q] = both(std::string("SELECT rowid, * FROM # WHERE ") + where + " ORDER BY rowid DESC");
      EXPECT_EQ(Query(p), Query(q)) << where;
    }
    // A parameter, and the column of a join, of every kind of value.
    const auto [pj, qj] = both("SELECT o.rowid, N FROM other o JOIN # p ON p.W = o.v ORDER BY 1, 2");
    // ORDER BY 1, 2 makes the two results comparable as they are, whichever table SQLite puts in
    // the outer loop.
    EXPECT_EQ(Query(pj), Query(qj));
    for (const char* value : {"apple", "", "appl", "apple ", "a,b"}) {
      Rows got[2];
      for (int k = 0; k < 2; ++k) {
        sqlite3_stmt* stmt = nullptr;
        const std::string sql = "SELECT N FROM " + (k == 0 ? pushed : plain) + " WHERE W = ?";
        ASSERT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK);
        // A bound value is not in the SQL text, so it reaches the table only when the statement
        // runs. SQLITE_STATIC lets SQLite use the pointer without a copy, which is right for
        // literals that outlive the statement.
        sqlite3_bind_text(stmt, 1, value, -1, SQLITE_STATIC);
        while (sqlite3_step(stmt) == SQLITE_ROW)
          got[k].push_back({reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))});
        sqlite3_finalize(stmt);
      }
      EXPECT_EQ(got[0], got[1]) << "'" << value << "'";
    }
    // Step 1 of the plan is the inner table of the join. SQLite prints the index number, a colon
    // and the index string, so "0:1;" means number 0, no rowid lookup, with a string that starts
    // with "1;". That string appears for the pushed table and must be absent for the plain one
    // below.
    EXPECT_NE(
        Query("EXPLAIN QUERY PLAN SELECT * FROM other o JOIN " + pushed + " p ON p.W = o.v")[1].back().find(
            "0:1;"),
        std::string::npos);
    const Rows plan = Query("EXPLAIN QUERY PLAN SELECT * FROM " + pushed + " WHERE W = 'apple'");
    EXPECT_NE(plan[0].back().find("0:1;"), std::string::npos) << plan[0].back();
    EXPECT_EQ(
        Query("EXPLAIN QUERY PLAN SELECT * FROM " + plain + " WHERE W = 'apple'")[0].back().find("0:1;"),
        std::string::npos);
  }
}

TEST_F(SqlReading, TablesOverOneFileShareIt) {
  Table("a", "customers.txt");
  Table("b", "customers.txt");
  // A city with two customers gives four pairs and a city with one gives one. Both cursors walk
  // the same file at once, so each needs its own position.
  EXPECT_EQ(Query("SELECT count(*) FROM a JOIN b ON a.CITY = b.CITY"), Rows{{"12"}});
  // A scan reads the records there were when it began, also while the
  // other table appends to the same file.
  Exec("INSERT INTO a SELECT * FROM b");
  // Ten records copied once make 20; a scan that followed the growing file would meet its own
  // copies.
  EXPECT_EQ(Query("SELECT count(*) FROM a"), Rows{{"20"}});
  // The copy was made through a, and b must see it without being opened again.
  EXPECT_EQ(Query("SELECT count(*) FROM b WHERE NAME = 'Ada Lovelace'"), Rows{{"2"}});
}

TEST_F(SqlReading, ConnectionsOnSeveralThreads) {
  Table("c", "customers.txt");
  constexpr int kInserts = 40;
  // One slot for each thread, made before any starts, so the threads write without a lock; the
  // main thread reads them only after the joins.
  std::vector<std::string> failures(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Each thread has a connection of its own, so what they share is the file and the engine
      // beneath SQLite.
      sqlite3* db = Connect();
      Rows rows;
      std::string error;
      const std::string create =
          "CREATE VIRTUAL TABLE c USING flatfile('" + dir_.File("customers.txt") + "')";
      if (db == nullptr || !Run(db, create, &rows, &error)) failures[t] = "connect: " + error;
      // A failure ends this thread's loop and keeps the first message. Thread 0 appends while the
      // other three scan.
      for (int i = 0; i < kInserts && failures[t].empty(); ++i) {
        const std::string sql =
            t == 0 ? "INSERT INTO c(CUSTNO, NAME) VALUES (" + std::to_string(100 + i) + ", 'x')"
                   : "SELECT count(*), sum(BALANCE) FROM c";
        if (!Run(db, sql, &rows, &error)) failures[t] = sql + ": " + error;
      }
      sqlite3_close(db);
    });
  for (auto& thread : threads) thread.join();
  for (const auto& failure : failures) EXPECT_EQ(failure, "");
  // The new numbers run from 100 to 139, clear of those already there. A lost insert would lower
  // the first count, and a record written twice would make the two counts differ.
  EXPECT_EQ(Query("SELECT count(*), count(DISTINCT CUSTNO) FROM c"),
            (Rows{{std::to_string(10 + kInserts), std::to_string(10 + kInserts)}}));
}

TEST_F(SqlReading, OptionsAndOpenFailures) {
  struct Case {
    std::string options;
    std::string message;
  };
  // An empty message means the table must be created; otherwise the error has to contain the text.
  const Case cases[] = {
      {"colour=red", "unknown option 'colour'"},
      {"header=maybe", "header takes yes or no"},
      {"separator=ab", "separator takes one character"},
      {"dateorder=sideways", "dateorder"},
      {"columns='A blob(3)'", ""},  // the file exists: its own columns count
  };
  for (const Case& c : cases) {
    Rows rows;
    std::string error;
    const std::string sql =
        "CREATE VIRTUAL TABLE t USING flatfile('" + dir_.File("customers.txt") + "', " + c.options + ")";
    const bool ok = Run(db_, sql, &rows, &error);
    EXPECT_EQ(ok, c.message.empty()) << c.options << ": " << error;
    if (!ok) {
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // Frees the name t for the next case. After a refused create there is nothing to drop, hence
    // IF EXISTS.
    Run(db_, "DROP TABLE IF EXISTS t", &rows, &error);
  }
  const std::string missing =
      Failure("CREATE VIRTUAL TABLE m USING flatfile('" + dir_.File("none.txt") + "')");
  // The message has to name the file and give the result code in hex, so the cause can be found
  // from SQL alone.
  EXPECT_NE(missing.find(dir_.File("none.txt")), std::string::npos) << missing;
  EXPECT_NE(missing.find("(0x2728)"), std::string::npos) << missing;
  // Opening a missing table must not leave an empty file behind.
  EXPECT_FALSE(dir_.Exists("none.txt"));
}

}  // namespace
