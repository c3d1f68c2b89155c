// The client's formats from settings and from WIN.INI, as they land in the
// context block the driver's converters read.
#include "client_formats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "orm/client_context.h"
#include "orm/platform.h"
#include "orm/services.h"
#include "temp_dir.h"

namespace {

namespace ctx = orm::context;
using flatfile::ClientFormats;

// Follows client formats from their text form to the bytes of the engine's context block. Settings
// by name and the [intl] section of WIN.INI both fill a ClientFormats, in which a member can stay
// unset; applying it writes the set members and leaves the other bytes alone. Order matters:
// WIN.INI is loaded first and settings are parsed over it, so the later value wins, and nothing
// reaches the block before the apply. The fixture saves the block before a test and puts it back
// afterwards.
const uint8_t* Block() {
  return static_cast<const uint8_t*>(EngCurrentContext());
}

class ClientFormatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file is named but not created, so WIN.INI is missing until a test writes it.
    winIni_ = dir_.File("win.ini");
    ::setenv("ORMIX_WININI", winIni_.c_str(), 1);
    // The block belongs to the engine and outlives the test, so a copy is kept to undo what the
    // test applies.
    std::memcpy(saved_, EngCurrentContext(), sizeof saved_);
  }
  void TearDown() override { std::memcpy(EngCurrentContext(), saved_, sizeof saved_); }

  testing_support::TempDir dir_;
  std::string winIni_;
  uint8_t saved_[ctx::kContextSize];
};

TEST_F(ClientFormatsTest, SettingsLandAtTheirBytes) {
  ClientFormats f;
  std::string error;
  const std::pair<const char*, const char*> settings[] = {
      {"dateorder", "dmy"}, {"datesep", "."},  {"year4", "yes"}, {"century19", "no"},
      {"timesep", "."},     {"clock", "12"},   {"am", "vorm"},   {"pm", "nachm"},
      {"seconds", "no"},    {"millis", "yes"}, {"decimal", ","}, {"thousands", " "}};
  // Parsing touches f alone; the block changes at the single apply after the loop.
  for (const auto& [name, value] : settings)
    ASSERT_TRUE(flatfile::ParseClientSetting(name, value, &f, &error)) << error;
  flatfile::ApplyClientFormats(f);

  const uint8_t* date = Block() + ctx::kDateFormat;
  // The date part begins with its separator as a NUL-terminated text, unlike the time and number
  // separators below, which are checked as single bytes.
  EXPECT_STREQ(reinterpret_cast<const char*>(date), ".");
  // Orders are numbered mdy 0, dmy 1, ymd 2.
  EXPECT_EQ(date[ctx::kDateOrder], 1);
  EXPECT_EQ(date[ctx::kFourDigitYear], 1);
  EXPECT_EQ(date[ctx::kShortYearIs19xx], 0);
  EXPECT_EQ(date[ctx::kMonthLeadingZero], 1) << "not set, so left as the engine made it";
  const uint8_t* time = Block() + ctx::kTimeFormat;
  EXPECT_EQ(time[ctx::kTimeSeparator], '.');
  EXPECT_EQ(time[ctx::kTwelveHour], 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(time + ctx::kAmText), "vorm");
  EXPECT_STREQ(reinterpret_cast<const char*>(time + ctx::kPmText), "nachm");
  EXPECT_EQ(time[ctx::kShowSeconds], 0);
  EXPECT_EQ(time[ctx::kShowMilliseconds], 1);
  const uint8_t* number = Block() + ctx::kNumberFormat;
  EXPECT_EQ(number[ctx::kDecimalSeparator], ',');
  EXPECT_EQ(number[ctx::kThousandSeparator], ' ');
}

TEST_F(ClientFormatsTest, ShorterTextsClearWhatLongerOnesLeft) {
  ClientFormats f;
  std::string error;
  ASSERT_TRUE(flatfile::ParseClientSetting("am", "vorm", &f, &error));
  // This first apply leaves "vorm" in the block, so that the shorter text has something to clear.
  flatfile::ApplyClientFormats(f);
  ASSERT_TRUE(flatfile::ParseClientSetting("am", "a", &f, &error));
  // An empty text is a valid date or thousands separator and is stored as a zero byte; the decimal
  // and time separators refuse it.
  ASSERT_TRUE(flatfile::ParseClientSetting("datesep", "", &f, &error));
  ASSERT_TRUE(flatfile::ParseClientSetting("thousands", "", &f, &error));
  flatfile::ApplyClientFormats(f);
  // All six bytes are compared because a string comparison would stop at the first NUL and miss
  // the "rm" that a plain copy of "a" leaves behind. Six is the five characters allowed plus the
  // NUL.
  EXPECT_EQ(std::memcmp(Block() + ctx::kTimeFormat + ctx::kAmText, "a\0\0\0\0\0", 6), 0);
  EXPECT_EQ(Block()[ctx::kDateFormat + ctx::kDateSeparator], 0);
  EXPECT_EQ(Block()[ctx::kNumberFormat + ctx::kThousandSeparator], 0);
}

TEST_F(ClientFormatsTest, TabSpelledAsBackslashT) {
  ClientFormats f;
  std::string error;
  // The value is two characters, a backslash and a t, as a user types it on a command line.
  ASSERT_TRUE(flatfile::ParseClientSetting("thousands", "\\t", &f, &error));
  EXPECT_EQ(f.thousandSeparator, '\t');
}

TEST_F(ClientFormatsTest, BadNamesAndValuesAreNamedAndChangeNothing) {
  struct Case {
    const char* name;
    const char* value;
    // Part of the error that tells what was wrong: the accepted values, the limit or the value
    // given.
    const char* mentions;
  };
  const Case cases[] = {
      {"dateorder", "myd", "mdy, dmy, ymd"}, {"datesep", "--", "'--'"},
      {"year4", "maybe", "yes or no"},       {"clock", "13", "12 or 24"},
      {"am", "morning", "5 characters"},     {"decimal", "5", "'5'"},
      {"decimal", "", "one character"},      {"thousands", "ab", "'ab'"},
      {"timesep", "", "one character"},      {"datefmt", "x", "unknown setting 'datefmt'"},
  };
  for (const Case& c : cases) {
    // A fresh object for each case, so a member found set below can come from this refused setting
    // alone.
    ClientFormats f;
    std::string error;
    EXPECT_FALSE(flatfile::ParseClientSetting(c.name, c.value, &f, &error)) << c.name << "=" << c.value;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    EXPECT_NE(error.find(c.name), std::string::npos) << error;
    EXPECT_FALSE(f.dateOrder || f.dateSeparator || f.fourDigitYear || f.twelveHour || f.amText ||
                 f.decimalSeparator || f.thousandSeparator || f.timeSeparator);
  }
}

// The short date picture gives the year length and the leading zeros: MM, dd and yyyy turn the
// three on. iTime=0 selects the twelve-hour clock and iLzero=0 switches the leading zero of
// numbers off.
TEST_F(ClientFormatsTest, WinIniIntlThenSettingsOverIt) {
  dir_.Write("win.ini",
             "[intl]\r\niDate=1\r\nsDate=.\r\nsShortDate=dd.MM.yyyy\r\niTime=0\r\nsTime=:\r\n"
             "s1159=am\r\ns2359=pm\r\nsDecimal=,\r\nsThousand=.\r\niLzero=0\r\nsCurrency=DM\r\n");
  ClientFormats f;
  flatfile::LoadIntlFromWinIni(&f);
  EXPECT_EQ(f.dateOrder, 1);
  EXPECT_EQ(f.dateSeparator, ".");
  EXPECT_EQ(f.fourDigitYear, true);
  EXPECT_EQ(f.monthLeadingZero, true);
  EXPECT_EQ(f.dayLeadingZero, true);
  EXPECT_EQ(f.twelveHour, true);
  EXPECT_EQ(f.amText, "am");
  EXPECT_EQ(f.decimalSeparator, ',');
  EXPECT_EQ(f.thousandSeparator, '.');
  EXPECT_EQ(f.leadingZero, false);
  EXPECT_EQ(f.currency, "DM");

  std::string error;
  ASSERT_TRUE(flatfile::ParseClientSetting("dateorder", "ymd", &f, &error));
  flatfile::ApplyClientFormats(f);
  // The setting replaced the dmy order of the file with ymd, while iLzero from the same file still
  // arrives in the block.
  EXPECT_EQ(Block()[ctx::kDateFormat + ctx::kDateOrder], 2);
  EXPECT_EQ(Block()[ctx::kNumberFormat + ctx::kLeadingZero], 0);
}

TEST_F(ClientFormatsTest, ShortDatePictures) {
  struct Case {
    const char* picture;
    uint8_t order;
    const char* separator;
    bool monthZero, dayZero, year4;
  };
  // The first letter decides the order, a doubled M or d asks for a leading zero, and four y's for
  // the full year. M/d/yy thus gives order 0 with no zeros, and ddMMyy an empty separator.
  const Case cases[] = {
      {"M/d/yy", 0, "/", false, false, false},
      {"yyyy-MM-dd", 2, "-", true, true, true},
      {"d.M.yyyy", 1, ".", false, false, true},
      {"ddMMyy", 1, "", true, true, false},
  };
  for (const Case& c : cases) {
    // No iDate is written, so the order can come from the picture alone.
    dir_.Write("win.ini", std::string("[intl]\nsShortDate=") + c.picture + "\n");
    ClientFormats f;
    flatfile::LoadIntlFromWinIni(&f);
    EXPECT_EQ(f.dateOrder, c.order) << c.picture;
    EXPECT_EQ(f.dateSeparator, c.separator) << c.picture;
    EXPECT_EQ(f.monthLeadingZero, c.monthZero) << c.picture;
    EXPECT_EQ(f.dayLeadingZero, c.dayZero) << c.picture;
    EXPECT_EQ(f.fourDigitYear, c.year4) << c.picture;
  }
}

TEST_F(ClientFormatsTest, MissingWinIniSetsNothing) {
  ClientFormats f;
  flatfile::LoadIntlFromWinIni(&f);
  EXPECT_FALSE(f.dateOrder || f.dateSeparator || f.fourDigitYear || f.twelveHour || f.amText ||
               f.decimalSeparator || f.thousandSeparator || f.currency || f.leadingZero);
}

// The currency is looked up through the profile functions, not in the context block, so applying
// it has to change what they return while the user's file keeps its bytes.
TEST_F(ClientFormatsTest, CurrencyReachesTheDriversWinIniWithoutWritingTheUsers) {
  const std::string user = "[intl]\r\nsCurrency=DM\r\n[ORMIX]\r\nDLLPATH=/x\r\n";
  dir_.Write("win.ini", user);
  ClientFormats f;
  std::string error;
  ASSERT_TRUE(flatfile::ParseClientSetting("currency", "$", &f, &error));
  flatfile::ApplyClientFormats(f);

  char value[32] = {};
  // The default is empty, so "$" proves that the key was found and that it hides the DM of the
  // file.
  platform::GetProfileString("intl", "sCurrency", "", value, sizeof value);
  EXPECT_STREQ(value, "$");
  platform::GetProfileString("ORMIX", "DLLPATH", "", value, sizeof value);
  EXPECT_STREQ(value, "/x") << "the rest of the user's WIN.INI still holds";
  EXPECT_EQ(dir_.Read("win.ini"), user);
}

}  // namespace
