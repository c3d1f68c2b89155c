// The client's date, time and number formats as a front end sets them: from
// name/value settings (the tool's `--name value` flags, the SQL module's
// `name=value` options) and from WIN.INI's "intl" section. The driver reads
// these formats from the current client's context block at every
// conversion, so applying them before a table is opened is all it takes.
//
// Every member is optional: one that was never set leaves the block's byte as
// the engine made it. Load WIN.INI first and parse the settings after it, so
// that a setting given explicitly wins over WIN.INI.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace flatfile {

struct ClientFormats {
  // Date format.
  std::optional<uint8_t> dateOrder;          // 0 month-day-year, 1 day-month-year, 2 year-month-day
  std::optional<std::string> dateSeparator;  // at most one character; empty: dates without separator
  std::optional<bool> fourDigitYear;
  std::optional<bool> shortYearIs19xx;   // two-digit years read as 1900 to 1999
  std::optional<bool> monthLeadingZero;  // from WIN.INI's sShortDate only
  std::optional<bool> dayLeadingZero;    // from WIN.INI's sShortDate only
  // Time format.
  std::optional<char> timeSeparator;
  std::optional<bool> twelveHour;
  std::optional<std::string> amText;  // at most 5 characters
  std::optional<std::string> pmText;  // at most 5 characters
  std::optional<bool> showSeconds;
  std::optional<bool> showMilliseconds;
  // Number format.
  std::optional<char> decimalSeparator;
  std::optional<char> thousandSeparator;  // '\0': none
  std::optional<bool> leadingZero;        // from WIN.INI's iLzero only
  // The currency symbol; the driver's money fields show "$" only when it is "$".
  std::optional<std::string> currency;
};

// The setting names, in the order the front ends list them.
inline constexpr std::string_view kClientSettingNames[] = {
    "dateorder", "datesep", "year4",  "century19", "timesep",   "clock",   "am",
    "pm",        "seconds", "millis", "decimal",   "thousands", "currency"};

// Sets the member a setting names. On an unknown name or a value the setting
// does not take, returns false with `error` naming both; `formats` is then
// unchanged.
bool ParseClientSetting(std::string_view name, std::string_view value, ClientFormats* formats,
                        std::string* error);

// Writes every member that is set into the current client's context block
// (EngCurrentContext of the engine loaded in the process; nothing when no
// engine is loaded). The currency symbol reaches the driver through
// WIN.INI's "intl" section, which it reads at every open: when one is set, the
// process's WIN.INI becomes a private copy of the user's with that symbol
// (ORMIX_WININI names it); the user's own file is never written.
void ApplyClientFormats(const ClientFormats& formats);

// Fills the members that WIN.INI's "intl" section sets (iDate, sDate,
// sShortDate, iTime, sTime, s1159, s2359, sDecimal, sThousand, iLzero,
// sCurrency); keys that are absent or unusable leave their members as they
// were.
void LoadIntlFromWinIni(ClientFormats* formats);

}  // namespace flatfile
