// The driver-level slots that answer from the driver alone: extensions,
// converter lookup, type mapping, properties, the small record and text
// entries, and every slot that is not supported.
#include <array>

#include "entry_fixture.h"

namespace {

// For kind 1, an empty text or "txt" in any case becomes "TXT", and another extension stays as
// given. "txt2" and "tx" show that the whole text is compared, not a prefix. Kind 2 gives "sch"
// whether or not a text was given. Other kinds are refused and leave both outputs alone, which the
// 0xBEEF shows.
TEST_F(DriverTest, DefaultExtension) {
  const struct {
    uint16_t kind;
    const char* given;
    uint16_t result;
    const char* text;
    uint16_t word;
  } cases[] = {
      {1, "Txt", orm::kOk, "TXT", 1},
      {1, "txt", orm::kOk, "TXT", 1},
      {1, "", orm::kOk, "TXT", 1},
      {1, "dat", orm::kOk, "dat", 1},
      {1, "txt2", orm::kOk, "txt2", 1},
      {1, "tx", orm::kOk, "tx", 1},
      {2, "txt", orm::kOk, "sch", 0},
      {2, "", orm::kOk, "sch", 0},
      {3, "txt", orm::kOutOfRange, "txt", 0xBEEF},
      {0, "", orm::kOutOfRange, "", 0xBEEF},
  };
  for (const auto& c : cases) {
    // The text is both input and output, so each case gets a fresh buffer with room for the
    // result.
    char extension[8] = {};
    std::strcpy(extension, c.given);
    uint16_t word = 0xBEEF;
    EXPECT_EQ(ops().defaultExtension(driver_, c.kind, &word, extension), c.result) << c.kind << c.given;
    EXPECT_STREQ(extension, c.text) << c.kind << c.given;
    EXPECT_EQ(word, c.word) << c.kind << c.given;
  }
}

// Builds a descriptor with everything else zero. Tests use it for the engine side too, where
// units1 and units2 again carry width and decimals.
orm::FieldDesc Physical(uint16_t type, uint16_t width, uint16_t decimals = 0, uint16_t length = 0) {
  orm::FieldDesc field{};
  field.type = type;
  field.units1 = width;
  field.units2 = decimals;
  field.length = length;
  return field;
}

// Both directions must report the same engine type and length. A character value takes one byte
// more than its width for the NUL, 10 giving 11, and 300 is accepted although the type descriptor
// states 255. The number types stop at 35. NUMERIC gives type 5 here even at width 35, while
// typeMapping goes by width and decimals.
TEST_F(DriverTest, ConverterLookup) {
  const struct {
    uint16_t type, width, result, engineType, length;
  } cases[] = {
      {orm::kCharacter, 10, orm::kOk, 1, 11},
      {orm::kCharacter, 300, orm::kOk, 1, 301},
      {orm::kNumeric, 35, orm::kOk, 5, 2},
      {orm::kNumeric, 36, orm::kNumericTooWide, 0, 0},
      {orm::kLogical, 1, orm::kOk, 4, 2},
      {orm::kDate, 11, orm::kOk, 2, 4},
      {orm::kFloat, 35, orm::kOk, 7, 8},
      {orm::kFloat, 36, orm::kNumericTooWide, 0, 0},
      {orm::kKorbaLock, 100, orm::kOk, 16, 23},
      {orm::kTimestamp, 30, orm::kOk, 11, 8},
      {orm::kTime, 10, orm::kOk, 10, 4},
      {orm::kLong, 11, orm::kOk, 6, 4},
      {orm::kLong, 36, orm::kNumericTooWide, 0, 0},
      {orm::kMoney, 21, orm::kOk, 7, 8},
      {orm::kMoney, 36, orm::kNumericTooWide, 0, 0},
      {0x300, 10, orm::kNoConverter, 0, 0},
      {0x30B, 10, orm::kNoConverter, 0, 0},
      {orm::kEngText, 10, orm::kNoConverter, 0, 0},
  };
  for (const auto& c : cases) {
    for (uint16_t direction : {0, 1}) {
      const orm::FieldDesc physical = Physical(c.type, c.width);
      orm::FieldDesc engine{};
      // Values no row expects, so a refused lookup can be seen to leave the type alone.
      engine.type = 0xEEEE;
      engine.length = 0xEEEE;
      orm::FieldConverterFn converter = nullptr;
      EXPECT_EQ(ops().converterLookup(driver_, direction, &physical, &engine, &converter), c.result)
          << c.type;
      if (c.result != orm::kOk) {
        EXPECT_EQ(engine.type, 0xEEEE);
        EXPECT_EQ(converter, nullptr);
        // The zeros in the refused rows are placeholders and are not compared.
        continue;
      }
      EXPECT_EQ(engine.type, c.engineType) << c.type;
      EXPECT_EQ(engine.length, c.length) << c.type;
      EXPECT_NE(converter, nullptr) << c.type;
    }
  }
}

// Direction 0 gives the function from field text to engine value, direction 1 the one back. The
// width passed is 4 without the NUL, so each output has a fifth byte for it.
TEST_F(DriverTest, ConverterLookupDirectionChoosesParseOrFormat) {
  const orm::FieldDesc text = Physical(orm::kCharacter, 4);
  orm::FieldDesc engine{};
  orm::FieldConverterFn parse = nullptr, format = nullptr;
  ASSERT_EQ(ops().converterLookup(driver_, 0, &text, &engine, &parse), orm::kOk);
  ASSERT_EQ(ops().converterLookup(driver_, 1, &text, &engine, &format), orm::kOk);
  char field[5] = "ab  ";
  char value[5] = "xxxx";
  EXPECT_EQ(parse(field, value, 4, 0), orm::kOk);  // text to value: blanks dropped
  EXPECT_STREQ(value, "ab");
  char out[5] = "zzzz";
  EXPECT_EQ(format(const_cast<char*>("cd"), out, 4, 0), orm::kOk);  // value to text: blank padded
  EXPECT_STREQ(out, "cd  ");

  // KORBALOCK is served by the end row, which refuses in both directions.
  const orm::FieldDesc lock = Physical(orm::kKorbaLock, 24);
  for (uint16_t direction : {0, 1}) {
    orm::FieldConverterFn converter = nullptr;
    // The lookup itself succeeds for this type; the refusal comes when the converter is called.
    ASSERT_EQ(ops().converterLookup(driver_, direction, &lock, &engine, &converter), orm::kOk);
    EXPECT_EQ(converter(field, value, 4, 0), orm::kNotPossible);
  }
}

// The engine type decides the width, except for text, which keeps the requested 25 and drops its
// decimals. Types 7 and 14 get at least 4 decimals: 2 becomes 4, while 6 stays 6. Subtype 21 turns
// type 7 into MONEY. A type without a mapping leaves the physical type and width as they were but
// still clears the decimals.
TEST_F(DriverTest, TypeMappingEngineToPhysical) {
  const struct {
    uint16_t engineType, subtype, width, decimals;
    uint16_t result, type, physicalWidth, physicalDecimals;
  } cases[] = {
      {1, 0, 25, 3, orm::kOk, orm::kCharacter, 25, 0},
      {2, 0, 0, 0, orm::kOk, orm::kDate, 11, 0},
      {4, 0, 0, 0, orm::kOk, orm::kLogical, 1, 0},
      {5, 0, 0, 0, orm::kOk, orm::kNumeric, 6, 0},
      {12, 0, 0, 0, orm::kOk, orm::kNumeric, 6, 0},
      {6, 0, 0, 0, orm::kOk, orm::kLong, 11, 0},
      {13, 0, 0, 0, orm::kOk, orm::kLong, 11, 0},
      {7, 0, 0, 2, orm::kOk, orm::kFloat, 20, 4},
      {7, 0, 0, 6, orm::kOk, orm::kFloat, 20, 6},
      {7, 21, 0, 2, orm::kOk, orm::kMoney, 21, 4},
      {7, 21, 0, 5, orm::kOk, orm::kMoney, 21, 5},
      {10, 0, 0, 0, orm::kOk, orm::kTime, 10, 0},
      {11, 0, 0, 0, orm::kOk, orm::kTimestamp, 30, 0},
      {14, 0, 0, 3, orm::kOk, orm::kNumeric, 20, 4},
      {14, 0, 0, 8, orm::kOk, orm::kNumeric, 20, 8},
      {16, 0, 0, 0, orm::kOk, orm::kKorbaLock, 24, 0},
      {3, 0, 0, 0, orm::kNotSupported, 0xEEEE, 0xEEEE, 0},
      {8, 0, 0, 0, orm::kNotSupported, 0xEEEE, 0xEEEE, 0},
      {9, 0, 0, 0, orm::kNotSupported, 0xEEEE, 0xEEEE, 0},
      {15, 0, 0, 0, orm::kNotSupported, 0xEEEE, 0xEEEE, 0},
      {0, 0, 0, 0, orm::kNotSupported, 0xEEEE, 0xEEEE, 0},
      {17, 0, 0, 0, orm::kNotSupported, 0xEEEE, 0xEEEE, 0},
  };
  // The widths of DATE and TIME come from the client's settings; these values give the 11 and 10
  // in the table.
  ClientSettings settings;
  settings.SetDateSeparator("/");
  settings.SetTime(false, "AM", "PM", false);
  for (const auto& c : cases) {
    orm::FieldDesc engine = Physical(c.engineType, c.width, c.decimals);
    engine.subtype = c.subtype;
    // Filled with 0xEEEE to tell what a call wrote from what it left, which the unsupported rows
    // rely on.
    orm::FieldDesc physical = Physical(0xEEEE, 0xEEEE, 0xEEEE);
    EXPECT_EQ(ops().typeMapping(driver_, 1, &physical, &engine, 0, nullptr), c.result) << c.engineType;
    EXPECT_EQ(physical.type, c.type) << c.engineType;
    EXPECT_EQ(physical.units1, c.physicalWidth) << c.engineType;
    EXPECT_EQ(physical.units2, c.physicalDecimals) << c.engineType;
  }
}

// NUMERIC, FLOAT and MONEY become the two-byte type 5 when they have no decimals and a width of at
// most 4, otherwise the eight-byte type 7. For NUMERIC, width 4 gives type 5, while width 5, or
// width 4 with 2 decimals, gives type 7. MONEY keeps subtype 21 either way.
TEST_F(DriverTest, TypeMappingPhysicalToEngine) {
  const struct {
    uint16_t type, width, decimals, length;
    uint16_t result, engineType, engineLength, subtype, physicalLength;
  } cases[] = {
      {orm::kCharacter, 20, 0, 0, orm::kOk, 1, 21, 0, 20},
      {orm::kNumeric, 4, 0, 4, orm::kOk, 5, 2, 0, 4},
      {orm::kNumeric, 5, 0, 5, orm::kOk, 7, 8, 0, 5},
      {orm::kNumeric, 4, 2, 4, orm::kOk, 7, 8, 0, 4},
      {orm::kFloat, 3, 0, 3, orm::kOk, 5, 2, 0, 3},
      {orm::kFloat, 20, 4, 20, orm::kOk, 7, 8, 0, 20},
      {orm::kMoney, 10, 2, 10, orm::kOk, 7, 8, 21, 10},
      {orm::kMoney, 4, 0, 2, orm::kOk, 5, 2, 21, 4},
      {orm::kLogical, 1, 0, 0, orm::kOk, 4, 2, 0, 1},
      {orm::kDate, 11, 0, 0, orm::kOk, 2, 4, 0, 11},
      {orm::kKorbaLock, 24, 0, 0, orm::kOk, 16, 23, 0, 24},
      {orm::kTimestamp, 30, 0, 0, orm::kOk, 11, 8, 0, 30},
      {orm::kTime, 10, 0, 0, orm::kOk, 10, 4, 0, 10},
      {orm::kLong, 11, 0, 0, orm::kOk, 6, 4, 0, 11},
      {0x300, 7, 1, 3, orm::kNotSupported, 0xEEEE, 0xEEEE, 0, 3},
      {orm::kEngText, 7, 1, 3, orm::kNotSupported, 0xEEEE, 0xEEEE, 0, 3},
  };
  ClientSettings settings;
  settings.SetDateSeparator("/");
  settings.SetTime(false, "AM", "PM", false);
  for (const auto& c : cases) {
    // The physical length is an output as well: MONEY of width 4 goes in with length 2 and comes
    // back with 4. A refused type keeps the length it had.
    orm::FieldDesc physical = Physical(c.type, c.width, c.decimals, c.length);
    orm::FieldDesc engine = Physical(0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE);
    engine.subtype = 0;
    EXPECT_EQ(ops().typeMapping(driver_, 0, &physical, &engine, 0, nullptr), c.result) << c.type;
    EXPECT_EQ(engine.type, c.engineType) << c.type;
    EXPECT_EQ(engine.length, c.engineLength) << c.type;
    EXPECT_EQ(engine.subtype, c.subtype) << c.type;
    // This holds for the refused rows too: 0x300 still passes on its width 7 and decimals 1,
    // though the engine type and length stay untouched.
    EXPECT_EQ(engine.units1, c.width) << c.type;  // always the physical width and decimals
    EXPECT_EQ(engine.units2, c.decimals) << c.type;
    EXPECT_EQ(physical.length, c.physicalLength) << c.type;
  }
}

// What counts is whether there is a separator, not how long it is: "/" and "-." both give 11, an
// empty one gives 8.
TEST_F(DriverTest, DateWidthFollowsTheSeparator) {
  ClientSettings settings;
  for (const auto& [separator, width] : {std::pair{"/", 11}, std::pair{"", 8}, std::pair{"-.", 11}}) {
    // The copy pads with zeros to four bytes, so an empty separator really clears the one set
    // before it.
    settings.SetDateSeparator(separator);
    orm::FieldDesc engine = Physical(orm::kEngDate, 0);
    orm::FieldDesc physical{};
    ASSERT_EQ(ops().typeMapping(driver_, 1, &physical, &engine, 0, nullptr), orm::kOk);
    EXPECT_EQ(physical.units1, width) << separator;
    // Cleared so that the width found afterwards must come from the second call. That call takes
    // the physical type from what the first one wrote.
    physical.length = 0;
    ASSERT_EQ(ops().typeMapping(driver_, 0, &physical, &engine, 0, nullptr), orm::kOk);
    EXPECT_EQ(physical.length, width) << separator;
  }
}

// The length out is set even when the call fails, so a caller can learn the size it needs: the
// name asks for 9 bytes, NUL included, when offered 8. A size below 2 is refused before the id is
// looked at, which is why the name then reports 2 and an unknown id with size 0 is too small
// rather than unsupported.
TEST_F(DriverTest, DriverProperties) {
  const struct {
    uint32_t id;
    uint16_t size;
    uint16_t result, length;
    std::vector<uint8_t> written;
  } cases[] = {
      {0x00030000, 2, orm::kOk, 2, {2, 0}},
      {0x00030000, 1, orm::kBufferTooSmall, 2, {}},
      {0x00030002, 9, orm::kOk, 9, {'F', 'L', 'A', 'T', 'F', 'I', 'L', 'E', 0}},
      {0x00030002, 8, orm::kBufferTooSmall, 9, {}},
      {0x00030002, 1, orm::kBufferTooSmall, 2, {}},  // the size check at the start
      {0x00030003, 2, orm::kOk, 2, {1, 0}},
      {0x00030001, 2, orm::kNotSupported, 2, {}},
      {0x12345678, 0, orm::kBufferTooSmall, 2, {}},
  };
  for (const auto& c : cases) {
    // Longer than the longest value, so bytes written past the end of a value show up.
    std::array<uint8_t, 12> buffer;
    buffer.fill(0xEE);
    uint16_t length = 0xEEEE;
    EXPECT_EQ(ops().driverProperty(driver_, c.id, buffer.data(), c.size, &length), c.result)
        << std::hex << c.id;
    EXPECT_EQ(length, c.length) << std::hex << c.id;
    std::vector<uint8_t> expected = c.written;
    // Beyond the written bytes the buffer must keep its fill; for a failed call that means the
    // whole buffer.
    expected.resize(buffer.size(), 0xEE);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.end()), expected) << std::hex << c.id;
    // A null buffer or length out asks for nothing of it.
    EXPECT_EQ(ops().driverProperty(driver_, c.id, nullptr, c.size, &length), c.result);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(ops().driverProperty(driver_, c.id, buffer.data(), c.size, nullptr), c.result);
  }
}

TEST_F(DriverTest, RecordAndTextSlots) {
  // Two bytes longer than what the slot clears, to catch it writing too far.
  uint8_t record[44];
  std::memset(record, 0xAA, sizeof record);
  EXPECT_EQ(ops().clearRecord(driver_, reinterpret_cast<orm::DriverSlot11Record*>(record)), orm::kOk);
  for (size_t i = 0; i < 42; ++i) EXPECT_EQ(record[i], 0) << i;
  EXPECT_EQ(record[42], 0xAA);  // exactly 42 bytes
  EXPECT_EQ(ops().clearRecord(driver_, nullptr), orm::kInvalidArgument);

  char destination[8] = "xxxxxxx";
  EXPECT_EQ(ops().copyText(driver_, "abc", destination, 1, 2, 3), orm::kOk);
  // The text is copied with its NUL and the bytes after it stay. The explicit length 8 is needed
  // because a plain string would end at the first NUL. The three numbers passed have no effect on
  // the copy.
  EXPECT_EQ(std::string(destination, 8), std::string("abc\0xxx\0", 8));
  EXPECT_EQ(ops().copyText(driver_, nullptr, destination, 0, 0, 0), orm::kInvalidArgument);

  EXPECT_EQ(ops().noOperation(driver_), orm::kOk);
}

// Reads the ops table as an array of function pointers, so a slot number is an index and moving an
// entry in the table shifts the numbers below. The slots are called with the driver alone,
// whatever arguments their real signatures have, which works because they answer without reading
// any others.
TEST_F(DriverTest, UnsupportedSlotsAnswerAtOnce) {
  const auto* slots = reinterpret_cast<const orm::DriverUnsupportedFn*>(driver_->ops);
  for (int slot : {3, 5, 9, 14, 16, 17, 18, 19, 20, 23, 25, 26, 27, 28, 30, 31, 32}) {
    ASSERT_NE(slots[slot], nullptr) << slot;
    EXPECT_EQ(slots[slot](driver_), orm::kNotSupported) << slot;
  }
}

}  // namespace
