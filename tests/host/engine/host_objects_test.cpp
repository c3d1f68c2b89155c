// Host objects: client context blocks, databases and their two operations,
// kept files and the error context.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "orm/client_context.h"
#include "engine/kept_files.h"
#include "engine_test.h"
#include "orm/tables.h"

namespace enginetest {
namespace {

using HostObjectsTest = EngineTest;

// Checks the default formats in a client's block, then that a second client starts with an equal
// block of its own and that changes to one do not reach the other.
TEST_F(HostObjectsTest, ClientsHaveTheirOwnContextBlocks) {
  auto* first = static_cast<uint8_t*>(EngCurrentContext());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(EngCurrentContext(), first);
  const uint8_t* date = first + orm::context::kDateFormat;
  // The separator is a terminated string at the very start of the date format; the other date
  // settings are single bytes at offsets from it.
  EXPECT_STREQ(reinterpret_cast<const char*>(date), "/");
  EXPECT_EQ(date[orm::context::kDateOrder], 0);
  EXPECT_EQ(date[orm::context::kFourDigitYear], 0);
  EXPECT_EQ(date[orm::context::kShortYearIs19xx], 1);
  EXPECT_EQ(date[orm::context::kMonthLeadingZero], 1);
  EXPECT_EQ(date[orm::context::kDayLeadingZero], 1);
  const uint8_t* number = first + orm::context::kNumberFormat;
  EXPECT_EQ(number[orm::context::kDecimalSeparator], '.');
  EXPECT_EQ(number[orm::context::kThousandSeparator], ',');
  EXPECT_EQ(number[2], 0);
  EXPECT_EQ(number[orm::context::kLeadingZero], 1);
  const uint8_t* time = first + orm::context::kTimeFormat;
  EXPECT_EQ(time[orm::context::kTimeSeparator], ':');
  EXPECT_EQ(time[orm::context::kTwelveHour], 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(time + orm::context::kAmText), "AM");
  EXPECT_STREQ(reinterpret_cast<const char*>(time + orm::context::kPmText), "PM");
  EXPECT_EQ(time[orm::context::kShowSeconds], 1);
  EXPECT_EQ(time[orm::context::kShowMilliseconds], 0);
  // Everything in front of the date format must start out as zero.
  size_t nonzero = 0;
  for (size_t i = 0; i < orm::context::kDateFormat; ++i) nonzero += first[i] != 0;
  EXPECT_EQ(nonzero, 0u);

  uint16_t second = 0;
  ASSERT_EQ(EngHostClientNew(&second), orm::kOk);
  // Number 1 belongs to the client that was current from the start, so new ones begin at 2.
  EXPECT_GE(second, 2);
  EXPECT_EQ(EngCurrentContext(), first);  // a new client is not selected
  ASSERT_EQ(EngHostClientSelect(second), orm::kOk);
  auto* other = static_cast<uint8_t*>(EngCurrentContext());
  EXPECT_NE(other, first);
  EXPECT_EQ(std::memcmp(other, first, orm::context::kContextSize), 0);
  other[orm::context::kDateFormat + orm::context::kDateOrder] = 2;  // a host writes the block directly
  // The date order was set to 2 in the second block only. Going back to client 1 must show the
  // same address as before and a date order still at 0.
  ASSERT_EQ(EngHostClientSelect(1), orm::kOk);
  EXPECT_EQ(EngCurrentContext(), first);
  EXPECT_EQ(first[orm::context::kDateFormat + orm::context::kDateOrder], 0);
  EXPECT_EQ(EngHostClientSelect(0), orm::kEngBadArgument);
  // Relies on the new client having the highest number given out so far. A refused selection
  // leaves the current client in place, as the next line checks.
  EXPECT_EQ(EngHostClientSelect(second + 1), orm::kEngBadArgument);
  EXPECT_EQ(EngCurrentContext(), first);
  EXPECT_EQ(EngCpuIs32Bit(), 1);
}

// Opens a database on a fresh directory for each test. TearDown closes it before calling the base
// version, so the check for leftover blocks runs after the database is gone.
struct DatabaseFixture : HostObjectsTest {
  void SetUp() override { ASSERT_EQ(EngHostDatabaseOpen(dir.path().c_str(), &db), orm::kOk); }
  void TearDown() override {
    EngHostDatabaseClose(db);
    HostObjectsTest::TearDown();
  }
  uint16_t FullPath(const char* name, std::string* out) {
    // Room for 81 characters and the terminator. It is zeroed so that a call that fails without
    // writing yields an empty string.
    char path[82] = {};
    uint16_t result = db->ops->fullPath(db, name, path);
    *out = path;
    return result;
  }
  // As a member, the directory exists before SetUp and is removed only after TearDown, so it
  // outlives the database opened on it.
  TempDir dir;
  orm::EngineDatabase* db = nullptr;
};

TEST_F(DatabaseFixture, PathOperation) {
  std::string path;
  EXPECT_EQ(FullPath("ORDERS", &path), orm::kOk);
  EXPECT_EQ(path, dir.File("ORDERS"));
  EXPECT_EQ(FullPath("sub/orders.txt", &path), orm::kOk);
  EXPECT_EQ(path, dir.File("sub/orders.txt"));
  EXPECT_EQ(FullPath("/elsewhere/x.txt", &path), orm::kOk);
  EXPECT_EQ(path, "/elsewhere/x.txt");
  // The name's length leaves room for the directory and one slash: with a directory of 15
  // characters it has 65, and 15 + 1 + 65 = 81. One more character must fail, and the limit holds
  // for absolute paths as well.
  std::string fits(81 - dir.path().size() - 1, 'n');
  EXPECT_EQ(FullPath(fits.c_str(), &path), orm::kOk);
  EXPECT_EQ(path.size(), 81u);
  EXPECT_EQ(FullPath((fits + "n").c_str(), &path), orm::kEngNameTooLong);
  EXPECT_EQ(FullPath(("/" + std::string(81, 'a')).c_str(), &path), orm::kEngNameTooLong);
}

// The property is 1 until the host sets it. The caller passes the size of its buffer: 2 bytes are
// needed, 1 is refused, and the pointer for the returned length may be null.
TEST_F(DatabaseFixture, PropertyOperation) {
  uint16_t value = 0, length = 0;
  EXPECT_EQ(db->ops->property(db, orm::kPropertyUseSchema, &value, 2, &length), orm::kOk);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(length, 2);
  EngHostSetDatabaseProperty(db, orm::kPropertyUseSchema, 0);
  EXPECT_EQ(db->ops->property(db, orm::kPropertyUseSchema, &value, 2, nullptr), orm::kOk);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(db->ops->property(db, orm::kPropertyUseSchema, &value, 1, &length), orm::kEngBadArgument);
  EXPECT_EQ(db->ops->property(db, 0x00040006, &value, 2, &length), orm::kNotSupported);

  // Every other entry answers "not supported".
  auto unsupported = reinterpret_cast<uint16_t (*)(orm::EngineDatabase*)>(db->ops->reserved0[3]);
  // The reserved entries hold callable functions, not null, so a caller that reaches one gets a
  // result code instead of a crash.
  EXPECT_EQ(unsupported(db), orm::kNotSupported);
  auto last = reinterpret_cast<uint16_t (*)(orm::EngineDatabase*)>(db->ops->reserved18[11]);
  EXPECT_EQ(last(db), orm::kNotSupported);
}

TEST_F(DatabaseFixture, DefaultDatabase) {
  orm::EngineDatabase* current = nullptr;
  // The first call may create the default database, and later calls return the same object. This
  // test does not close it and TearDown still expects no live blocks, so it must not be a counted
  // one.
  ASSERT_EQ(EngDefaultDatabase(nullptr, &current), orm::kOk);
  orm::EngineDatabase* again = nullptr;
  ASSERT_EQ(EngDefaultDatabase(nullptr, &again), orm::kOk);
  EXPECT_EQ(current, again);
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  std::string path;
  char out[82];
  // The slash and the "T" add two characters, so the check is left out when the working directory
  // is too long for the 81-character limit.
  if (std::strlen(cwd) + 2 <= 81) {
    ASSERT_EQ(current->ops->fullPath(current, "T", out), orm::kOk);
    // In the root directory the path already ends in a slash, and no second one is added.
    EXPECT_EQ(std::string(out), std::string(cwd) + (std::strcmp(cwd, "/") == 0 ? "T" : "/T"));
  }
  EngHostSetDefaultDatabase(db);
  ASSERT_EQ(EngDefaultDatabase(nullptr, &again), orm::kOk);
  EXPECT_EQ(again, db);
  // Null removes the host's choice and brings back the earlier working-directory database, the
  // same object and not a new one.
  EngHostSetDefaultDatabase(nullptr);
  ASSERT_EQ(EngDefaultDatabase(nullptr, &again), orm::kOk);
  EXPECT_EQ(again, current);

  // A relative directory is made absolute; a missing one or a file is refused.
  orm::EngineDatabase* relative = nullptr;
  ASSERT_EQ(EngHostDatabaseOpen(".", &relative), orm::kOk);
  ASSERT_EQ(relative->ops->fullPath(relative, "T", out), orm::kOk);
  EXPECT_EQ(out[0], '/');
  // Made the default so that the close below has to clear it; otherwise the next lookup would
  // return a closed database.
  EngHostSetDefaultDatabase(relative);
  EngHostDatabaseClose(relative);  // closing the default one falls back to the working directory
  ASSERT_EQ(EngDefaultDatabase(nullptr, &again), orm::kOk);
  EXPECT_EQ(again, current);
  orm::EngineDatabase* bad = nullptr;
  EXPECT_EQ(EngHostDatabaseOpen(dir.File("missing").c_str(), &bad), orm::kEngFileNotFound);
  WriteFile(dir.File("plain"), "");
  EXPECT_EQ(EngHostDatabaseOpen(dir.File("plain").c_str(), &bad), orm::kEngNotAFile);
  // Neither failed open has written to the output pointer.
  EXPECT_EQ(bad, nullptr);
}

// An entry is found by its path, ignoring case, together with a number, so one path can be kept
// under two numbers. The addresses of the local ints serve only as recognisable values for a
// lookup to return.
TEST_F(HostObjectsTest, KeptFiles) {
  int a = 0, b = 0, c = 0;
  EngHostKeptAdd("/data/ORDERS.TXT", 0xA11A, &a);
  EngHostKeptAdd("/data/CUSTOMER.TXT", 0xA11A, &b);
  EngHostKeptAdd("/data/ORDERS.TXT", 0x1234, &c);
  EXPECT_EQ(EngHostLiveBlocks(), 3);  // kept entries are counted
  EXPECT_EQ(EngKeptFind("/data/orders.txt", 0xA11A), &a);
  EXPECT_EQ(EngKeptFind("/data/Orders.Txt", 0x1234), &c);
  // A shorter name that is only the beginning of a kept one does not match.
  EXPECT_EQ(EngKeptFind("/data/ORDERS.TX", 0xA11A), nullptr);
  EXPECT_EQ(EngKeptFind("/data/ITEMS.TXT", 0xA11A), nullptr);
  EXPECT_EQ(EngKeptRemove("/data/orders.txt", 0xA11A), orm::kOk);
  EXPECT_EQ(EngKeptFind("/data/ORDERS.TXT", 0xA11A), nullptr);
  EXPECT_EQ(EngKeptFind("/data/ORDERS.TXT", 0x1234), &c);
  EXPECT_EQ(EngKeptRemove("/data/orders.txt", 0xA11A), orm::kEngFileNotFound);
  // Adding the entry again gives the release two to drop under 0xA11A, while the one under 0x1234
  // must survive.
  EngHostKeptAdd("/data/ORDERS.TXT", 0xA11A, &a);
  EXPECT_EQ(EngKeptReleaseAll(0xA11A), orm::kOk);
  EXPECT_EQ(EngKeptFind("/data/CUSTOMER.TXT", 0xA11A), nullptr);
  EXPECT_EQ(EngKeptFind("/data/ORDERS.TXT", 0x1234), &c);
  EXPECT_EQ(EngKeptReleaseAll(0x1234), orm::kOk);
  // Releasing when nothing is left still succeeds, whereas removing a single missing entry reports
  // kEngFileNotFound.
  EXPECT_EQ(EngKeptReleaseAll(0x1234), orm::kOk);
}

TEST_F(HostObjectsTest, ErrorContextKeepsTheLastError) {
  char text[16];
  EXPECT_EQ(EngErrorReset(), orm::kOk);
  EXPECT_EQ(EngHostLastError(text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(EngErrorAdd(7, 0x2401, 0x3F10, "/data/FIRST.TXT"), orm::kOk);
  // The second error replaces both the code and the text of the first.
  EXPECT_EQ(EngErrorAdd(7, 0x2728, 0x3F10, "/data/A-LONGER-NAME.TXT"), orm::kOk);
  EXPECT_EQ(EngHostLastError(text, sizeof text), 0x2728);
  EXPECT_STREQ(text, "/data/A-LONGER-");  // cut to size - 1
  // With no buffer the call still returns the code, and it returns it again because reading does
  // not clear the error; only the reset does.
  EXPECT_EQ(EngHostLastError(nullptr, 0), 0x2728);
  EngErrorReset();
  EXPECT_EQ(EngHostLastError(text, sizeof text), 0);
}

}  // namespace
}  // namespace enginetest
