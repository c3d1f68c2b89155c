// The client's number format and the currency flag, set per test and put
// back afterwards, and a field buffer with guard bytes behind it that shows
// any write past the field's width.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "state/globals.h"
#include "binding/bound_services.h"

namespace numbers_test {

inline constexpr size_t kNumberFormat = 1030;

class NumbersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memcpy(saved_, Format(), sizeof saved_);
    savedCurrency_ = driver::gCurrencyFlag;
    SetFormat('.', ',', true);
    driver::gCurrencyFlag = 0;
  }
  void TearDown() override {
    std::memcpy(Format(), saved_, sizeof saved_);
    driver::gCurrencyFlag = savedCurrency_;
  }

  static uint8_t* Format() { return static_cast<uint8_t*>(host::EngCurrentContext()) + kNumberFormat; }

  static void SetFormat(char decimal, char thousand, bool leadingZero) {
    uint8_t* f = Format();
    f[0] = static_cast<uint8_t>(decimal);
    f[1] = static_cast<uint8_t>(thousand);
    f[3] = leadingZero ? 1 : 0;
  }

 private:
  uint8_t saved_[4] = {};
  uint16_t savedCurrency_ = 0;
};

// `width` characters of field, preset to `fill`, followed by guard bytes.
class Field {
 public:
  explicit Field(uint16_t width, const std::string& fill = "") : width_(width), bytes_(width + kGuard, '#') {
    std::memcpy(bytes_.data(), fill.data(), std::min<size_t>(fill.size(), width));
  }
  char* data() { return bytes_.data(); }
  std::string text() const { return bytes_.substr(0, width_); }
  bool guardIntact() const { return bytes_.substr(width_) == std::string(kGuard, '#'); }

 private:
  static constexpr size_t kGuard = 4;
  uint16_t width_;
  std::string bytes_;
};

}  // namespace numbers_test
