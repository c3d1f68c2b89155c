// The date and time text routines shared by the DATE, TIME and TIMESTAMP
// converters: the client's date and time formats as read from its context
// block, and the readers and writers of date and time text.
//
// The readers work on a bounded range of the field's text (which has no NUL
// after it) and never look past its end; the writers write into buffers of
// the room they are given. Numbers are printed and read here directly, with
// the rules of the printf and scanf conversions the converters are known by
// ("%hd", "%02d", "%04d", "%2d"), so that no format is built from client
// text and no field needs a NUL behind it. Relies on the client's context block
// and the engine's date and time codecs.
#pragma once

#include <cstdint>

namespace convert {

// The date format block: bytes 0-3 separator, 4 order, 5 fourDigitYear,
// 6 shortYearIs19xx, 7 monthLeadingZero, 8 dayLeadingZero.
struct DateFormat {
  char separator[4];  // NUL-terminated, at most 3 characters
  uint8_t separatorLength;
  uint8_t order;  // 0 month-day-year, 1 day-month-year, 2 year-month-day
  bool fourDigitYear;
  bool shortYearIs19xx;
  bool monthLeadingZero;
  bool dayLeadingZero;
};

// The time format block: byte 0 separator, 1 twelveHour, 2-7 amText,
// 8-13 pmText, 14 showSeconds, 15 showMilliseconds.
struct TimeFormat {
  char separator;  // a NUL separator counts as ":"
  bool twelveHour;
  char amText[7];  // NUL-terminated copies, at most 6 characters
  char pmText[7];
  uint8_t amLength;
  uint8_t pmLength;
  bool showSeconds;
  bool showMilliseconds;
};

// The calling client's formats as its context block holds them at this
// call; without a context block every byte counts as 0. The formats are
// built again only when the block's bytes differ from the ones they were
// built from; a reference stays good until then.
const DateFormat& ClientDateFormat();
const TimeFormat& ClientTimeFormat();

// Date parts as read or to be written; -1 marks a part that was not read.
struct DateParts {
  int16_t day = -1;
  int16_t month = -1;
  int16_t year = -1;
  int16_t yearDigits = 0;  // digits the text gave the year: only two or fewer make a short year
};

// Room for any text WriteDateText makes, its NUL included.
inline constexpr uint16_t kDateTextRoom = 32;
// Room for any text WriteTimeText makes, its NUL included.
inline constexpr uint16_t kTimeTextRoom = 40;

// Reads a date from [text, end): the position after it, or null when no
// year could be read (parts not read stay -1).
const char* ReadDateText(const char* text, const char* end, const DateFormat& format, DateParts* parts);
// Writes the parts in the client's order into `text` (kDateTextRoom bytes)
// with a NUL after them; returns the number of characters.
uint16_t WriteDateText(char* text, const DateFormat& format, const DateParts& parts);
// The same by the general writer alone, which the quick one agrees with;
// for tests.
uint16_t WriteDateTextInParts(char* text, const DateFormat& format, const DateParts& parts);
// The date of a timestamp, years 1900 to 1999 short unless four digits are
// asked for, one separator character; kBlankField (nothing written) when the
// text and its NUL do not fit `room`, or the date does not decode.
uint16_t WriteStampDateText(uint32_t date, const DateFormat& format, char* text, uint16_t room);
// Reads a time from [text, end) into *time. kValueTooWide when the hour,
// minute or seconds read make no time of day.
uint16_t ReadTimeText(const char* text, const char* end, const TimeFormat& format, uint32_t* time);
// Writes the time into `text` (room bytes, at most room - 1 characters and a
// NUL); a time that does not decode writes the empty text.
uint16_t WriteTimeText(uint32_t time, const TimeFormat& format, char* text, uint16_t room);

// True when the first `count` characters of the text are all blanks.
bool LeadingBlanks(const char* text, uint16_t count);
// The first character of [text, end) that is neither blank nor tab.
const char* SkipBlanksAndTabs(const char* text, const char* end);

}  // namespace convert
