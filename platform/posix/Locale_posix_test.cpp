/*
 * Converts strftime time patterns, formats one fixed time with them through the core formatter,
 * and expects the C library's own text for the same pattern and time.
 */
#include <gtest/gtest.h>

#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include "core/Conversions.h"
#include "platform/posix/StrftimePattern.h"

namespace {

// The C library's own text of 13:04:05 in the locale's pattern.
std::string SystemText(const char* APattern, locale_t ALocale) {
  tm Time{};
  // Months count from 0 and years from 1900, so this is 30 December 1899.
  Time.tm_hour = 13, Time.tm_min = 4, Time.tm_sec = 5, Time.tm_mday = 30, Time.tm_mon = 11, Time.tm_year = -1;
  char Buffer[128];
  return std::string(Buffer, ::strftime_l(Buffer, sizeof Buffer, APattern, &Time, ALocale));
}

}  // namespace

TEST(PosixLocale, TimePatternsReadAsTheSystemWritesThem) {
  const locale_t C = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  ASSERT_NE(C, static_cast<locale_t>(nullptr));
  TFormatSettings Settings;
  Settings.TimeAMString = Utf8ToText(::nl_langinfo_l(AM_STR, C));
  Settings.TimePMString = Utf8ToText(::nl_langinfo_l(PM_STR, C));
  for (const char* Pattern : {const_cast<const char*>(::nl_langinfo_l(T_FMT, C)),
                              const_cast<const char*>(::nl_langinfo_l(T_FMT_AMPM, C)), "%I.%M %p", "%H:%M"}) {
    Text Converted;
    char16_t Separator = u'?';
    ASSERT_TRUE(platform::ConvertStrftimePattern(Pattern, Converted, Separator)) << Pattern;
    Settings.TimeSeparator = Separator;
    // The formatter's patterns name the separator by ":". "%I.%M %p" gives "hh.nn ampm", which
    // becomes "hh:nn ampm" with "." kept in the settings.
    for (char16_t& Unit : Converted)
      if (Unit == Separator) Unit = u':';
    // The time as a fraction of a day: 47045 of 86400 seconds, about 0.5445.
    const double OneFourFive = (13 * 3600 + 4 * 60 + 5) / 86400.0;
    EXPECT_EQ(TextToUtf8(FormatDateTime(Converted, OneFourFive, Settings)), SystemText(Pattern, C)) << Pattern;
  }
  ::freelocale(C);
}
