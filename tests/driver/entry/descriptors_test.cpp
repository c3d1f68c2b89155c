// The three descriptors of slots 0, 1 and 2, compared byte for byte with
// images built here from the published layout, and the time type's widths
// following the client's settings.
#include "entry_fixture.h"

namespace {

// The image starts as zeros and the output as 0xEE, so a byte that the driver leaves unwritten
// fails the comparison even where its expected value is zero. BytesOf covers the whole struct, so
// a size other than 154 fails too.
TEST_F(DriverTest, DriverDescriptor) {
  ByteImage expected(154);
  expected.Text(0, "FLATFILE").Text(32, "Flatfile Driver").Word(64, 1).Text(68, "STANDARD");
  expected.Word(100, 1).Word(102, 1).Word(114, 1).Word(116, 1).Word(120, 1);
  orm::DriverDescriptor out;
  std::memset(&out, 0xEE, sizeof out);
  ASSERT_EQ(ops().getDriverDescriptor(driver_, &out), orm::kOk);
  EXPECT_EQ(BytesOf(out), expected.bytes());
}

TEST_F(DriverTest, TableTypeDescriptors) {
  // Both table types give the same record except for the number at 0 and the text at 66.
  for (uint16_t type : {1, 2}) {
    ByteImage expected(156);
    expected.Word(0, type)
        .Text(2, "FLATFILE")
        .Text(34, "FLATFILE 1.0")
        .Text(66, type == 1 ? "FIXED" : "VARIABLE");
    expected.Word(98, 1).Word(100, 1).Word(102, 1).Word(116, 4000).Word(118, 255).Word(120, 10).Word(122, 1);
    orm::TableTypeDescriptor out;
    std::memset(&out, 0xEE, sizeof out);
    ASSERT_EQ(ops().getTableTypeDescriptor(driver_, type, &out), orm::kOk);
    EXPECT_EQ(BytesOf(out), expected.bytes()) << type;
  }
  // The numbers just below and just above the valid ones, and the largest a word can hold. A
  // refused call must leave the caller's record as it was, so every byte still holds 0xEE.
  for (uint16_t type : {0, 3, 0xFFFF}) {
    orm::TableTypeDescriptor out;
    std::memset(&out, 0xEE, sizeof out);
    EXPECT_EQ(ops().getTableTypeDescriptor(driver_, type, &out), orm::kOutOfRange) << type;
    EXPECT_EQ(BytesOf(out), std::vector<uint8_t>(sizeof out, 0xEE));
  }
}

// A row's position gives its type number: the first row is type 1 and TIME, the eighth, is type 8.
// Inserting a row renumbers those after it. Words that are the same for every type are set in
// FieldTypeImage instead.
struct FieldTypeRow {
  const char* name;
  const char* description;
  uint16_t engineType, subtype, maxWidth, secondLimit, word2, word3, minWidth;
};

// 0 in a width column stands for the time text width.
constexpr FieldTypeRow kFieldTypes[] = {
    {"CHARACTER", "Ascii Character String", 1, 0, 255, 0, 1, 1, 1},
    {"NUMERIC", "Numeric Ascii", 7, 0, 35, 34, 1, 1, 1},
    {"LOGICAL", "Boolean", 4, 0, 1, 0, 0, 1, 1},
    {"DATE", "Date", 2, 0, 11, 0, 1, 1, 8},
    {"FLOAT", "Binary Float", 7, 0, 35, 34, 1, 1, 1},
    {"KORBALOCK", "Korba Lock Info", 16, 0, 24, 0, 0, 0, 8},
    {"TIMESTAMP", "TimeStamp", 11, 0, 30, 0, 1, 1, 30},
    {"TIME", "Time", 10, 0, 0, 0, 1, 1, 0},
    {"LONG", "Long Ascii", 7, 0, 11, 0, 1, 1, 1},
    {"MONEY", "Binary Float", 7, 21, 35, 35, 1, 1, 1},
};

// The number is used as an index without a check, so it must be 1 to 10. It also gives the word at
// 66: type 8 has 0x308 there. TIME is the one row with zeros in its width columns, so timeWidth
// has no effect on the other nine.
std::vector<uint8_t> FieldTypeImage(uint16_t number, uint16_t timeWidth) {
  const FieldTypeRow& row = kFieldTypes[number - 1];
  ByteImage image(118);
  image.Word(0, number).Text(2, row.name).Text(34, row.description).Word(66, 0x300 + number);
  image.Word(68, row.engineType).Word(70, row.subtype).Word(72, row.maxWidth ? row.maxWidth : timeWidth);
  image.Word(74, row.secondLimit).Word(76, 1).Word(90, row.word2).Word(92, row.word3);
  image.Word(94, row.minWidth ? row.minWidth : timeWidth).Word(96, 0).Word(98, 1);
  return image.bytes();
}

TEST_F(DriverTest, FieldTypeDescriptors) {
  // The width of TIME comes from the client's settings, so they are fixed before the loop; a
  // 24-hour clock without milliseconds gives the 10 passed to FieldTypeImage.
  ClientSettings settings;
  settings.SetTime(false, "AM", "PM", false);
  for (uint16_t number = 1; number <= 10; ++number) {
    orm::FieldTypeDescriptor out;
    std::memset(&out, 0xEE, sizeof out);
    // 0x1234 and 0x5678 are arbitrary: the expected image does not depend on either argument.
    ASSERT_EQ(ops().getFieldTypeDescriptor(driver_, 0x1234, number, 0x5678, &out), orm::kOk);
    EXPECT_EQ(BytesOf(out), FieldTypeImage(number, 10)) << number;
  }
  // 0x301 is the code that type 1 carries at offset 66. The slot takes the plain number, so the
  // code is refused.
  for (uint16_t number : {0, 11, 0x301}) {
    orm::FieldTypeDescriptor out;
    std::memset(&out, 0xEE, sizeof out);
    EXPECT_EQ(ops().getFieldTypeDescriptor(driver_, 0, number, 0, &out), orm::kOutOfRange) << number;
    EXPECT_EQ(BytesOf(out), std::vector<uint8_t>(sizeof out, 0xEE));
  }
}

// The other arguments are ones the slots accept elsewhere, so the null record is what gets
// refused.
TEST_F(DriverTest, DescriptorSlotsRefuseANullRecord) {
  EXPECT_EQ(ops().getDriverDescriptor(driver_, nullptr), orm::kInvalidArgument);
  EXPECT_EQ(ops().getTableTypeDescriptor(driver_, 1, nullptr), orm::kInvalidArgument);
  EXPECT_EQ(ops().getFieldTypeDescriptor(driver_, 0, 1, 0, nullptr), orm::kInvalidArgument);
}

// The time text width at each call, as the field type descriptor of TIME
// and both directions of the type mapping report it.
TEST_F(DriverTest, TimeWidthFollowsTheClientSettings) {
  // The widths add up from 10: milliseconds add 4, and a 12-hour clock adds 1 plus the longer of
  // its two texts. "a" and "vorm." give 10 + 1 + 5 = 16. "abcdef" fills its six bytes without a
  // NUL, so its length must stop at 6 and not run on into "p": 10 + 1 + 6 + 4 = 21.
  const struct {
    bool twelveHour;
    const char* am;
    const char* pm;
    bool milliseconds;
    uint16_t width;
  } cases[] = {
      {false, "AM", "PM", false, 10}, {false, "AM", "PM", true, 14},   {true, "AM", "PM", false, 13},
      {true, "AM", "PM", true, 17},   {true, "a", "vorm.", false, 16}, {true, "abcdef", "p", true, 21},
  };
  ClientSettings settings;
  for (const auto& c : cases) {
    settings.SetTime(c.twelveHour, c.am, c.pm, c.milliseconds);
    orm::FieldTypeDescriptor out;
    ASSERT_EQ(ops().getFieldTypeDescriptor(driver_, 0, 8, 0, &out), orm::kOk);
    EXPECT_EQ(BytesOf(out), FieldTypeImage(8, c.width)) << c.am << c.pm;

    orm::FieldDesc physical{}, engine{};
    engine.type = orm::kEngTime;
    ASSERT_EQ(ops().typeMapping(driver_, 1, &physical, &engine, 0, nullptr), orm::kOk);
    EXPECT_EQ(physical.units1, c.width);
    // The second direction starts from the physical type, which is set here so that it does not
    // rest on what the first call wrote. The width now comes back in length rather than units1.
    physical.type = orm::kTime;
    ASSERT_EQ(ops().typeMapping(driver_, 0, &physical, &engine, 0, nullptr), orm::kOk);
    EXPECT_EQ(physical.length, c.width);
  }
}

}  // namespace
