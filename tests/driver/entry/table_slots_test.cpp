// The slots that reach tables through the open and create entries: open's
// argument checks and the options it passes on, create and create
// temporary, the number of other users and the character-set name.
#include <filesystem>
#include <fstream>

#include "entry_fixture.h"

namespace {

namespace fs = std::filesystem;

// A database over a temporary directory holding one small table, t.txt.
class TableSlots : public DriverTest {
 protected:
  // The base class goes first because it supplies the driver_ and ops() that the tests call.
  // mkdtemp fills in the X's in place, so the pattern has to be a writable array and not a string
  // literal.
  void SetUp() override {
    DriverTest::SetUp();
    char pattern[] = "/tmp/ormdXXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::ofstream(dir_ + "/t.txt", std::ios::binary) << "alpha\r\nbeta\r\n";
    table_ = dir_ + "/t.txt";
    ASSERT_EQ(EngHostDatabaseOpen(dir_.c_str(), &database_), orm::kOk);
  }
  // GoogleTest runs this even when an ASSERT cut SetUp short, so database_ may still be null. The
  // database is closed before its directory is removed and before the base class takes the driver
  // down.
  void TearDown() override {
    if (database_ != nullptr) EngHostDatabaseClose(database_);
    fs::remove_all(dir_);
    DriverTest::TearDown();
  }

  // Passes everything straight to the openTable slot. The defaults describe an ordinary shared
  // open, so a test names only the arguments it wants to vary; the out pointer may be null to test
  // that check.
  uint16_t Open(const char* name, orm::CursorObject** out, uint16_t openMode = 0, uint16_t shareMode = 1,
                uint16_t translationMode = 0, uint16_t temporary = 0, uint16_t word = 0) {
    return ops().openTable(driver_, database_, name, nullptr, nullptr, nullptr, word, openMode, shareMode,
                           translationMode, temporary, out);
  }
  static void Close(orm::CursorObject* cursor) { EXPECT_EQ(cursor->ops->close(cursor), orm::kOk); }

  std::string dir_;
  std::string table_;
  orm::EngineDatabase* database_ = nullptr;
};

// Each row breaks exactly one rule: no name, no place for the cursor, open mode 2, translation
// modes 1 and 3, or a word other than 0. Share mode and temporary stay at accepted values, so the
// refusal can only come from the varied argument.
TEST_F(TableSlots, OpenChecksItsArguments) {
  const struct {
    bool name;
    bool out;
    uint16_t openMode, translationMode, word;
  } cases[] = {
      {false, true, 0, 0, 0}, {true, false, 0, 0, 0}, {true, true, 2, 0, 0},
      {true, true, 0, 1, 0},  {true, true, 0, 3, 0},  {true, true, 0, 0, 1},
  };
  for (const auto& c : cases) {
    // The fixture's address serves as a recognisable non-null value and is never used as a cursor.
    // A refused argument must leave the caller's variable alone, unlike a failed open, which sets
    // it to null.
    auto* sentinel = reinterpret_cast<orm::CursorObject*>(this);
    orm::CursorObject* cursor = sentinel;
    EXPECT_EQ(Open(c.name ? table_.c_str() : nullptr, c.out ? &cursor : nullptr, c.openMode, 1,
                   c.translationMode, 0, c.word),
              orm::kInvalidArgument)
        << c.name << c.out << c.openMode << c.translationMode << c.word;
    EXPECT_EQ(cursor, sentinel);  // untouched
  }
}

TEST_F(TableSlots, OpenOfAMissingTableFailsWithoutACursor) {
  orm::CursorObject* cursor = reinterpret_cast<orm::CursorObject*>(this);
  const uint16_t result = Open((dir_ + "/none.txt").c_str(), &cursor);
  EXPECT_NE(result, orm::kOk);
  // The arguments are fine here, so the error has to come from the open itself and not from the
  // argument checks.
  EXPECT_NE(result, orm::kInvalidArgument);
  EXPECT_EQ(cursor, nullptr);
}

TEST_F(TableSlots, OpenAlwaysSharesAndNeverMakesATemporaryTable) {
  orm::CursorObject* cursor = nullptr;
  // Asks for open mode 1, share mode 0, translation mode 2 and temporary 1. The first and third
  // come back in the properties as given, while share mode turns into 1 and temporary into 0.
  ASSERT_EQ(Open(table_.c_str(), &cursor, 1, 0, 2, 1), orm::kOk);
  ASSERT_NE(cursor, nullptr);
  orm::CursorProperties properties{};
  ASSERT_EQ(cursor->ops->getProperties(cursor, &properties), orm::kOk);
  EXPECT_EQ(properties.openMode, 1);
  EXPECT_EQ(properties.shareMode, 1);
  EXPECT_EQ(properties.translationMode, 2);
  EXPECT_EQ(properties.temporary, 0);
  Close(cursor);
  EXPECT_TRUE(fs::exists(table_));  // a temporary table would be gone now
}

TEST_F(TableSlots, OtherUsers) {
  // Starting from 7 shows that the 0 was really written. A missing table and a null name both
  // count as success with no users, and a null count pointer is accepted too.
  uint16_t count = 7;
  EXPECT_EQ(ops().otherUsers(driver_, database_, (dir_ + "/none.txt").c_str(), &count), orm::kOk);
  EXPECT_EQ(count, 0);
  count = 7;
  EXPECT_EQ(ops().otherUsers(driver_, database_, nullptr, &count), orm::kOk);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ops().otherUsers(driver_, database_, table_.c_str(), nullptr), orm::kOk);

  count = 7;
  EXPECT_EQ(ops().otherUsers(driver_, database_, table_.c_str(), &count), orm::kOk);
  EXPECT_EQ(count, 0);  // only the probe had it open
  orm::CursorObject* first = nullptr;
  orm::CursorObject* second = nullptr;
  ASSERT_EQ(Open(table_.c_str(), &first), orm::kOk);
  ASSERT_EQ(Open(table_.c_str(), &second), orm::kOk);
  // Two cursors are open, so the answer is 2: the slot's own look at the table is not counted.
  EXPECT_EQ(ops().otherUsers(driver_, database_, table_.c_str(), &count), orm::kOk);
  EXPECT_EQ(count, 2);
  Close(first);
  Close(second);
}

TEST_F(TableSlots, CharsetName) {
  // The output buffer is required with or without a table name, whereas the name itself may be
  // null.
  EXPECT_EQ(ops().charsetName(driver_, nullptr, nullptr), orm::kInvalidArgument);
  EXPECT_EQ(ops().charsetName(driver_, table_.c_str(), nullptr), orm::kInvalidArgument);

  uint32_t handle = 0;
  char expected[32] = {};
  // The expected text is asked of the engine and not written out, so the test holds whatever the
  // default language driver is.
  ASSERT_EQ(EngLangDefault(&handle), orm::kOk);
  ASSERT_EQ(EngLangName(handle, expected), orm::kOk);
  char name[32] = "unchanged";
  EXPECT_EQ(ops().charsetName(driver_, nullptr, name), orm::kOk);
  EXPECT_STREQ(name, expected);

  // A table without a schema uses the default language driver.
  std::memset(name, 0, sizeof name);
  EXPECT_EQ(ops().charsetName(driver_, table_.c_str(), name), orm::kOk);
  EXPECT_STREQ(name, expected);

  // A failed lookup must leave the buffer as it was, which a known text makes visible.
  std::strcpy(name, "unchanged");
  EXPECT_NE(ops().charsetName(driver_, (dir_ + "/none.txt").c_str(), name), orm::kOk);
  EXPECT_STREQ(name, "unchanged");
}

// One CHARACTER field of width 8.
struct Description {
  // The table points at this object's own field member, so a copied Description would still refer
  // to the original's field. The zeroed table keeps the name terminated, since strncpy copies at
  // most one byte less than the array holds.
  explicit Description(const std::string& name) {
    std::strncpy(table.name, name.c_str(), sizeof table.name - 1);
    field.number = 1;
    std::strcpy(field.name, "NAME");
    field.type = orm::kCharacter;
    field.units1 = 8;
    table.fieldCount = 1;
    table.fields = &field;
  }
  orm::TableDescription table{};
  orm::FieldDesc field{};
};

TEST_F(TableSlots, CreateMakesTheTableAndNoCursor) {
  Description description("made");
  EXPECT_EQ(ops().createTable(driver_, database_, &description.table, 0, nullptr, nullptr, nullptr, 0),
            orm::kOk);
  // The name is given without a directory or extension; the driver puts both files, data and
  // schema, in the database's directory.
  EXPECT_TRUE(fs::exists(dir_ + "/made.txt"));
  EXPECT_TRUE(fs::exists(dir_ + "/made.sch"));
}

TEST_F(TableSlots, CreateTemporaryOpensATableThatGoesWithItsCursor) {
  // The first call lacks a place for the cursor and is refused. The same description then serves
  // for the call that succeeds.
  Description description("");
  EXPECT_EQ(ops().createTemporary(driver_, database_, &description.table, 0, nullptr, nullptr, nullptr),
            orm::kInvalidArgument);

  orm::CursorObject* cursor = nullptr;
  ASSERT_EQ(ops().createTemporary(driver_, database_, &description.table, 0, nullptr, nullptr, &cursor),
            orm::kOk);
  ASSERT_NE(cursor, nullptr);
  // The driver writes the path of the table it made back into the description, which is how the
  // test learns where to look. The file must exist while the cursor is open and be gone once it
  // closes.
  const std::string path = description.table.name;
  EXPECT_EQ(fs::path(path).parent_path(), fs::path(dir_));
  EXPECT_TRUE(fs::exists(path));
  Close(cursor);
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
