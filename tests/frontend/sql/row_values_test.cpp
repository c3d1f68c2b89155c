// Values read once a row: columns that SQLite asks for in some rows only,
// twice in a row, or beside the hidden count of unreadable values give the
// values of the file; rows chosen on a delimited table, whose records are
// read only when a column is asked for, are the rows of a scan without
// engine filters.
#include "sql_fixture.h"

namespace {

using testing_support::Rows;

class SqlRowValues : public testing_support::SqlFixture {};

TEST_F(SqlRowValues, ColumnsAskedInSomeRowsOnly) {
  dir_.Write("rows.sch",
             "[ROWS]\r\nFiletype=Fixed\r\nField1=W,Char,05,00,00\r\nField2=N,Number,03,00,05\r\n"
             "Field3=D,Date,10,00,08\r\n");
  dir_.Write("rows.txt",
             "apple  101/02/2005\r\npear    02/03/2006\r\nfig    313/45/1999\r\nkiwi   4          \r\n");
  Table("t", "rows.txt");
  EXPECT_EQ(Query("SELECT W, N, D, W, N, _unreadable FROM t"),
            (Rows{{"apple", "1", "2005-01-02", "apple", "1", "0"},
                  {"pear", "NULL", "2006-02-03", "pear", "NULL", "0"},
                  {"fig", "3", "NULL", "fig", "3", "1"},
                  {"kiwi", "4", "NULL", "kiwi", "4", "0"}}));
  // D asked for in the first rows only, then W in one row only.
  EXPECT_EQ(Query("SELECT CASE WHEN rowid < 50 THEN D ELSE N END, CASE WHEN N = 3 THEN W END FROM t"),
            (Rows{{"2005-01-02", "NULL"}, {"2006-02-03", "NULL"}, {"3", "fig"}, {"4", "NULL"}}));
  EXPECT_EQ(Query("SELECT W FROM t WHERE D IS NULL ORDER BY rowid DESC"), (Rows{{"kiwi"}, {"fig"}}));
  EXPECT_EQ(Query("SELECT a.W, b.N FROM t a JOIN t b ON b.N = a.N + 1"), (Rows{{"fig", "4"}}));
  EXPECT_EQ(Query("SELECT rowid, N FROM t WHERE rowid = 40"), (Rows{{"40", "NULL"}}));
}

TEST_F(SqlRowValues, CountsOfChosenRowsWithoutColumns) {
  dir_.Write("words.sch",
             "[WORDS]\r\nFiletype=Delimited\r\nDelimiter=\"\r\nSeparator=,\r\nField1=W,Char,6,0,0\r\n"
             "Field2=N,Number,3,0,0\r\n");
  std::string data;
  for (int i = 0; i < 500; ++i)
    data += std::string(i % 3 == 0   ? "\"apple\""
                        : i % 3 == 1 ? "\"pear\""
                                     : "\"applesauce\"") +
            "," + std::to_string(i % 100) + "\r\n";
  dir_.Write("words.txt", data);
  Table("p", "words.txt");
  Table("q", "words.txt", "pushdown=no");
  for (const char* query :
       {"SELECT count(*) FROM # WHERE W = 'apple'", "SELECT count(*) FROM # WHERE W >= 'b'",
        "SELECT rowid FROM # WHERE W < 'apple ' ORDER BY rowid DESC LIMIT 7",
        "SELECT count(*), sum(N) FROM # WHERE W = 'pear'", "SELECT count(*) FROM # WHERE W > 'apple'",
        "SELECT rowid, CASE WHEN rowid > 300 THEN N END FROM # WHERE W = 'apple'",
        "SELECT N FROM # WHERE W = 'pear' AND rowid > 4000"}) {
    std::string p = query, q = query;
    p.replace(p.find('#'), 1, "p");
    q.replace(q.find('#'), 1, "q");
    EXPECT_EQ(Query(p), Query(q)) << query;
  }
  EXPECT_EQ(Query("SELECT count(*) FROM p WHERE W = 'apple'"), Rows{{"167"}});
}

}  // namespace
