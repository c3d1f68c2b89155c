// The converters follow the client's formats from one value to the next,
// however the formats changed in between: bytes of the context block
// written directly, another client selected, a client's block written while
// another one was current, the engine bound anew, an engine that does not
// say where it keeps the current block.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "binding/binder.h"
#include "binding/bound_services.h"
#include "convert/converters.h"
#include "orm/client_context.h"
#include "orm/host_api.h"

namespace {

using namespace orm::context;

uint8_t* Block() {
  return static_cast<uint8_t*>(EngCurrentContext());
}

std::string WriteDate(uint32_t date) {
  char field[10];
  EXPECT_EQ(convert::FormatDate(&date, field, sizeof field, 0), 0);
  return std::string(field, sizeof field);
}

double ReadNumber(const char* text) {
  std::string copy(text);
  double value = 0;
  EXPECT_EQ(convert::ParseNumber(copy.data(), &value, static_cast<uint16_t>(copy.size()), 2), 0);
  return value;
}

std::string WriteNumber(double value) {
  char field[8];
  EXPECT_EQ(convert::FormatFloat(&value, field, sizeof field, 2), 0);
  return std::string(field, sizeof field);
}

std::string WriteTime(uint32_t time) {
  char field[12];
  EXPECT_EQ(convert::FormatTime(&time, field, sizeof field, 0), 0);
  return std::string(field, sizeof field);
}

class FormatChanges : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memcpy(saved_, Block(), sizeof saved_);
    date_ = EngEncodeDate(3, 2, 1995);
    ASSERT_NE(date_, 0u);
  }
  void TearDown() override {
    EngHostClientSelect(1);
    std::memcpy(Block(), saved_, sizeof saved_);
  }

  // What the converters make of the same values under the current formats.
  std::string Seen() {
    return WriteDate(date_) + "|" + WriteNumber(1234.5) + "|" + WriteTime(14 * 3600000 + 5 * 60000 + 9000) +
           "|" + std::to_string(ReadNumber("1,234.50"));
  }

  static void SetGerman(uint8_t* block) {
    std::memcpy(block + kDateFormat + kDateSeparator, ".\0\0", 4);
    block[kDateFormat + kDateOrder] = 1;
    block[kNumberFormat + kDecimalSeparator] = ',';
    block[kNumberFormat + kThousandSeparator] = '.';
    block[kTimeFormat + kTimeSeparator] = '.';
    block[kTimeFormat + kShowSeconds] = 0;
  }

  static constexpr const char* kUs = "03/02/95  | 1234.50|14:05:09    |1234.500000";
  static constexpr const char* kGerman = "02.03.95  | 1234,50|14.05       |1.234000";

  uint8_t saved_[kContextSize];
  uint32_t date_ = 0;
};

TEST_F(FormatChanges, BytesWrittenDirectlyTakeEffectAtTheNextValue) {
  EXPECT_EQ(Seen(), kUs);
  SetGerman(Block());
  EXPECT_EQ(Seen(), kGerman);
  // One byte at a time, each seen at once.
  Block()[kDateFormat + kDateOrder] = 2;
  EXPECT_EQ(WriteDate(date_), "95.03.02  ");
  Block()[kDateFormat + kFourDigitYear] = 1;
  EXPECT_EQ(WriteDate(date_), "1995.03.02");
  Block()[kDateFormat + kDateSeparator] = '-';
  EXPECT_EQ(WriteDate(date_), "1995-03-02");
  Block()[kTimeFormat + kShowSeconds] = 1;
  EXPECT_EQ(WriteTime(14 * 3600000 + 5 * 60000 + 9000), "14.05.09    ");
  Block()[kTimeFormat + kTwelveHour] = 1;
  EXPECT_EQ(WriteTime(14 * 3600000 + 5 * 60000 + 9000), "02.05.09 PM ");
  Block()[kTimeFormat + kPmText + 1] = 'X';
  EXPECT_EQ(WriteTime(14 * 3600000 + 5 * 60000 + 9000), "02.05.09 PX ");
  std::memcpy(Block(), saved_, sizeof saved_);
  EXPECT_EQ(Seen(), kUs);
}

TEST_F(FormatChanges, EachClientReadsWithItsOwnBlock) {
  uint16_t second = 0;
  ASSERT_EQ(EngHostClientNew(&second), 0);
  SetGerman(Block());
  EXPECT_EQ(Seen(), kGerman);
  ASSERT_EQ(EngHostClientSelect(second), 0);
  EXPECT_EQ(Seen(), kUs);
  // The second client's block written while it is current, then the first
  // client's block while the second one is still current.
  Block()[kNumberFormat + kDecimalSeparator] = ';';
  uint8_t* secondBlock = Block();
  EXPECT_EQ(WriteNumber(1234.5), " 1234;50");
  ASSERT_EQ(EngHostClientSelect(1), 0);
  EXPECT_EQ(Seen(), kGerman);
  Block()[kNumberFormat + kDecimalSeparator] = '.';
  secondBlock[kNumberFormat + kDecimalSeparator] = ':';
  EXPECT_EQ(WriteNumber(1234.5), " 1234.50");
  ASSERT_EQ(EngHostClientSelect(second), 0);
  EXPECT_EQ(WriteNumber(1234.5), " 1234:50");
}

TEST_F(FormatChanges, EnginesBoundAnewAreFollowed) {
  EXPECT_EQ(Seen(), kUs);
  host::UnbindLibraries();
  SetGerman(Block());
  EXPECT_EQ(Seen(), kGerman);
  host::UnbindLibraries();
  std::memcpy(Block(), saved_, sizeof saved_);
  EXPECT_EQ(Seen(), kUs);
}

void* const* NoSlot() {
  return nullptr;
}

TEST_F(FormatChanges, AnEngineWithoutTheSlotIsAskedForEveryValue) {
  host::UnbindLibraries();
  host::gBoundTargets[host::kEngContextSlot] = reinterpret_cast<void*>(&NoSlot);
  EXPECT_EQ(Seen(), kUs);
  SetGerman(Block());
  EXPECT_EQ(Seen(), kGerman);
  uint16_t second = 0;
  ASSERT_EQ(EngHostClientNew(&second), 0);
  ASSERT_EQ(EngHostClientSelect(second), 0);
  EXPECT_EQ(Seen(), kUs);
  host::UnbindLibraries();
}

}  // namespace
