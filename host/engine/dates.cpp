// Dates, times and timestamps in the engine's encodings: a date is the day
// number counted from 0001-01-01 (1) in the proleptic Gregorian calendar, 0
// meaning no date; a time is milliseconds since midnight; a timestamp is a
// double of milliseconds since 0001-01-01 00:00. Years run from 1 to 9999.
//
// A timestamp of date 0 (which the driver may build from text that is no
// date) encodes to a negative stamp, which does not decode.
#include <cmath>
#include <cstdint>

#include "orm/abi.h"
#include "orm/result_codes.h"
#include "orm/services.h"

namespace engine {
namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kMsPerMinute = 60000;
constexpr int64_t kMsPerHour = 3600000;

constexpr bool IsLeap(int y) {
  return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

constexpr int DaysInMonth(int y, int m) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Day number of a valid date, counting 0001-01-01 as 1. The year is taken to
// start in March so that the leap day ends it.
constexpr uint32_t DayNumber(int y, int m, int d) {
  if (m <= 2) --y;
  int era = y / 400;  // y >= 0 here
  int yoe = y - era * 400;
  int doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 0000-03-01 is day era 0, doe 0; 0001-01-01 lies 306 days later.
  return static_cast<uint32_t>(era * 146097 + doe - 306 + 1);
}

struct Civil {
  int year, month, day;
};

constexpr Civil CivilOf(uint32_t date) {
  int z = static_cast<int>(date) - 1 + 306;
  int era = z / 146097;
  int doe = z - era * 146097;
  int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int mp = (5 * doy + 2) / 153;
  int d = doy - (153 * mp + 2) / 5 + 1;
  int m = mp < 10 ? mp + 3 : mp - 9;
  int y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return {y, m, d};
}

constexpr uint32_t kLastDate = DayNumber(9999, 12, 31);
static_assert(DayNumber(1, 1, 1) == 1);
static_assert(DayNumber(1, 12, 31) == 365 && DayNumber(2, 1, 1) == 366);
static_assert(DayNumber(1970, 1, 1) == 719163);
static_assert(CivilOf(kLastDate).year == 9999 && CivilOf(kLastDate).day == 31);

}  // namespace
}  // namespace engine

extern "C" {

ORM_EXPORT uint32_t EngEncodeDate(int16_t month, int16_t day, int16_t year) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return 0;
  if (day < 1 || day > engine::DaysInMonth(year, month)) return 0;
  return engine::DayNumber(year, month, day);
}

ORM_EXPORT uint16_t EngDecodeDate(uint32_t date, int16_t* month, int16_t* day, int16_t* year) {
  if (date == 0 || date > engine::kLastDate) return orm::kEngBadArgument;
  engine::Civil c = engine::CivilOf(date);
  if (month != nullptr) *month = static_cast<int16_t>(c.month);
  if (day != nullptr) *day = static_cast<int16_t>(c.day);
  if (year != nullptr) *year = static_cast<int16_t>(c.year);
  return orm::kOk;
}

ORM_EXPORT uint16_t EngEncodeTime(int16_t hour, int16_t minute, uint16_t milliseconds, uint32_t* time) {
  if (time == nullptr || hour < 0 || hour > 23 || minute < 0 || minute > 59 || milliseconds > 59999)
    return orm::kEngBadArgument;
  *time = static_cast<uint32_t>(hour * engine::kMsPerHour + minute * engine::kMsPerMinute + milliseconds);
  return orm::kOk;
}

ORM_EXPORT uint16_t EngDecodeTime(uint32_t time, int16_t* hour, int16_t* minute, uint16_t* milliseconds) {
  if (time >= engine::kMsPerDay) return orm::kEngBadArgument;
  if (hour != nullptr) *hour = static_cast<int16_t>(time / engine::kMsPerHour);
  if (minute != nullptr) *minute = static_cast<int16_t>(time % engine::kMsPerHour / engine::kMsPerMinute);
  if (milliseconds != nullptr) *milliseconds = static_cast<uint16_t>(time % engine::kMsPerMinute);
  return orm::kOk;
}

ORM_EXPORT uint16_t EngEncodeTimestamp(uint32_t date, uint32_t time, double* stamp) {
  if (stamp == nullptr || date > engine::kLastDate || time >= engine::kMsPerDay) return orm::kEngBadArgument;
  *stamp = static_cast<double>((static_cast<int64_t>(date) - 1) * engine::kMsPerDay + time);
  return orm::kOk;
}

ORM_EXPORT uint16_t EngDecodeTimestamp(double stamp, uint32_t* date, uint32_t* time) {
  // Whole milliseconds only: a fraction is dropped.
  if (!(stamp >= 0) || stamp >= static_cast<double>(engine::kLastDate) * engine::kMsPerDay)
    return orm::kEngBadArgument;
  auto ms = static_cast<int64_t>(std::floor(stamp));
  if (date != nullptr) *date = static_cast<uint32_t>(ms / engine::kMsPerDay + 1);
  if (time != nullptr) *time = static_cast<uint32_t>(ms % engine::kMsPerDay);
  return orm::kOk;
}

}  // extern "C"
