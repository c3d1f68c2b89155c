// Settings and WIN.INI keys into the client's context block.
#include "client_formats.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

#include "orm/client_context.h"
#include "orm/platform.h"

namespace flatfile {
namespace {

namespace ctx = orm::context;

// Collects a client's date, time, number and currency formats and puts them into effect for the
// running process. LoadIntlFromWinIni and ParseClientSetting each check a text and set optional
// members of a ClientFormats; whichever runs later wins, so the profile has to be loaded before
// explicit settings are parsed. ApplyClientFormats then copies the members that are set into the
// context block, at the offsets named in orm::context. The currency takes another path: it is
// written to a private profile file whose path is kept in gPrivateWinIni for the rest of the
// process.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Quoted(std::string_view value) {
  return "'" + std::string(value) + "'";
}

// Returns false in every case, so that a caller can report and leave in one statement; a null
// error only drops the message.
bool Fail(std::string* error, std::string_view name, std::string_view value, std::string_view wants) {
  if (error != nullptr) *error = std::string(name) + ": " + Quoted(value) + " is not " + std::string(wants);
  return false;
}

std::optional<bool> YesNo(std::string_view value) {
  const std::string v = Lower(value);
  if (v == "yes") return true;
  if (v == "no") return false;
  return std::nullopt;
}

// One character, where "\t" also spells a tab.
std::optional<char> OneCharacter(std::string_view value) {
  // The value here is two characters, a backslash and a t, as typed on a command line.
  if (value == "\\t") return '\t';
  if (value.size() == 1) return value[0];
  return std::nullopt;
}

// Clears the whole field first, so no tail of a longer earlier text remains, and copies at most
// size - 1 bytes so that a terminating zero is left. The size must be at least 1, or size - 1
// would wrap around.
void PutText(uint8_t* dest, size_t size, const std::string& text) {
  std::memset(dest, 0, size);
  std::memcpy(dest, text.data(), std::min(text.size(), size - 1));
}

// The engine's EngCurrentContext, found in the process at run time: a front
// end may have loaded the engine by a path of its own choosing (the tool
// does, to say where it looked), or as a dependency of an extension.
using CurrentContextFn = void* (*)();
CurrentContextFn FindCurrentContext() {
  // The default search sees only symbols with global visibility. An engine loaded with RTLD_LOCAL
  // is missed here, which is why its handle is asked for by library name below; RTLD_NOLOAD keeps
  // that call from loading an engine that is not there.
  if (void* f = ::dlsym(RTLD_DEFAULT, "EngCurrentContext")) return reinterpret_cast<CurrentContextFn>(f);
  void* engine = ::dlopen("libormix01.so", RTLD_NOW | RTLD_NOLOAD);
  if (engine == nullptr) return nullptr;
  void* f = ::dlsym(engine, "EngCurrentContext");
  ::dlclose(engine);  // NOLOAD took a reference of its own; the engine stays loaded
  return reinterpret_cast<CurrentContextFn>(f);
}

// The process's WIN.INI as a private copy of the user's with another currency
// symbol; removed when the process ends.
std::string gPrivateWinIni;

void RemovePrivateWinIni() {
  if (!gPrivateWinIni.empty()) ::unlink(gPrivateWinIni.c_str());
}

// Changes the currency symbol without touching the user's file. The first differing symbol creates
// the private copy, and later ones only rewrite the key in it. If the copy cannot be made, the
// symbol quietly stays as it was.
void UseCurrency(const std::string& symbol) {
  char current[32] = {};
  platform::GetProfileString("intl", "sCurrency", "", current, sizeof current);
  if (symbol == current) return;
  if (gPrivateWinIni.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/flatfile-win-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return;
    // The user's file has to be read before ORMIX_WININI is set below. A file that cannot be
    // opened gives an empty copy, to which the key is still added.
    std::ifstream user(platform::WinIniPath(), std::ios::binary);
    std::ostringstream bytes;
    if (user) bytes << user.rdbuf();
    const std::string copy = bytes.str();
    const bool written = ::write(fd, copy.data(), copy.size()) == static_cast<ssize_t>(copy.size());
    ::close(fd);
    if (!written) {
      ::unlink(name.c_str());
      return;
    }
    // Set only once the copy is complete, so a non-empty name means a usable file. This branch
    // therefore gets here once, and the exit handler is registered once; being registered after
    // the string was constructed, it runs before the string is destroyed.
    gPrivateWinIni = name;
    std::atexit(RemovePrivateWinIni);
    ::setenv("ORMIX_WININI", gPrivateWinIni.c_str(), 1);
  }
  platform::WritePrivateProfileString("intl", "sCurrency", symbol.c_str(), gPrivateWinIni.c_str());
}

// A short date picture such as "dd.MM.yyyy" or "M/d/yy".
void ReadShortDate(std::string_view picture, ClientFormats* formats) {
  // Takes order, widths and separator from the picture. For "dd.MM.yyyy" the day is at 0, the
  // month at 3 and the year at 6, so the order is 1; the runs of 2, 2 and 4 letters turn on both
  // leading zeros and the four-digit year. A picture that lacks a part or has another order, such
  // as year-day-month, changes nothing.
  const size_t month = picture.find_first_of("Mm");
  const size_t day = picture.find_first_of("dD");
  const size_t year = picture.find_first_of("yY");
  if (month == std::string_view::npos || day == std::string_view::npos || year == std::string_view::npos)
    return;
  if (month < day && day < year)
    formats->dateOrder = 0;
  else if (day < month && month < year)
    formats->dateOrder = 1;
  else if (year < month && month < day)
    formats->dateOrder = 2;
  else
    return;
  // Length of the run of one letter starting at a position, ignoring case, so "dD" counts as 2.
  auto run = [&](size_t at) {
    size_t end = at;
    while (end < picture.size() && std::tolower(static_cast<unsigned char>(picture[end])) ==
                                       std::tolower(static_cast<unsigned char>(picture[at])))
      ++end;
    return end - at;
  };
  formats->monthLeadingZero = run(month) >= 2;
  formats->dayLeadingZero = run(day) >= 2;
  formats->fourDigitYear = run(year) >= 4;
  // The separator is what follows the first part.
  const size_t first = std::min({month, day, year});
  const size_t after = first + run(first);
  // For "dd.MM.yyyy" after is 2 and next is 3, which gives "."; "ddMMyyyy" gives an empty
  // separator. A longer gap such as ", " leaves the member as it was.
  const size_t next = picture.find_first_of("MmdDyY", after);
  if (next != std::string_view::npos && next - after <= 1)
    formats->dateSeparator = picture.substr(after, next - after);
}

// A key of WIN.INI's "intl" section; nothing when the key is absent.
std::optional<std::string> WinIni(const char* key) {
  char value[64] = {};
  // The \x01 default marks an absent key, so that a key present with an empty value still counts:
  // for sThousand that means no separator.
  const uint16_t n = platform::GetProfileString("intl", key, "\x01", value, sizeof value);
  if (n == 1 && value[0] == '\x01') return std::nullopt;
  return std::string(value, n);
}

}  // namespace

// Names are matched without regard to case, and each branch checks the value before it assigns,
// which is what keeps formats unchanged on failure.
bool ParseClientSetting(std::string_view name, std::string_view value, ClientFormats* formats,
                        std::string* error) {
  const std::string key = Lower(name);
  if (key == "dateorder") {
    const std::string v = Lower(value);
    if (v == "mdy")
      formats->dateOrder = 0;
    else if (v == "dmy")
      formats->dateOrder = 1;
    else if (v == "ymd")
      formats->dateOrder = 2;
    else
      return Fail(error, name, value, "one of mdy, dmy, ymd");
  } else if (key == "datesep") {
    if (value.size() > 1) return Fail(error, name, value, "one character (or empty for none)");
    formats->dateSeparator = std::string(value);
  } else if (key == "year4" || key == "century19" || key == "seconds" || key == "millis") {
    const std::optional<bool> b = YesNo(value);
    if (!b) return Fail(error, name, value, "yes or no");
    if (key == "year4")
      formats->fourDigitYear = b;
    else if (key == "century19")
      formats->shortYearIs19xx = b;
    else if (key == "seconds")
      formats->showSeconds = b;
    else
      formats->showMilliseconds = b;
  } else if (key == "timesep") {
    const std::optional<char> c = OneCharacter(value);
    if (!c) return Fail(error, name, value, "one character");
    formats->timeSeparator = c;
  } else if (key == "clock") {
    if (value == "24")
      formats->twelveHour = false;
    else if (value == "12")
      formats->twelveHour = true;
    else
      return Fail(error, name, value, "12 or 24");
  } else if (key == "am" || key == "pm") {
    // The size limit counts the terminating zero, so a text must be shorter than it; PutText would
    // otherwise cut it.
    if (value.size() >= ctx::kMeridiemTextSize)
      return Fail(error, name, value, "a text of at most 5 characters");
    (key == "am" ? formats->amText : formats->pmText) = std::string(value);
  } else if (key == "decimal") {
    const std::optional<char> c = OneCharacter(value);
    // A digit or sign as separator could not be told apart from the number itself.
    if (!c || std::isdigit(static_cast<unsigned char>(*c)) || *c == '-' || *c == '+')
      return Fail(error, name, value, "one character other than a digit or sign");
    formats->decimalSeparator = c;
  } else if (key == "thousands") {
    if (value.empty()) {
      // Stores a zero character rather than clearing the optional, because an unset member would
      // leave the block's own separator in force.
      formats->thousandSeparator = '\0';
    } else {
      const std::optional<char> c = OneCharacter(value);
      if (!c || std::isdigit(static_cast<unsigned char>(*c)) || *c == '-' || *c == '+')
        return Fail(error, name, value, "one character other than a digit or sign (or empty for none)");
      formats->thousandSeparator = c;
    }
  } else if (key == "currency") {
    if (value.size() > 30) return Fail(error, name, value, "a text of at most 30 characters");
    formats->currency = std::string(value);
  } else {
    if (error != nullptr) {
      *error = "unknown setting " + Quoted(name) + " (known:";
      for (std::string_view known : kClientSettingNames) *error += " " + std::string(known);
      *error += ")";
    }
    return false;
  }
  return true;
}

void ApplyClientFormats(const ClientFormats& f) {
  const CurrentContextFn current = FindCurrentContext();
  // Done before the null check because the currency goes through the profile file and needs no
  // context block.
  if (f.currency) UseCurrency(*f.currency);
  if (current == nullptr) return;
  auto* block = static_cast<uint8_t*>(current());
  uint8_t* date = block + ctx::kDateFormat;
  uint8_t* number = block + ctx::kNumberFormat;
  uint8_t* time = block + ctx::kTimeFormat;
  // Writes 1 or 0 only for a member that was set; otherwise the byte keeps its value.
  auto flag = [](uint8_t* at, const std::optional<bool>& b) {
    if (b) *at = *b ? 1 : 0;
  };
  if (f.dateSeparator) PutText(date + ctx::kDateSeparator, ctx::kDateSeparatorSize, *f.dateSeparator);
  if (f.dateOrder) date[ctx::kDateOrder] = *f.dateOrder;
  flag(date + ctx::kFourDigitYear, f.fourDigitYear);
  flag(date + ctx::kShortYearIs19xx, f.shortYearIs19xx);
  flag(date + ctx::kMonthLeadingZero, f.monthLeadingZero);
  flag(date + ctx::kDayLeadingZero, f.dayLeadingZero);
  if (f.decimalSeparator) number[ctx::kDecimalSeparator] = static_cast<uint8_t>(*f.decimalSeparator);
  // The test is whether the optional holds a value, so a stored '\0' is written too and turns the
  // separator off.
  if (f.thousandSeparator) number[ctx::kThousandSeparator] = static_cast<uint8_t>(*f.thousandSeparator);
  flag(number + ctx::kLeadingZero, f.leadingZero);
  if (f.timeSeparator) time[ctx::kTimeSeparator] = static_cast<uint8_t>(*f.timeSeparator);
  flag(time + ctx::kTwelveHour, f.twelveHour);
  if (f.amText) PutText(time + ctx::kAmText, ctx::kMeridiemTextSize, *f.amText);
  if (f.pmText) PutText(time + ctx::kPmText, ctx::kMeridiemTextSize, *f.pmText);
  flag(time + ctx::kShowSeconds, f.showSeconds);
  flag(time + ctx::kShowMilliseconds, f.showMilliseconds);
}

void LoadIntlFromWinIni(ClientFormats* f) {
  // An absent key compares unequal to each text, so the value is dereferenced only when there is
  // one.
  if (const auto v = WinIni("iDate"); v == "0" || v == "1" || v == "2")
    f->dateOrder = static_cast<uint8_t>((*v)[0] - '0');
  if (const auto v = WinIni("sDate"); v && v->size() <= 1) f->dateSeparator = *v;
  // Read after iDate and sDate so that the picture overrides them: with iDate 0 and "dd.MM.yyyy"
  // the order ends as 1.
  if (const auto v = WinIni("sShortDate"); v) ReadShortDate(*v, f);
  // "0" means the twelve-hour clock, so the flag is the reverse of the digit.
  if (const auto v = WinIni("iTime"); v == "0" || v == "1") f->twelveHour = v == "0";
  if (const auto v = WinIni("sTime"); v && v->size() == 1) f->timeSeparator = (*v)[0];
  if (const auto v = WinIni("s1159"); v && v->size() < ctx::kMeridiemTextSize) f->amText = *v;
  if (const auto v = WinIni("s2359"); v && v->size() < ctx::kMeridiemTextSize) f->pmText = *v;
  if (const auto v = WinIni("sDecimal"); v && v->size() == 1) f->decimalSeparator = (*v)[0];
  if (const auto v = WinIni("sThousand"); v && v->size() <= 1)
    f->thousandSeparator = v->empty() ? '\0' : (*v)[0];
  if (const auto v = WinIni("iLzero"); v == "0" || v == "1") f->leadingZero = v == "1";
  if (const auto v = WinIni("sCurrency"); v && v->size() <= 30) f->currency = *v;
}

}  // namespace flatfile
