// The TIME and TIMESTAMP converters, called directly with the client's
// date and time formats written into its context block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "client_formats.h"
#include "convert/converters.h"
#include "orm/result_codes.h"
#include "orm/services.h"

namespace {

using dates_test::DateSettings;
using dates_test::kClock24;
using dates_test::kUsDates;
using dates_test::TimeSettings;

using dates_test::Converter;
using dates_test::Formatted;
using dates_test::RunFormat;

// The first flag selects the twelve-hour clock, the last two show seconds and milliseconds. With
// seconds hidden 14:05:09 is written as 14:05, which the tests below use to see what is lost.
constexpr TimeSettings kClock24Short = {':', false, "AM", "PM", false, false};
constexpr TimeSettings kClock12 = {':', true, "AM", "PM", true, false};
constexpr TimeSettings kClock12Short = {':', true, "AM", "PM", false, false};
constexpr TimeSettings kClockMs = {':', false, "AM", "PM", true, true};
constexpr TimeSettings kDotClock = {'.', false, "", "", false, false};
// The two day-half texts differ in length, and both differ from AM and PM, so the converters have
// to take them from the settings.
constexpr TimeSettings kGermanClock12 = {'.', true, "vorm", "nachm", false, false};
constexpr TimeSettings kNoSeparator = {'\0', false, "", "", true, false};
// The number sets the order of the parts: 1 writes 2 March 1995 as 2.3.95, day first, and 2 writes
// it as 1995-03-02, year first.
constexpr DateSettings kGermanDates = {".", 1, false, true, false, false};
constexpr DateSettings kIsoDates = {"--", 2, true, true, true, true};

// The engine takes seconds and milliseconds as one count: Time(14, 5, 9, 5) passes 9005. A failed
// encoding is reported by EXPECT, since ASSERT can't return from a function that has a result.
uint32_t Time(int h, int m, int s, int ms = 0) {
  uint32_t time = 0;
  EXPECT_EQ(EngEncodeTime(h, m, s * 1000 + ms, &time), orm::kOk);
  return time;
}

// Takes month, day, year in that order. The date is encoded first and then joined with a time from
// Time(); the stamp that results counts milliseconds, which the round trip below relies on.
double Stamp(int mo, int d, int y, uint32_t time) {
  double stamp = 0;
  EXPECT_EQ(EngEncodeTimestamp(EngEncodeDate(mo, d, y), time, &stamp), orm::kOk);
  return stamp;
}

// For a text of blanks only, find_last_not_of gives npos, and adding 1 wraps it to 0, so the
// length is 0 without a test of its own. "14:05   " gives 5.
uint16_t TrimmedLength(const std::string& text) {
  return static_cast<uint16_t>(text.find_last_not_of(' ') + 1);
}

// The converters take no format argument, so a test has to call SetTimes, and SetDates for
// timestamps, before it calls them.
class TimeConverters : public dates_test::ClientFormats {};

TEST_F(TimeConverters, FormatTimeWritesTheClientsClock) {
  // The expected text is as long as the width, with the filling blanks on the right written out.
  // On the twelve-hour clock the half hour after midnight is 00:30 AM, not 12:30 AM, while the one
  // after noon is 12:30 PM; the reader below depends on the same rule.
  struct Case {
    TimeSettings clock;
    uint32_t time;
    uint16_t width;
    const char* text;
  } cases[] = {
      {kClock24, Time(14, 5, 9), 10, "14:05:09  "},
      {kClock24Short, Time(14, 5, 9), 8, "14:05   "},
      {kClock12, Time(14, 5, 9), 13, "02:05:09 PM  "},
      {kClock12Short, Time(0, 30, 0), 10, "00:30 AM  "},
      {kClock12Short, Time(12, 30, 0), 10, "12:30 PM  "},
      {kGermanClock12, Time(9, 5, 0), 12, "09.05 vorm  "},
      {kClockMs, Time(14, 5, 9, 5), 14, "14:05:09.005  "},
      {kDotClock, Time(7, 0, 0), 6, "07.00 "},
      {kNoSeparator, Time(7, 0, 1), 10, "07:00:01  "},  // no separator set: ":"
      // A text as wide as the field fills it.
      {kClock24Short, Time(14, 5, 0), 5, "14:05"},
      {kClock24, Time(11, 55, 23), 8, "11:55:23"},
      {kClock12Short, Time(13, 2, 0), 8, "01:02 PM"},
      {kClock24Short, Time(14, 5, 0), 0, ""},
  };
  for (const Case& c : cases) {
    SetTimes(c.clock);
    Formatted out = RunFormat(convert::FormatTime, &c.time, c.width);
    EXPECT_EQ(out.code, orm::kOk);
    EXPECT_EQ(out.text, c.text);
  }
  // No value gives blanks over the full width, not stars, which are kept for values that do not
  // fit.
  EXPECT_EQ(RunFormat(convert::FormatTime, nullptr, 6).text, "      ");
}

// A text wider than its field is cut only where the cut reads back as the
// whole text does; else the field is all "*" and the value does not fit.
TEST_F(TimeConverters, WiderTextsAreCutOnlyWhereNothingIsLost) {
  // Whether a cut is allowed depends on the value, not only on the width. With 500 milliseconds,
  // 10 characters leave "14:05:09.5", which reads as 500 again; with 5 milliseconds they would
  // leave "14:05:09.0" and the 5 would be gone. In width 1, 14:05 would become "1", one o'clock.
  struct Case {
    TimeSettings clock;
    uint32_t time;
    uint16_t width;
    uint16_t code;
    const char* text;
  } cases[] = {
      {kClock12Short, Time(13, 2, 0), 5, orm::kValueTooWide, "*****"},  // afternoon text lost
      {kClock12Short, Time(13, 2, 0), 7, orm::kValueTooWide, "*******"},
      {kClock12Short, Time(12, 2, 0), 5, orm::kValueTooWide, "*****"},  // 12:02 would read 00:02
      {kClock12, Time(13, 2, 3), 8, orm::kValueTooWide, "********"},
      {kClock12Short, Time(0, 30, 0), 5, orm::kOk, "00:30"},  // the morning text is never read
      {kClock12Short, Time(11, 30, 0), 6, orm::kOk, "11:30 "},
      {kClock24, Time(14, 5, 0), 5, orm::kOk, "14:05"},  // no seconds lost
      {kClock24, Time(14, 5, 9), 5, orm::kValueTooWide, "*****"},
      {kClockMs, Time(14, 5, 9), 8, orm::kOk, "14:05:09"},
      {kClockMs, Time(14, 5, 9, 500), 10, orm::kOk, "14:05:09.5"},
      {kClockMs, Time(14, 5, 9, 5), 10, orm::kValueTooWide, "**********"},
      {kClock24Short, Time(14, 5, 0), 1, orm::kValueTooWide, "*"},
  };
  for (const Case& c : cases) {
    SetTimes(c.clock);
    Formatted out = RunFormat(convert::FormatTime, &c.time, c.width);
    EXPECT_EQ(out.code, c.code) << c.text;
    EXPECT_EQ(out.text, c.text);
  }
  // The same rule for a date and time together. In width 8 only the date 03/02/95 is left, which
  // reads as midnight: right for the second stamp, wrong for 14:05. "2.3.95 02:05 PM" has 15
  // characters, so width 14 would keep a lone P and the afternoon would be lost, while 09:05 can
  // do without its AM.
  const struct {
    DateSettings dates;
    TimeSettings clock;
    double stamp;
    uint16_t width;
    uint16_t code;
    const char* text;
  } stamps[] = {
      {kUsDates, kClock24Short, Stamp(3, 2, 1995, Time(14, 5, 0)), 8, orm::kValueTooWide, "********"},
      {kUsDates, kClock24Short, Stamp(3, 2, 1995, 0), 8, orm::kOk, "03/02/95"},
      {kGermanDates, kClock12Short, Stamp(3, 2, 1995, Time(14, 5, 0)), 14, orm::kValueTooWide,
       "**************"},
      {kGermanDates, kClock12Short, Stamp(3, 2, 1995, Time(9, 5, 0)), 12, orm::kOk, "2.3.95 09:05"},
  };
  for (const auto& c : stamps) {
    SetDates(c.dates);
    SetTimes(c.clock);
    Formatted out = RunFormat(convert::FormatTimestamp, &c.stamp, c.width);
    EXPECT_EQ(out.code, c.code) << c.text;
    EXPECT_EQ(out.text, c.text);
  }
  // What is left in a refused field reads as blank, not as a time.
  SetTimes(kClock24);
  // An array and not a literal, because the converters take a pointer to writable characters.
  char stars[] = "*****";
  uint32_t time = 7;
  double stamp = 7;
  EXPECT_EQ(convert::ParseTime(stars, &time, 5, 0), orm::kBlankField);
  EXPECT_EQ(convert::ParseTimestamp(stars, &stamp, 5, 0), orm::kBlankField);
}

TEST_F(TimeConverters, ParseTimeReadsTheClientsClock) {
  // The length stands apart from the text so that a field can end inside it. The time counts only
  // in rows with kOk; the zeros in the others are not compared. On the twelve-hour clock PM adds
  // twelve to 02:05:09 and gives 14:05:09, but leaves 12:30 as it is, and 12:30 without a PM is
  // half past midnight.
  struct Case {
    TimeSettings clock;
    const char* text;
    uint16_t length;
    uint16_t code;
    uint32_t time;
  } cases[] = {
      {kClock24, "14:05:09", 8, orm::kOk, Time(14, 5, 9)},
      {kClock24, "14:05", 5, orm::kOk, Time(14, 5, 0)},
      {kClock24, "14", 2, orm::kOk, Time(14, 0, 0)},
      {kClock24, " \t14:05", 7, orm::kOk, Time(14, 5, 0)},
      {kClock24, "14:5:7", 6, orm::kOk, Time(14, 5, 7)},
      {kClock24, "14:059", 6, orm::kOk, Time(14, 5, 0)},  // two digits at most
      {kDotClock, "07.30", 5, orm::kOk, Time(7, 30, 0)},
      {kClock12, "02:05:09 PM", 11, orm::kOk, Time(14, 5, 9)},
      {kClock12, "12:30", 5, orm::kOk, Time(0, 30, 0)},
      {kClock12, "12:30 PM", 8, orm::kOk, Time(12, 30, 0)},
      {kClock12, "12:30 AM", 8, orm::kOk, Time(0, 30, 0)},
      {kClock12, "02:30 PX", 8, orm::kOk, Time(2, 30, 0)},  // P found, PM not there
      {kGermanClock12, "2.30 nachm", 10, orm::kOk, Time(14, 30, 0)},
      // The fraction of a second: up to three digits as a decimal fraction.
      {kClockMs, "14:05:09.123", 12, orm::kOk, Time(14, 5, 9, 123)},
      {kClockMs, "14:05:09.005", 12, orm::kOk, Time(14, 5, 9, 5)},
      {kClockMs, "14:05:09.5", 10, orm::kOk, Time(14, 5, 9, 500)},
      {kClockMs, "14:05:09.1239", 13, orm::kOk, Time(14, 5, 9, 123)},
      // The field ends at its length: what follows is not looked at.
      {kClock24, "14:05:09", 5, orm::kOk, Time(14, 5, 0)},
      {kClock12, "12:30 PM", 5, orm::kOk, Time(0, 30, 0)},
      {kClockMs, "14:05:09.123", 10, orm::kOk, Time(14, 5, 9, 100)},
      // A text without a leading hour reads as midnight.
      {kClock24, "noon", 4, orm::kOk, Time(0, 0, 0)},
      // No time of day.
      {kClock24, "25:00", 5, orm::kValueTooWide, 0},
      {kClock24, "14:75", 5, orm::kValueTooWide, 0},
      {kClock24, "14:05:-1", 8, orm::kValueTooWide, 0},
      {kClock24, "99999999:00", 11, orm::kValueTooWide, 0},
      // Blank.
      {kClock24, "     ", 5, orm::kBlankField, 0},
      {kClock24, "14:05", 0, orm::kBlankField, 0},
  };
  for (const Case& c : cases) {
    SetTimes(c.clock);
    dates_test::FieldText text(c.text);
    // The preset must still be there after a blank or refused text: the reader may write the value
    // only when it returns kOk.
    uint32_t time = 0xDEADBEEF;
    EXPECT_EQ(convert::ParseTime(text.data(), &time, c.length, 0), c.code) << c.text;
    EXPECT_EQ(time, c.code == orm::kOk ? c.time : 0xDEADBEEF) << c.text;
  }
  SetTimes(kClock24);
  char blank[] = "   ";
  char time[] = "99:99";
  // Without a place for the value a blank field is still told from a filled one, but the time is
  // not checked: "99:99" gives kOk here, while "25:00" above is refused when there is a value to
  // write.
  EXPECT_EQ(convert::ParseTime(blank, nullptr, 3, 0), orm::kBlankField);
  EXPECT_EQ(convert::ParseTime(time, nullptr, 5, 0), orm::kOk);
}

TEST_F(TimeConverters, TimesRoundTripThroughTheirText) {
  const TimeSettings clocks[] = {kClock24, kClock12, kClockMs, kDotClock, kGermanClock12};
  // The times sit at the turns of the twelve-hour clock: the last minute of the hour after
  // midnight, the minute before noon, noon itself, the hour after it and the end of the day. The
  // milliseconds 1, 30 and 999 need two, one and no leading zeros in the fraction.
  const uint32_t times[] = {Time(0, 0, 0),  Time(0, 59, 59, 1), Time(11, 59, 0, 999),
                            Time(12, 0, 0), Time(13, 1, 2, 30), Time(23, 59, 59, 999)};
  for (const TimeSettings& clock : clocks) {
    SetTimes(clock);
    for (uint32_t time : times) {
      // In a wide field, and in one exactly as wide as the text.
      const uint16_t exact = TrimmedLength(RunFormat(convert::FormatTime, &time, 20).text);
      // The 20 is given its type because both elements of the braced list must have the same one.
      for (uint16_t width : {uint16_t{20}, exact}) {
        Formatted out = RunFormat(convert::FormatTime, &time, width);
        uint32_t back = 0;
        ASSERT_EQ(convert::ParseTime(out.text.data(), &back, TrimmedLength(out.text), 0), orm::kOk)
            << out.text;
        // What the clock does not show reads back as 0.
        const uint32_t unit = !clock.showSeconds ? 60000 : !clock.showMilliseconds ? 1000 : 1;
        const uint32_t shown = time - time % unit;
        EXPECT_EQ(back, shown) << out.text << " in width " << width;
      }
    }
  }
}

TEST_F(TimeConverters, FormatTimestampWritesDateBlankTime) {
  struct Case {
    DateSettings dates;
    TimeSettings clock;
    double stamp;
    uint16_t width;
    const char* text;
    // Rows that leave the code out expect kOk. It has to stay the last member, as only trailing
    // initializers can be left out.
    uint16_t code = orm::kOk;
  } cases[] = {
      {kUsDates, kClock24, Stamp(3, 2, 1995, Time(14, 5, 9)), 20, "03/02/95 14:05:09   "},
      // Short years lose the leading zero a DATE field keeps.
      {kUsDates, kClock24, Stamp(3, 2, 1905, Time(14, 5, 9)), 20, "03/02/5 14:05:09    "},
      {kUsDates, kClock24, Stamp(3, 2, 2005, Time(14, 5, 9)), 20, "03/02/2005 14:05:09 "},
      {kGermanDates, kClock12Short, Stamp(3, 2, 1995, Time(14, 5, 0)), 16, "2.3.95 02:05 PM "},
      // One separator character only.
      {kIsoDates, kClockMs, Stamp(3, 2, 1995, Time(0, 0, 1, 20)), 24, "1995-03-02 00:00:01.020 "},
      // A date that does not fit is no value that fits; nor is a time cut off.
      {kUsDates, kClock24Short, Stamp(3, 2, 1995, Time(14, 5, 0)), 7, "*******", orm::kValueTooWide},
      {kUsDates, kClock24Short, Stamp(3, 2, 1995, Time(14, 5, 0)), 8, "********", orm::kValueTooWide},
      {kUsDates, kClock24, Stamp(3, 2, 1995, Time(14, 5, 9)), 14, "**************", orm::kValueTooWide},
      // A cut that reads back as the whole text is kept: midnight, no seconds.
      {kUsDates, kClock24Short, Stamp(3, 2, 1995, 0), 8, "03/02/95"},
      {kUsDates, kClock24, Stamp(3, 2, 1995, Time(14, 5, 0)), 14, "03/02/95 14:05"},
      // A text as wide as the field fills it.
      {kUsDates, kClock24Short, Stamp(3, 2, 1995, Time(14, 5, 0)), 14, "03/02/95 14:05"},
  };
  // The year 2005 is written in full because a short "5" already means 1905, and the reader takes
  // it that way. Date and time are one text when it comes to the width: 14 characters hold
  // "03/02/95 14:05" whole, and also as a cut of 14:05:00, but not of 14:05:09.
  for (const Case& c : cases) {
    SetDates(c.dates);
    SetTimes(c.clock);
    Formatted out = RunFormat(convert::FormatTimestamp, &c.stamp, c.width);
    EXPECT_EQ(out.code, c.code) << c.text;
    EXPECT_EQ(out.text, c.text);
  }
  EXPECT_EQ(RunFormat(convert::FormatTimestamp, nullptr, 5).text, "     ");
  // A stamp of -1 is treated like no value at all: the field is blank, not filled with stars.
  const double noStamp = -1;
  EXPECT_EQ(RunFormat(convert::FormatTimestamp, &noStamp, 5).text, "     ");
}

TEST_F(TimeConverters, ParseTimestampReadsDateThenTime) {
  // Blanks before the date are skipped, and several tabs may stand between date and time. A bad
  // time refuses the whole field even when its date is good, as 25:00 shows. The twelve-hour rule
  // holds here too: 12:05 without PM is five past midnight.
  struct Case {
    DateSettings dates;
    TimeSettings clock;
    const char* text;
    uint16_t length;
    uint16_t code;
    double stamp;
  } cases[] = {
      {kUsDates, kClock24, "03/02/95 14:05:09", 17, orm::kOk, Stamp(3, 2, 1995, Time(14, 5, 9))},
      {kUsDates, kClock24, "  3/2/1995\t\t14:05", 17, orm::kOk, Stamp(3, 2, 1995, Time(14, 5, 0))},
      {kUsDates, kClock24, "03/02/5 14:05:09", 16, orm::kOk, Stamp(3, 2, 1905, Time(14, 5, 9))},
      {kGermanDates, kClock12Short, "2.3.95 02:05 PM", 15, orm::kOk, Stamp(3, 2, 1995, Time(14, 5, 0))},
      {kGermanDates, kClock12Short, "2.3.95 12:05", 12, orm::kOk, Stamp(3, 2, 1995, Time(0, 5, 0))},
      // A date alone is midnight.
      {kUsDates, kClock24, "03/02/95", 8, orm::kOk, Stamp(3, 2, 1995, 0)},
      // The field ends at its length.
      {kUsDates, kClock24, "03/02/95 14:05:09", 14, orm::kOk, Stamp(3, 2, 1995, Time(14, 5, 0))},
      {kUsDates, kClock24, "03/02/95 25:00", 14, orm::kValueTooWide, 0},
      {kUsDates, kClock24, "   ", 3, orm::kBlankField, 0},
      {kUsDates, kClock24, "03/02/95", 0, orm::kBlankField, 0},
  };
  for (const Case& c : cases) {
    SetDates(c.dates);
    SetTimes(c.clock);
    dates_test::FieldText text(c.text);
    // No row expects -7, so finding it again after a blank or refused text shows that nothing was
    // written.
    double stamp = -7;
    EXPECT_EQ(convert::ParseTimestamp(text.data(), &stamp, c.length, 0), c.code) << c.text;
    EXPECT_EQ(stamp, c.code == orm::kOk ? c.stamp : -7) << c.text;
  }
}

TEST_F(TimeConverters, ParseTimestampTakesANonDateAsItComes) {
  // The date is not checked: text that is no date gives the engine's date 0,
  // whose timestamp the engine does not decode again.
  SetDates(kUsDates);
  SetTimes(kClock24);
  // February has no 30th, yet the field is accepted, unlike one with a bad time.
  char text[] = "02/30/95 10:00";
  double stamp = 0;
  ASSERT_EQ(convert::ParseTimestamp(text, &stamp, 14, 0), orm::kOk);
  // The engine builds the expected stamp from date 0 and ten o'clock, which shows that the time is
  // kept although the date is lost. Writing that stamp gives a blank field, so such a text does
  // not come back.
  double expected = 0;
  ASSERT_EQ(EngEncodeTimestamp(0, Time(10, 0, 0), &expected), orm::kOk);
  EXPECT_EQ(stamp, expected);
  EXPECT_EQ(RunFormat(convert::FormatTimestamp, &stamp, 20).text, std::string(20, ' '));
}

TEST_F(TimeConverters, TimestampsRoundTripThroughTheirText) {
  const DateSettings dates[] = {kUsDates, kGermanDates, kIsoDates};
  // Each of these clocks shows seconds. The shown value below drops only milliseconds, so a clock
  // without seconds would need a larger unit there, as in the test for times.
  const TimeSettings clocks[] = {kClock24, kClock12, kClockMs};
  // The dates cover the first day of 1900, the last second of 1999, a leap day and a year before
  // 1900, so both short and full years come up. Noon and half past midnight try the twelve-hour
  // clock, and only the leap day has milliseconds to lose.
  const double stamps[] = {Stamp(1, 1, 1900, 0), Stamp(12, 31, 1999, Time(23, 59, 59)),
                           Stamp(2, 29, 2000, Time(12, 0, 1, 250)), Stamp(7, 4, 1776, Time(0, 30, 0))};
  for (const DateSettings& d : dates)
    for (const TimeSettings& clock : clocks) {
      SetDates(d);
      SetTimes(clock);
      for (double stamp : stamps) {
        // The longest text here, a year-first date with milliseconds, has 23 characters, so width
        // 30 cuts nothing.
        Formatted out = RunFormat(convert::FormatTimestamp, &stamp, 30);
        double back = 0;
        ASSERT_EQ(convert::ParseTimestamp(out.text.data(), &back, TrimmedLength(out.text), 0), orm::kOk)
            << out.text;
        // A stamp is a double, so the remainder needs fmod. For 12:00:01.250 it is 250, and
        // 12:00:01 is expected back unless the clock shows milliseconds. The comparison can be
        // exact because these stamps are whole milliseconds.
        const double shown = clock.showMilliseconds ? stamp : stamp - std::fmod(stamp, 1000);
        EXPECT_EQ(back, shown) << out.text;
      }
    }
}

}  // namespace
