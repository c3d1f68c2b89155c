// The client's date and time formats for converter tests: a fixture that
// writes them into the bytes of the current client's context block and puts
// the old bytes back at the end of each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "orm/services.h"

namespace dates_test {

struct DateSettings {
  const char* separator;
  uint8_t order;  // 0 month-day-year, 1 day-month-year, 2 year-month-day
  bool fourDigitYear;
  bool shortYearIs19xx;
  bool monthLeadingZero;
  bool dayLeadingZero;
};

struct TimeSettings {
  char separator;
  bool twelveHour;
  const char* amText;
  const char* pmText;
  bool showSeconds;
  bool showMilliseconds;
};

// The engine's new-client defaults: 03/02/95, 14:05:09.
inline constexpr DateSettings kUsDates = {"/", 0, false, true, true, true};
inline constexpr TimeSettings kClock24 = {':', false, "AM", "PM", true, false};

// A field's text as the record layer hands it over: exactly its characters
// on the heap, no NUL behind them, so that a read past them is caught by
// the address sanitizer.
class FieldText {
 public:
  explicit FieldText(const char* text) : size_(std::strlen(text)), bytes_(new char[size_]) {
    std::memcpy(bytes_.get(), text, size_);
  }
  char* data() { return bytes_.get(); }

 private:
  size_t size_;
  std::unique_ptr<char[]> bytes_;
};

class ClientFormats : public ::testing::Test {
 protected:
  static constexpr size_t kFirst = 1021;  // the date format block
  static constexpr size_t kLast = 1050;   // after the time format block

  void SetUp() override {
    context_ = static_cast<uint8_t*>(EngCurrentContext());
    ASSERT_NE(context_, nullptr);
    std::memcpy(saved_, context_ + kFirst, sizeof saved_);
  }
  void TearDown() override { std::memcpy(context_ + kFirst, saved_, sizeof saved_); }

  void SetDates(const DateSettings& s) {
    uint8_t* block = context_ + 1021;
    std::memset(block, 0, 9);
    std::memcpy(block, s.separator, std::strlen(s.separator));
    block[4] = s.order;
    block[5] = s.fourDigitYear;
    block[6] = s.shortYearIs19xx;
    block[7] = s.monthLeadingZero;
    block[8] = s.dayLeadingZero;
  }
  void SetTimes(const TimeSettings& s) {
    uint8_t* block = context_ + 1034;
    std::memset(block, 0, 16);
    block[0] = static_cast<uint8_t>(s.separator);
    block[1] = s.twelveHour;
    std::memcpy(block + 2, s.amText, std::strlen(s.amText));
    std::memcpy(block + 8, s.pmText, std::strlen(s.pmText));
    block[14] = s.showSeconds;
    block[15] = s.showMilliseconds;
  }

  uint8_t* context_ = nullptr;
  uint8_t saved_[kLast - kFirst] = {};
};

using Converter = uint16_t (*)(void*, void*, uint16_t, uint16_t);

struct Formatted {
  uint16_t code;
  std::string text;
};

// Runs a Format into a field of `width` with guard bytes behind it, which
// must stay untouched.
inline Formatted RunFormat(Converter format, const void* value, uint16_t width) {
  std::string place(width + 4u, '#');
  uint16_t code = format(const_cast<void*>(value), place.data(), width, 0);
  EXPECT_EQ(place.substr(width), "####") << "written beyond the field";
  return {code, place.substr(0, width)};
}

}  // namespace dates_test
