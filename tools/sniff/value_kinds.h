// What a field's text can be read as: the sniffer keeps, for each field,
// the kinds that every value of it fits.
#pragma once

#include <cstdint>
#include <string_view>

namespace sniff {

inline constexpr unsigned kKindLong = 1;
inline constexpr unsigned kKindFloat = 2;
inline constexpr unsigned kKindDate = 4;
inline constexpr unsigned kKindLogical = 8;
inline constexpr unsigned kKindAll = 15;

// The client's formats the kinds are judged by.
struct ValueFormats {
  char decimal = '.';
  int dateOrder = 0;  // 0 month-day-year, 1 day-month-year, 2 year-month-day
  char dateSeparator = '/';
};

// The client's formats from the engine's current context block.
ValueFormats CurrentFormats();

// The kinds `text` (blanks around it ignored, not empty) fits; `decimals`
// receives the digits after the decimal separator of a number.
unsigned KindsOf(std::string_view text, const ValueFormats& formats, uint16_t* decimals);

}  // namespace sniff
