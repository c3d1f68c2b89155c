// Creating tables through driver slots 7 and 15, and writing an open
// table's schema through cursor entry 95: the files made and the exact
// schema text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "fault_sweep.h"
#include "orm/records.h"
#include "orm/type_codes.h"
#include "unwritable_file.h"

namespace {

using orm::CursorObject;
using testing_support::DriverFixture;

// The width fills both units1 and length, so a field takes as many bytes as its units. Offsets are
// not worked out here: the caller passes the sum of the widths before the field. The name is
// copied without a length check and must fit the descriptor's array; members not set stay zero.
orm::FieldDesc Field(const char* name, uint16_t type, uint16_t width, uint16_t decimals, uint16_t offset) {
  orm::FieldDesc d{};
  std::strcpy(d.name, name);
  d.type = type;
  d.units1 = width;
  d.length = width;
  d.units2 = decimals;
  d.offset = offset;
  return d;
}

// Fixture for creates in the fixture's directory. Its helpers only fill in descriptions and pass
// them to the driver, so the tests judge the outcome by the result code and by the files found on
// disk.
class Create : public DriverFixture {
 protected:
  // The description borrows the vector's storage instead of copying it. The vector must outlive
  // the description and must not grow while it is in use; taking a non-const reference keeps a
  // temporary from being passed.
  orm::TableDescription Describe(const char* name, std::vector<orm::FieldDesc>& fields) {
    orm::TableDescription d{};
    std::strcpy(d.name, name);
    d.fieldCount = static_cast<uint16_t>(fields.size());
    d.fields = fields.data();
    return d;
  }
  // Creates with no options. With overwrite at 0 a table that exists is refused with kTableExists;
  // with 1 it is replaced by an empty one.
  uint16_t CreateTable(orm::TableDescription* d, uint16_t overwrite = 0) {
    return driver_->ops->createTable(driver_, database_, d, 0, nullptr, nullptr, nullptr, overwrite);
  }
  // The offsets follow from the widths: 0, then 0 + 6 = 6, then 6 + 30 = 36, which makes a record
  // of 48 bytes.
  std::vector<orm::FieldDesc> fields_ = {Field("CUSTNO", orm::kNumeric, 6, 0, 0),
                                         Field("NAME", orm::kCharacter, 30, 0, 6),
                                         Field("AMOUNT", orm::kMoney, 12, 2, 36)};
};

TEST_F(Create, TableWithSchema) {
  orm::TableDescription d = Describe("orders", fields_);
  ASSERT_EQ(CreateTable(&d), orm::kOk);
  // A new table is an empty file; its layout is found only in the schema. There the section name
  // is the table name in capitals, kNumeric becomes Number, kMoney becomes Float, and numbers are
  // padded to two digits.
  EXPECT_EQ(dir_.Read("orders.txt"), "");
  EXPECT_EQ(dir_.Read("orders.sch"),
            "[ORDERS]\r\nFiletype=Fixed\r\nField1=CUSTNO,Number,06,00,00\r\nField2=NAME,Char,30,00,06\r\n"
            "Field3=AMOUNT,Float,12,02,36\r\n");
  // A name with an extension keeps it.
  orm::TableDescription dat = Describe("orders.dat", fields_);
  // This create also runs with overwrite at 0 while orders.txt is there, so a table with the same
  // stem and another extension does not count as existing.
  ASSERT_EQ(CreateTable(&dat), orm::kOk);
  EXPECT_TRUE(dir_.Exists("orders.dat"));
}

TEST_F(Create, ExistingTableIsKeptUnlessOverwritten) {
  dir_.Write("kept.txt", "data\r\n");
  orm::TableDescription d = Describe("kept", fields_);
  EXPECT_EQ(CreateTable(&d), orm::kTableExists);
  // The refusal must come before the file is opened for writing, or the old data would already be
  // cut off.
  EXPECT_EQ(dir_.Read("kept.txt"), "data\r\n");
  EXPECT_EQ(CreateTable(&d, 1), orm::kOk);
  EXPECT_EQ(dir_.Read("kept.txt"), "");
}

TEST_F(Create, WithoutSchemaFilesAndWithOptions) {
  // The setting belongs to the database, not to one call, so it has to be switched back on before
  // the second half of the test, which expects a schema file.
  EngHostSetDatabaseProperty(database_, orm::kPropertyUseSchema, 0);
  orm::TableDescription d = Describe("plain", fields_);
  ASSERT_EQ(CreateTable(&d), orm::kOk);
  EXPECT_TRUE(dir_.Exists("plain.txt"));
  EXPECT_FALSE(dir_.Exists("plain.sch"));
  EngHostSetDatabaseProperty(database_, orm::kPropertyUseSchema, 1);

  orm::CreateOptionDesc options[2]{};
  std::strcpy(options[0].name, "langdriver");  // case matters: not this one
  std::strcpy(options[1].name, "LANGDRIVER");
  // Option values lie one after another in a single buffer, each ended by a NUL, and are found by
  // offset. "wrong" and its NUL take 6 bytes, so offset 6 is the start of "latin1"; the first
  // option keeps offset 0 and would give "wrong".
  options[1].valueOffset = 6;
  const char values[] = "wrong\0latin1";
  std::vector<orm::FieldDesc> one = {Field("A", orm::kCharacter, 5, 0, 0)};
  orm::TableDescription withLanguage = Describe("lang", one);
  ASSERT_EQ(driver_->ops->createTable(driver_, database_, &withLanguage, 2, options, values, nullptr, 0),
            orm::kOk);
  EXPECT_EQ(dir_.Read("lang.sch"),
            "[LANG]\r\nFiletype=Fixed\r\nCharSet=latin1\r\nField1=A,Char,05,00,00\r\n");
}

TEST_F(Create, LockFieldStopsTheSchema) {
  std::vector<orm::FieldDesc> fields = {Field("A", orm::kCharacter, 5, 0, 0),
                                        Field("L", orm::kKorbaLock, 24, 0, 5)};
  orm::TableDescription d = Describe("lock", fields);
  EXPECT_EQ(CreateTable(&d), orm::kNoConverter);
  // The lock field has no schema type, and this is noticed only when its entry is due. The header
  // and Field1 are written by then and stay in the file although the create reports a failure.
  EXPECT_EQ(dir_.Read("lock.sch"), "[LOCK]\r\nFiletype=Fixed\r\nField1=A,Char,05,00,00\r\n");
  // The field list is unchanged, so getting kInvalidArgument instead of kNoConverter means a
  // nonzero extraCount is turned down before the lock field is reached.
  d.extraCount = 1;
  EXPECT_EQ(CreateTable(&d), orm::kInvalidArgument);
}

TEST_F(Create, TemporaryTables) {
  // An empty name asks the driver to choose one. It writes the full path it chose back into the
  // description, which is why the name can be compared after the call.
  orm::TableDescription first = Describe("", fields_);
  CursorObject* a = nullptr;
  ASSERT_EQ(driver_->ops->createTemporary(driver_, database_, &first, 0, nullptr, nullptr, &a), orm::kOk);
  EXPECT_EQ(std::string(first.name), dir_.File("TEMP000.txt"));
  EXPECT_TRUE(dir_.Exists("TEMP000.sch"));
  // The first table is still open and its files are still there, so the next free number, 001, is
  // taken.
  orm::TableDescription second = Describe("", fields_);
  CursorObject* b = nullptr;
  ASSERT_EQ(driver_->ops->createTemporary(driver_, database_, &second, 0, nullptr, nullptr, &b), orm::kOk);
  EXPECT_EQ(std::string(second.name), dir_.File("TEMP001.txt"));
  orm::CursorProperties props{};
  a->ops->getProperties(a, &props);
  EXPECT_EQ(props.temporary, 1);
  EXPECT_EQ(props.fieldCount, 3);
  // Closing the cursor is what deletes a temporary table, schema included. The second table is
  // closed afterwards, to see that its own close still works and removes its file.
  EXPECT_EQ(Close(a), orm::kOk);
  EXPECT_FALSE(dir_.Exists("TEMP000.txt"));
  EXPECT_FALSE(dir_.Exists("TEMP000.sch"));
  EXPECT_EQ(Close(b), orm::kOk);
  EXPECT_FALSE(dir_.Exists("TEMP001.txt"));
}

TEST_F(Create, FailedOpenAfterATemporaryCreateLeavesNoFiles) {
  // The width of 36 is refused when the new table is opened, not when its files are made. The call
  // must therefore remove files it has already written, and it hands back no cursor that the test
  // would have to close.
  std::vector<orm::FieldDesc> wide = {Field("X", orm::kFloat, 36, 2, 0)};
  orm::TableDescription d = Describe("wide", wide);
  CursorObject* c = nullptr;
  EXPECT_EQ(driver_->ops->createTemporary(driver_, database_, &d, 0, nullptr, nullptr, &c),
            orm::kNumericTooWide);
  EXPECT_EQ(c, nullptr);
  EXPECT_FALSE(dir_.Exists("wide.txt"));
  EXPECT_FALSE(dir_.Exists("wide.sch"));
}

TEST_F(Create, WriteSchemaOfAnOpenTable) {
  dir_.Write("d.txt", "a;b;c\r\n");
  // The type string carries the quote mark between the two dashes, here none, and the separator
  // after the second one, here a semicolon.
  CursorObject* c = OpenOrFail("d.txt", "FLATFILE--;");
  ASSERT_EQ(c->ops->writeSchema(c, 0, 0, 0), orm::kOk);
  // Without a schema the three values of the line become FIELD1 to FIELD3 of 255 characters each,
  // hence the offsets 0, 255 and 510.
  EXPECT_EQ(dir_.Read("d.sch"),
            "[D]\r\nFiletype=Delimited\r\nSeparator=;\r\nCharSet=ascii\r\nField1=FIELD1,Char,255,00,00\r\n"
            "Field2=FIELD2,Char,255,00,255\r\nField3=FIELD3,Char,255,00,510\r\n");
  // The last argument is the overwrite flag. At 0 the schema written just above blocks a second
  // write.
  EXPECT_EQ(c->ops->writeSchema(c, 0, 0, 0), orm::kSchemaExists);
  EXPECT_EQ(Close(c), orm::kOk);

  // Under a field map: the mapped fields in map order, with the map's offsets.
  dir_.Write("m.sch", "[M]\r\nFiletype=Fixed\r\nField1=A,Char,03,00,00\r\nField2=B,Number,04,00,03\r\n");
  dir_.Write("m.txt", "abc   7\r\n");
  c = OpenOrFail("m.txt");
  orm::FieldDesc map{};
  // Only the name is set in the map entry. Type and width come from the table's own field B, while
  // the offset restarts at 0 instead of the 3 that B has in the full record.
  std::strcpy(map.name, "B");
  ASSERT_EQ(c->ops->setFieldMap(c, 1, &map), orm::kOk);
  ASSERT_EQ(c->ops->writeSchema(c, 0, 0, 1), orm::kOk);
  EXPECT_EQ(dir_.Read("m.sch"), "[M]\r\nFiletype=Fixed\r\nCharSet=ascii\r\nField1=B,Number,04,00,00\r\n");
  EXPECT_EQ(Close(c), orm::kOk);
}

}  // namespace

namespace {

TEST_F(Create, TemporaryCreateFaultSweep) {
  // Counted before the first attempt, so that blocks lost by a failed create show up as a
  // difference.
  const int32_t live = EngHostLiveBlocks();
  CursorObject* c = nullptr;
  testing_support::SweepAllocations(
      [&] {
        // The description is built anew for each attempt because a create writes the chosen name
        // into it; a reused one could ask for that name instead of a fresh one.
        orm::TableDescription d = Describe("", fields_);
        return driver_->ops->createTemporary(driver_, database_, &d, 0, nullptr, nullptr, &c);
      },
      [&](uint16_t) {
        // A failed create leaves no cursor, no block and neither file.
        EXPECT_EQ(c, nullptr);
        EXPECT_EQ(EngHostLiveBlocks(), live);
        EXPECT_FALSE(dir_.Exists("TEMP000.txt"));
        EXPECT_FALSE(dir_.Exists("TEMP000.sch"));
      },
      [&](int32_t) {
        // The attempt that succeeds owns an open cursor, which must be closed here to release it
        // and to delete the temporary files.
        EXPECT_EQ(Close(c), orm::kOk);
        EXPECT_FALSE(dir_.Exists("TEMP000.txt"));
      });
}

}  // namespace

namespace {

// Names the schema format cannot carry are refused before any file is made:
// they would split the entry, end it, or lose characters when read back.
TEST_F(Create, NamesTheSchemaCannotCarryAreRefused) {
  const char* names[] = {"A,B", "X\r\nField9=Z", "X\n", "", " A", "\"A", "A\""};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // The bad name comes second, after a field that could be written. Finding no file at all means
    // the names are checked before writing starts, unlike the lock field, which is met halfway.
    std::vector<orm::FieldDesc> fields = {Field("OK", orm::kCharacter, 3, 0, 0),
                                          Field(name, orm::kCharacter, 3, 0, 3)};
    orm::TableDescription d = Describe("bad", fields);
    EXPECT_EQ(CreateTable(&d), orm::kInvalidArgument);
    EXPECT_FALSE(dir_.Exists("bad.txt"));
    EXPECT_FALSE(dir_.Exists("bad.sch"));
  }
  // Blanks inside and at the end, and other marks, are carried.
  std::vector<orm::FieldDesc> fields = {Field("FIRST NAME ", orm::kCharacter, 3, 0, 0),
                                        Field("A=B;[C]", orm::kCharacter, 3, 0, 3)};
  orm::TableDescription d = Describe("good", fields);
  ASSERT_EQ(CreateTable(&d), orm::kOk);
  CursorObject* c = OpenOrFail("good.txt");
  std::vector<orm::FieldDesc> read(2);
  ASSERT_EQ(c->ops->getFieldDescs(c, read.data()), orm::kOk);
  // The names are compared after a full round trip through the schema file, so the blank at the
  // end of the first one must survive both writing and reading.
  EXPECT_STREQ(read[0].name, "FIRST NAME ");
  EXPECT_STREQ(read[1].name, "A=B;[C]");
  EXPECT_EQ(Close(c), orm::kOk);
}

// The schema of an open table under a field map whose names the format
// cannot carry, or that end in the table's delimiter, is refused before the
// old schema is touched.
TEST_F(Create, WriteSchemaRefusesNamesTheFormatCannotCarry) {
  dir_.Write("d.txt", "ab;c\r\n");
  CursorObject* c = OpenOrFail("d.txt", "FLATFILE-'-;");
  // Written after the open, so the cursor never depends on this text. It is only a marker that
  // shows whether the file was touched.
  dir_.Write("d.sch", "old");
  const char* names[] = {"A,B", "X\r\n", "", "B'", "'B"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    orm::FieldDesc map{};
    std::strcpy(map.name, name);
    map.type = orm::kCharacter;
    map.units1 = 2;
    map.length = 2;
    // The map itself accepts these names; the refusal is left to writeSchema. That call has
    // overwrite at 1, so the existing file cannot be the cause of the error.
    ASSERT_EQ(c->ops->setFieldMap(c, 1, &map), orm::kOk);
    EXPECT_EQ(c->ops->writeSchema(c, 0, 0, 1), orm::kInvalidArgument);
    EXPECT_EQ(dir_.Read("d.sch"), "old");
    // Clears the map, so that the next name starts from the table's own fields.
    ASSERT_EQ(c->ops->setFieldMap(c, 0, nullptr), orm::kOk);
  }
  EXPECT_EQ(Close(c), orm::kOk);
}

// A schema that cannot be removed for its rewrite says that access was
// refused, not that the caller kept it.
TEST_F(Create, SchemaThatCannotBeReplacedSaysSo) {
  dir_.Write("r.txt", "a;b\r\n");
  const std::string schema =
      dir_.Write("r.sch", "[R]\r\nFiletype=Delimited\r\nSeparator=;\r\nField1=A,Char,01\r\n");
  CursorObject* c = OpenOrFail("r.txt", "FLATFILE--;");
  if (!testing_support::MakeUnwritable(schema)) {
    // The skip below leaves the test at once, so the cursor has to be closed first.
    EXPECT_EQ(Close(c), orm::kOk);
    GTEST_SKIP() << "this file system cannot refuse access";
  }
  // Read-only bits stop a removal only in a read-only directory.
  const bool bits = ::geteuid() != 0;
  // Removing a file needs write permission on its directory, not on the file. For root such bits
  // do not count, and the test then relies on MakeUnwritable alone.
  if (bits) ::chmod(dir_.path().c_str(), 0555);
  // Both calls meet the same file: with overwrite at 1 the removal is tried and fails, with 0 the
  // file's existence is already the answer. These are EXPECTs, so the permissions are restored
  // even when one fails.
  EXPECT_EQ(c->ops->writeSchema(c, 0, 0, 1), orm::kSchemaNotReplaced);
  EXPECT_EQ(c->ops->writeSchema(c, 0, 0, 0), orm::kSchemaExists);
  if (bits) ::chmod(dir_.path().c_str(), 0755);
  testing_support::MakeWritable(schema);
  // The same call on the same cursor now succeeds, so the failed attempt left the cursor usable.
  EXPECT_EQ(c->ops->writeSchema(c, 0, 0, 1), orm::kOk);
  EXPECT_EQ(Close(c), orm::kOk);
}

}  // namespace

namespace {

// A schema of many entries: create and the schema writer of the open table
// give the same text, entry for entry; a LANGDRIVER option given twice
// gives one CharSet entry with the last value.
class WideSchema : public Create {
 protected:
  // Builds the input and the expected text from the same rule: field i is named F and i + 1, is 2
  // wide and starts at 2 * i. For i = 2 the entry is "Field3=F3,Char,02,00,04".
  void SetUp() override {
    Create::SetUp();
    for (uint16_t i = 0; i < kFields; ++i)
      wide_.push_back(Field(("F" + std::to_string(i + 1)).c_str(), orm::kCharacter, 2, 0, 2 * i));
    std::strcpy(options_[0].name, "LANGDRIVER");
    std::strcpy(options_[1].name, "LANGDRIVER");
    options_[1].valueOffset = 6;
    expected_ = "[WIDE]\r\nFiletype=Fixed\r\nCharSet=latin1\r\n";
    for (int i = 0; i < kFields; ++i) {
      char offset[8];
      // Two digits are a minimum, not a limit: 4 gives "04", while the last field's 798 is written
      // in full.
      std::snprintf(offset, sizeof offset, "%02d", 2 * i);
      expected_ +=
          "Field" + std::to_string(i + 1) + "=F" + std::to_string(i + 1) + ",Char,02,00," + offset + "\r\n";
    }
  }
  uint16_t CreateWide() {
    orm::TableDescription d = Describe("wide", wide_);
    return driver_->ops->createTable(driver_, database_, &d, 2, options_, kValues, nullptr, 0);
  }

  static constexpr int kFields = 400;
  static constexpr char kValues[] = "ascii\0latin1";
  std::vector<orm::FieldDesc> wide_;
  orm::CreateOptionDesc options_[2]{};
  std::string expected_;
};

TEST_F(WideSchema, CreateAndRewriteGiveTheSameEntries) {
  ASSERT_EQ(CreateWide(), orm::kOk);
  EXPECT_EQ(dir_.Read("wide.sch"), expected_);
  // One record of 2 * 400 = 800 characters, the full width of the fields, so that the table can be
  // opened with data in it.
  dir_.Write("wide.txt", std::string(2 * kFields, 'x') + "\r\n");
  CursorObject* c = OpenOrFail("wide.txt");
  // No options are passed here, so latin1 must come from the schema read at open.
  ASSERT_EQ(c->ops->writeSchema(c, 0, 0, 1), orm::kOk);
  EXPECT_EQ(dir_.Read("wide.sch"), expected_);
  EXPECT_EQ(Close(c), orm::kOk);
}

// Memory that runs out while the schema is made leaves no file behind at
// create, and the old schema as it was at a rewrite; no block is lost.
TEST_F(WideSchema, AllocationFaultsChangeNoFile) {
  const int32_t live = EngHostLiveBlocks();
  // Overwrite is 0 in CreateWide, so a table file left by one failed attempt would also turn the
  // next one into kTableExists, which the check on the code would catch.
  testing_support::SweepAllocations([&] { return CreateWide(); },
                                    [&](uint16_t code) {
                                      EXPECT_TRUE(code == orm::kNoMemory || code == orm::kEngNoMemory)
                                          << code;
                                      EXPECT_EQ(EngHostLiveBlocks(), live);
                                      EXPECT_FALSE(dir_.Exists("wide.txt"));
                                      EXPECT_FALSE(dir_.Exists("wide.sch"));
                                    },
                                    [&](int32_t failed) {
                                      // Guards against a sweep in which no allocation failed,
                                      // which would prove nothing.
                                      EXPECT_GT(failed, 0);
                                      EXPECT_EQ(dir_.Read("wide.sch"), expected_);
                                    });

  dir_.Write("wide.txt", std::string(2 * kFields, 'x') + "\r\n");
  CursorObject* c = OpenOrFail("wide.txt");
  // The extra line makes the old text differ from the new one. Without it, a schema replaced too
  // early would look the same as one left alone.
  const std::string old = expected_ + "; kept until the new schema is made\r\n";
  dir_.Write("wide.sch", old);
  // Counted again because the open cursor holds blocks of its own, which must not be taken for a
  // loss.
  const int32_t open = EngHostLiveBlocks();
  testing_support::SweepAllocations([&] { return c->ops->writeSchema(c, 0, 0, 1); },
                                    [&](uint16_t code) {
                                      EXPECT_TRUE(code == orm::kNoMemory || code == orm::kEngNoMemory)
                                          << code;
                                      EXPECT_EQ(EngHostLiveBlocks(), open);
                                      EXPECT_EQ(dir_.Read("wide.sch"), old);
                                    },
                                    [&](int32_t failed) {
                                      EXPECT_GT(failed, 0);
                                      EXPECT_EQ(dir_.Read("wide.sch"), expected_);
                                    });
  EXPECT_EQ(Close(c), orm::kOk);
}

}  // namespace
