// Dates, times and timestamps: tables of known values and invalid input, and
// a round trip over every day of the calendar.
#include <gtest/gtest.h>

#include <cmath>

#include "engine_test.h"

namespace enginetest {
namespace {

using DatesTest = EngineTest;

// The columns run month, day, year, in the order EngEncodeDate takes them. Day 1 is 1/1/1, so
// 12/31/1 is 365 and 1/1/2 is 366. The century rule is pinned from both sides: 2/29/2000 is day
// 730179 with 3/1/2000 right after it, while 2/29/1900 gives 0.
TEST_F(DatesTest, EncodeDate) {
  struct Case {
    int16_t month, day, year;
    uint32_t expected;  // day number, 0 for an invalid date
  } cases[] = {
      {1, 1, 1, 1},          {12, 31, 1, 365},      {1, 1, 2, 366},
      {1, 1, 1970, 719163},  {3, 2, 1995, 728354},  {3, 1, 2000, 730180},
      {2, 29, 2000, 730179}, {2, 29, 2004, 731640}, {12, 31, 9999, 3652059},
      {2, 29, 1900, 0},      {2, 29, 2001, 0},      {2, 30, 2000, 0},
      {4, 31, 2000, 0},      {0, 1, 2000, 0},       {13, 1, 2000, 0},
      {1, 0, 2000, 0},       {1, 32, 2000, 0},      {1, 1, 0, 0},
      {1, 1, 10000, 0},      {-1, -1, -1, 0},       {1, 1, -5, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EngEncodeDate(c.month, c.day, c.year), c.expected) << c.month << "/" << c.day << "/" << c.year;
}

// The loops offer 31 days for every month and let the encoder refuse the impossible ones. Since
// expected grows only on accepted dates, a valid day refused or an invalid one accepted breaks the
// sequence at the next comparison.
TEST_F(DatesTest, EveryDayRoundTrips) {
  uint32_t expected = 1;
  for (int16_t year = 1; year <= 9999; ++year) {
    for (int16_t month = 1; month <= 12; ++month) {
      for (int16_t day = 1; day <= 31; ++day) {
        uint32_t date = EngEncodeDate(month, day, year);
        if (date == 0) continue;
        ASSERT_EQ(date, expected) << month << "/" << day << "/" << year;
        int16_t m = 0, d = 0, y = 0;
        ASSERT_EQ(EngDecodeDate(date, &m, &d, &y), orm::kOk);
        ASSERT_TRUE(m == month && d == day && y == year) << date;
        ++expected;
      }
    }
  }
  // Day 3652059 is 12/31/9999, and the counter stands one past it. The same number is then the
  // first one that decoding must refuse, as 0 is at the low end.
  EXPECT_EQ(expected, 3652060u);
  int16_t m, d, y;
  EXPECT_EQ(EngDecodeDate(0, &m, &d, &y), orm::kEngBadArgument);
  EXPECT_EQ(EngDecodeDate(3652060, &m, &d, &y), orm::kEngBadArgument);
}

// The third column holds seconds and milliseconds together, up to 59999. For 14:05 and 9000 that
// makes 14 * 3600000 + 5 * 60000 + 9000 = 50709000.
TEST_F(DatesTest, Times) {
  struct Case {
    int16_t hour, minute;
    uint16_t ms;
    uint16_t result;
    uint32_t time;
  } cases[] = {
      {0, 0, 0, orm::kOk, 0},
      {14, 5, 9000, orm::kOk, 50709000},
      {23, 59, 59999, orm::kOk, 86399999},
      {24, 0, 0, orm::kEngBadArgument, 0},
      {-1, 0, 0, orm::kEngBadArgument, 0},
      {0, 60, 0, orm::kEngBadArgument, 0},
      {0, 0, 60000, orm::kEngBadArgument, 0},
  };
  for (const Case& c : cases) {
    uint32_t time = 0;
    ASSERT_EQ(EngEncodeTime(c.hour, c.minute, c.ms, &time), c.result) << c.hour << ":" << c.minute;
    if (c.result != orm::kOk) continue;
    EXPECT_EQ(time, c.time);
    // None of these starting values occurs in a valid row, so the midnight row passes only if the
    // decoder writes all three.
    int16_t h = -1, m = -1;
    uint16_t ms = 1;
    EXPECT_EQ(EngDecodeTime(time, &h, &m, &ms), orm::kOk);
    EXPECT_TRUE(h == c.hour && m == c.minute && ms == c.ms) << time;
  }
  int16_t h, m;
  uint16_t ms;
  EXPECT_EQ(EngDecodeTime(86400000, &h, &m, &ms), orm::kEngBadArgument);
}

// A stamp is (date - 1) * 86400000 + time, in milliseconds: date 2 with time 1 gives 86400001.
TEST_F(DatesTest, Timestamps) {
  struct Case {
    uint32_t date, time;
    double stamp;
  } cases[] = {
      {1, 0, 0.0},
      {1, 86399999, 86399999.0},
      {2, 1, 86400001.0},
      {728354, 50709000, 728353.0 * 86400000 + 50709000},
      {3652059, 86399999, 3652058.0 * 86400000 + 86399999},
  };
  for (const Case& c : cases) {
    double stamp = -1;
    ASSERT_EQ(EngEncodeTimestamp(c.date, c.time, &stamp), orm::kOk);
    // Exact comparison works here because the largest stamp, about 3.2e14, is far below 2^53, so a
    // double holds each whole millisecond.
    EXPECT_EQ(stamp, c.stamp);
    uint32_t date = 0, time = 1;
    ASSERT_EQ(EngDecodeTimestamp(stamp, &date, &time), orm::kOk);
    EXPECT_EQ(date, c.date);
    EXPECT_EQ(time, c.time);
  }
  double stamp = 0;
  EXPECT_EQ(EngEncodeTimestamp(1, 86400000, &stamp), orm::kEngBadArgument);
  EXPECT_EQ(EngEncodeTimestamp(3652060, 0, &stamp), orm::kEngBadArgument);
  // Date 0 (text that was no date) gives a negative stamp, which does not decode.
  ASSERT_EQ(EngEncodeTimestamp(0, 5, &stamp), orm::kOk);
  EXPECT_LT(stamp, 0);
  uint32_t date = 7, time = 7;
  EXPECT_EQ(EngDecodeTimestamp(stamp, &date, &time), orm::kEngBadArgument);
  EXPECT_EQ(EngDecodeTimestamp(3652059.0 * 86400000, &date, &time), orm::kEngBadArgument);
  // NaN compares false with everything, so a range check that only looks for too small or too
  // large would let it through.
  EXPECT_EQ(EngDecodeTimestamp(std::nan(""), &date, &time), orm::kEngBadArgument);
}

}  // namespace
}  // namespace enginetest
