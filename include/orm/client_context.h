// The layout of a client's context block, as EngCurrentContext hands it out:
// 1050 zero-filled bytes holding the date, number and time formats that the
// driver's converters read at fixed offsets and the engine fills with its
// defaults. Host programs may write the bytes directly.
#pragma once

#include <cstddef>

namespace orm::context {

inline constexpr size_t kContextSize = 1050;

// Date format block.
inline constexpr size_t kDateFormat = 1021;
inline constexpr size_t kDateSeparator = 0;  // 4 bytes, NUL-terminated
inline constexpr size_t kDateSeparatorSize = 4;
inline constexpr size_t kDateOrder = 4;      // 0 month-day-year, 1 day-month-year, 2 year-month-day
inline constexpr size_t kFourDigitYear = 5;
inline constexpr size_t kShortYearIs19xx = 6;
inline constexpr size_t kMonthLeadingZero = 7;
inline constexpr size_t kDayLeadingZero = 8;

// Number format block.
inline constexpr size_t kNumberFormat = 1030;
inline constexpr size_t kDecimalSeparator = 0;
inline constexpr size_t kThousandSeparator = 1;
inline constexpr size_t kLeadingZero = 3;

// Time format block.
inline constexpr size_t kTimeFormat = 1034;
inline constexpr size_t kTimeSeparator = 0;
inline constexpr size_t kTwelveHour = 1;
inline constexpr size_t kAmText = 2;  // 6 bytes, NUL-terminated
inline constexpr size_t kPmText = 8;  // 6 bytes, NUL-terminated
inline constexpr size_t kMeridiemTextSize = 6;
inline constexpr size_t kShowSeconds = 14;
inline constexpr size_t kShowMilliseconds = 15;

static_assert(kTimeFormat + kShowMilliseconds + 1 == kContextSize);

}  // namespace orm::context
